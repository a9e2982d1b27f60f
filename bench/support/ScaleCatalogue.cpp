/*
 * Fills a catalogue with half a million picture records, or opens one filled by an earlier run,
 * and leaves the ids and paths that benchmarks ask for in public members. Both constructors go
 * through BuildOrOpen, whose steps depend on their order: the folders are imported first, then
 * FindShownParts reads back the ids that the tagging and the descriptions need. The steps write
 * through the global g_mainCatalog, not through m_catalogue. Tags, dates, albums and texts are
 * derived from folder numbers and picture ids without chance, so the spread stays predictable.
 */
#include "ScaleCatalogue.h"

#include "CatalogCaches.h"
#include "IdListParam.h"
#include "PictureCatalog.h"
#include "WorkQueues.h"

#include <chrono>
#include <malloc.h>
#include <utility>

namespace {

constexpr int kFolderDates = 1000;
constexpr int kFolderTags = 200;
constexpr int kLargeFolderTags = 100;
constexpr int kAlbums = 50;
constexpr int kPersons = 20;
constexpr int kFavouriteEvery = 50;
constexpr char16_t kViewTag[] = u"harbour";

CString ScaleFormatted(const char16_t* format, int number)
{
    CString text;
    text.Format(format, number);
    return text;
}

// Folders 0 and 1 have fixed sizes; the other 4,998 share the remaining 489,900 pictures. That is
// 98 each with 96 left over, so folders 2 to 97 take 99 and the later ones 98, and the sum is
// exactly kPictures.
int PicturesOfFolder(int folder)
{
    constexpr int kOthers
        = CScaleCatalogue::kPictures - CScaleCatalogue::kLargeFolderPictures - CScaleCatalogue::kViewPictures;
    constexpr int kOtherFolders = CScaleCatalogue::kFolders - 2;
    if (folder == 0)
        return CScaleCatalogue::kLargeFolderPictures;
    if (folder == 1)
        return CScaleCatalogue::kViewPictures;
    return kOthers / kOtherFolders + (folder - 2 < kOthers % kOtherFolders ? 1 : 0);
}

// Counts in months of 28 days, so that each number gives a valid date. Folder 1400 is day 400:
// year 2003 + 1, month 14 % 12 + 1 = 3, day 8 + 1 = 9, thus 2004-03-09. The years run from 2003 to
// 2005, which keeps kViewDate for folder 1 alone.
CString DateOfFolder(int folder)
{
    if (folder == 1)
        return CScaleCatalogue::kViewDate;
    const int day = folder % kFolderDates;
    CString date;
    date.Format(u"%04d-%02d-%02d", 2003 + day / 336, day / 28 % 12 + 1, day % 28 + 1);
    return date;
}

std::vector<int> ScaleIdsOf(const char16_t* query, const SQLite3Params& params = {})
{
    std::vector<int> ids;
    for (CSQLite3Cursor rows = g_mainCatalog->QueryText(query, params); !rows.AtEnd(); rows.Step())
        ids.push_back(rows.FieldInt(0));
    return ids;
}

// Each id is followed by a bar, the last one too: 3 and 7 give "3|7|". No ids give an empty text.
CString ListText(const std::vector<int>& ids)
{
    CString list;
    for (int id : ids)
        list.AppendFormat(u"%d|", id);
    return list;
}

} // namespace

CScaleCatalogue::CScaleCatalogue() : m_catalogue("mlt-bench-scale")
{
    BuildOrOpen(false);
}

CScaleCatalogue::CScaleCatalogue(CBenchCatalogue::Kept kept) : m_catalogue(std::move(kept))
{
    // Asked before the build and marked only after it returns, so a build broken off by an
    // exception is not taken for a complete one.
    const bool built = m_catalogue.Built();
    BuildOrOpen(built);
    if (!built)
        m_catalogue.MarkBuilt();
}

void CScaleCatalogue::BuildOrOpen(bool built)
{
    m_root = m_catalogue.Folder() + u"/pictures/";
    largeFolderPath = FolderPath(0);
    viewFolderPath = FolderPath(1);
    if (built) {
        FindShownParts();
        return;
    }
    const double heapBefore = static_cast<double>(mallinfo2().uordblks);
    const auto start = std::chrono::steady_clock::now();
    ImportFolders();
    FindShownParts();
    // The files must exist before DescribeLargeFolder loads the large folder's view at the end.
    WriteShownFiles();
    TagPictures();
    // FindShownParts looked for this tag before TagPictures had set it, so a fresh build has to
    // ask again.
    viewTagId = g_mainCatalog->TableInt(u"select F_ID from FOLDER_INFO where F_KIND = 4 and F_NAME = ?", {kViewTag});
    FillAlbums();
    for (int folder = 0; folder < kFolders; folder += kFavouriteEvery)
        g_mainCatalog->AddScRecord(FolderPath(folder));
    DescribeLargeFolder();
    buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The resident figure divides the whole process's memory by the pictures; the heap figure
    // below counts only the growth since heapBefore.
    residentBytesPerPicture = ResidentBytes() / kPictures;
    heapBytesPerPicture = (static_cast<double>(mallinfo2().uordblks) - heapBefore) / kPictures;
}

CString CScaleCatalogue::FolderPath(int folder) const
{
    return m_root + ScaleFormatted(u"f%04d/", folder);
}

size_t CScaleCatalogue::ForgetFoundPictures()
{
    // Works on one snapshot of the pending ids; the number returned is the snapshot's size,
    // whether or not each picture was in the caches.
    const std::vector<int> ids = g_pendingViewPictureIds.Snapshot();
    for (int pictureId : ids)
        CPictureCatalog::RemovePictureFromCaches(pictureId);
    return ids.size();
}

void CScaleCatalogue::FindShownParts()
{
    largeFolderId = g_mainCatalog->GetFolderIdByPath(largeFolderPath);
    // The order by id makes the slices that TagPictures cuts from this list the same on each
    // build.
    largePictureIds
        = ScaleIdsOf(u"select PIC_ID from PICTURE_INFO where PIC_DIR_ID = ? order by PIC_ID", {largeFolderId});
    viewPictureIds = ScaleIdsOf(u"select PIC_ID from PICTURE_INFO where PIC_DIR_ID = ? order by PIC_ID",
        {g_mainCatalog->GetFolderIdByPath(viewFolderPath)});
    viewTagId = g_mainCatalog->TableInt(u"select F_ID from FOLDER_INFO where F_KIND = 4 and F_NAME = ?", {kViewTag});
    allDates.clear();
    for (int dateId : ScaleIdsOf(u"select F_ID from FOLDER_INFO where F_KIND = 2"))
        allDates.emplace(dateId, 0);
}

void CScaleCatalogue::ImportFolders()
{
    for (int folder = 0; folder < kFolders; ++folder) {
        const CString date = DateOfFolder(folder);
        // The callback hands out a reference to date, which lives until the end of this round and
        // so outlasts the import below.
        QueueFolder(FolderPath(folder), PicturesOfFolder(folder), [&date](int) -> const CString& { return date; });
        ImportQueued();
        // The thumbnail worker takes the jobs as they come.
        g_thumbnailJobQueue.RemoveAll();
    }
}

// The files that the view and record loads look for.
void CScaleCatalogue::WriteShownFiles() const
{
    for (int folder : {0, 1})
        WritePictureFiles(FolderPath(folder), PicturesOfFolder(folder));
}

void CScaleCatalogue::TagPictures()
{
    std::vector<int> ids;
    // Starts at 2 because the large folder and the view folder get tags of their own below. The
    // tag repeats every 200 folders: 2, 202 and 402 all carry "tag002".
    for (int folder = 2; folder < kFolders; ++folder) {
        ids.clear();
        g_mainCatalog->GetFolderPictureIds(FolderPath(folder), ids);
        g_mainCatalog->SetPicturesTag(ids, ScaleFormatted(u"tag%03d", folder % kFolderTags));
    }
    g_mainCatalog->SetPicturesTag(viewPictureIds, kViewTag);
    // 10,000 pictures over 100 tags give slices of 100: tag 3 takes the entries from 300 up to,
    // not including, 400. The list must hold all kLargeFolderPictures ids, or the iterators run
    // past its end.
    const int perTag = kLargeFolderPictures / kLargeFolderTags;
    for (int tag = 0; tag < kLargeFolderTags; ++tag)
        g_mainCatalog->SetPicturesTag(
            {largePictureIds.begin() + tag * perTag, largePictureIds.begin() + (tag + 1) * perTag},
            ScaleFormatted(u"large%02d", tag));
}

void CScaleCatalogue::FillAlbums()
{
    for (int album = 0; album < kAlbums; ++album) {
        AlbumRecord record{0, ScaleFormatted(u"album%02d", album), u"2007-01-01", {}, {}, 0};
        g_mainCatalog->CreateAlbum(record);
        // The divisor is 500, so album 7 takes the pictures 7, 507, 1007 and so on. Only
        // remainders below 50 are used: no picture is in two albums, and most are in none.
        const std::vector<int> ids
            = ScaleIdsOf(u"select PIC_ID from PICTURE_INFO where PIC_ID % ? = ?", {kPictures / 1000, album});
        // One statement inserts all the album's rows from a JSON list. The album's membership is
        // stored twice, here as relations and below as a list of ids, so both must be given the
        // same ids.
        g_mainCatalog->Execute(u"insert into PIC_ABL_RELATION (PIC_ID, ABL_ID) select value, ? from json_each(?)",
            {record.albumId, IdListParam(ids)});
        g_mainCatalog->InsertIntoNodePicList(record.albumId, ListText(ids), -1, 1, 1);
    }
}

// Descriptions, places and faces of persons on the large folder's pictures, cached as a view of the folder
// caches them.
void CScaleCatalogue::DescribeLargeFolder()
{
    for (int person = 0; person < kPersons; ++person) {
        PersonRecord record{0, ScaleFormatted(u"person%02d", person), {}, 0};
        g_mainCatalog->AddPerson(record);
    }
    const SQLite3Params large{largeFolderId};
    // Every second picture gets a note and every third a place, with repeating texts: picture 100
    // gets "note 3", picture 99 "place 6".
    g_mainCatalog->Execute(
        u"update PICTURE_INFO set PIC_DES = 'note ' || (PIC_ID % 97) where PIC_DIR_ID = ? and PIC_ID % 2 = 0", large);
    g_mainCatalog->Execute(
        u"update PICTURE_INFO set PIC_PLACE = 'place ' || (PIC_ID % 31) where PIC_DIR_ID = ? and PIC_ID % 3 = 0",
        large);
    // Adds the remainder to the lowest person id, which relies on the persons' ids following one
    // another without gaps. Picture 45 goes to the lowest id + 5.
    g_mainCatalog->Execute(u"insert into PIC_PER_RELATION (PIC_ID, PER_ID) select PIC_ID, (select min(F_ID) from "
                           u"FOLDER_INFO where F_KIND = 3) + PIC_ID % ? from PICTURE_INFO where PIC_DIR_ID = ? and "
                           u"PIC_ID % 5 = 0",
        {kPersons, largeFolderId});
    // The statements above changed the rows directly, so the cached records are dropped first and
    // the view load then reads them afresh.
    for (int pictureId : largePictureIds)
        CPictureCatalog::RemovePictureFromCaches(pictureId);
    g_mainCatalog->LoadFolderView(largeFolderPath);
}
