#include "CacheEditor.h"
#include "CatalogPaths.h"
#include "CatalogText.h"
#include "CatalogTransaction.h"
#include "DateText.h"
#include "DownloadedPictures.h"
#include "FileSystem.h"
#include "FolderMonitor.h"
#include "FolderMonitorSwitch.h"
#include "PictureCatalog.h"
#include "PictureFile.h"
#include "ProfileFile.h"
#include "Unicode.h"
#include "xImage.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace {

DWORD ImageTypeOfExtension(const CString& extension)
{
    CString lower = extension;
    lower.MakeLower();
    return ImageTypeFromExtension(lower.GetString());
}

// The extension the stored file gets: the service's when it names a picture type, else "jpg" (a ".jpeg" file's
// picture comes back as "jpe"). The bytes are read by their signature whatever the name says, so another
// extension would let a reply choose what opens the file outside the program: "htm" hands a picture's bytes,
// and any page they also carry, to the browser.
CString StoredExtension(const WebPictureRecord& record)
{
    return ImageTypeOfExtension(record.extension) != kImageTypeNone ? record.extension : CString(u"jpg");
}

// PIC_SEAR_FAC of a picture whose faces came from the web service with it.
constexpr int kFacesFromWeb = 2;
constexpr int kMaxNumberedName = 9999;
constexpr int kTrainedOnWeb = 3;

// The file name the title gives, else the record's file name field; never one that leaves its folder.
CString DownloadBaseName(const WebPictureRecord& record)
{
    const CString& name
        = !record.title.IsEmpty() && CPictureCatalog::IsValidFileName(record.title) ? record.title : record.fileName;
    CString fallback;
    fallback.Format(u"picture%d", record.webId);
    return SafeDownloadName(name, fallback);
}

// "name.ext" for number 0, else "name(number).ext"; the name is cut so that the whole fits one folder entry.
CString NumberedDownloadName(const CString& name, const CString& extension, int number)
{
    CString tail;
    if (number > 0)
        tail.Format(u"(%d).%s", number, extension.GetString());
    else
        tail.Format(u".%s", extension.GetString());
    return CutToUtf8Bytes(name, kMaxFileNameBytes - WideToUtf8(tail).size()) + tail;
}

// The bytes that go to disk: as they came, or decoded, marked and encoded anew in their type. EILSEQ when the
// picture cannot be decoded or encoded.
int DownloadedBytes(const DownloadImport& picture, DWORD type, std::vector<BYTE>& marked, std::span<const BYTE>& bytes)
{
    if (!picture.decode) {
        bytes = picture.bytes;
        return 0;
    }
    // Saved anew from the decoded pixels, so that nothing but the marked picture reaches the disk.
    CxImage image;
    if (!image.Decode(picture.bytes.data(), static_cast<DWORD>(picture.bytes.size()), type))
        return EILSEQ;
    image.WaterMarking(g_downloadWatermarkImage);
    BYTE* buffer = nullptr;
    long size = 0;
    if (!image.Encode(buffer, size, type))
        return EILSEQ;
    const std::unique_ptr<BYTE, void (*)(void*)> owned(buffer, &CxImage::FreeMemory);
    marked.assign(buffer, buffer + size);
    bytes = marked;
    return 0;
}

// The pixel a position in ten-thousandths of the side names, within the side: the service's box may reach past
// the picture, and a number far outside the scale would overflow the product.
int PixelOfPermyriad(int permyriad, int side)
{
    constexpr int kWholeSide = 10000;
    return std::clamp(permyriad, 0, kWholeSide) * side / kWholeSide;
}

// The crop around a face: its rectangle widened by 40 % of its size on every side, inside the picture.
RECT FaceCropRect(int x1, int y1, int x2, int y2, int width, int height)
{
    const auto widen = [](int low, int high) { return static_cast<int>(1.4 * low - 0.4 * high); };
    return {std::max(widen(x1, x2), 0), std::max(widen(y1, y2), 0), std::min(widen(x2, x1), width),
        std::min(widen(y2, y1), height)};
}

// The crop as JPEG bytes; empty when it cannot be encoded.
std::vector<BYTE> EncodeFaceCrop(CxImage& picture, const RECT& rect)
{
    CxImage crop;
    BYTE* buffer = nullptr;
    long size = 0;
    if (!picture.Crop(rect, &crop) || !crop.Encode(buffer, size, kImageTypeJpg))
        return {};
    const std::unique_ptr<BYTE, void (*)(void*)> owned(buffer, &CxImage::FreeMemory);
    return {buffer, buffer + size};
}

} // namespace

int CPictureCatalog::ImportDownloadedPicture(
    const CString& targetFolder, const DownloadImport& picture, int& pictureId, DownloadStoreFailure* failure)
{
    const WebPictureRecord& record = picture.record;
    pictureId = record.webId > 0 ? FindPictureByWebId(record.webId) : 0;
    const CString folder
        = PathWithoutTrailingSeparator(targetFolder.IsEmpty() ? g_downloadSettings.defaultFolder : targetFolder);
    const auto fail = [failure](DownloadStoreFailure::Step step, const CString& path, int error) {
        if (failure)
            *failure = {step, path, error};
        return -1;
    };
    // The monitor would catalogue the new file a second time were it to read it before the rows are in: the file,
    // and its temporaries, are the download's own until then.
    CFolderMonitorSuspension suspension({});
    suspension.AddTemporariesIn(folder);
    CString path;
    if (const int error = WriteDownloadedFile(picture, folder, path, suspension))
        return fail(DownloadStoreFailure::Step::File, path, error);
    // A file that gives no thumbnail is no picture the program can show: a page of text, bytes of another type.
    const std::optional<ThumbnailOfFile> thumbnail = ReadThumbnailOfFile(path, FALSE);
    if (!thumbnail) {
        DeleteFile(path);
        return fail(DownloadStoreFailure::Step::File, path, EILSEQ);
    }
    int newId = -1;
    try {
        newId = CatalogueDownloadedPicture(picture, path, *thumbnail);
    } catch (const CSQLite3Exception&) {
        newId = -1;
    }
    if (newId < 0) {
        // The rows were rolled back; a file the catalogue does not know would only be found later as a stranger.
        DeleteFile(path);
        return fail(DownloadStoreFailure::Step::Catalogue, path, 0);
    }
    pictureId = newId;
    return 0;
}

int CPictureCatalog::CatalogueDownloadedPicture(
    const DownloadImport& picture, const CString& fullPath, const ThumbnailOfFile& thumbnail)
{
    const WebPictureRecord& record = picture.record;
    PictureRecord cached;
    cached.fileName = fullPath.Mid(fullPath.ReverseFind(kPathSeparator) + 1);
    cached.place = record.place;
    cached.description = record.description;
    cached.faceSearchFlag = picture.faces.empty() ? 0 : 1;
    const CString dateText
        = FormatDateText(record.pictureDate > 0 ? CTime(record.pictureDate) : CTime::GetCurrentTime());

    CCatalogTransaction transaction(*this);
    cached.folderId = RegisterDiskFolder(FolderOfPath(fullPath));
    Execute(u"insert into PICTURE_INFO (PIC_FILENAME, PIC_DIR_ID ,PIC_PLACE,PIC_DES,PIC_SEAR_FAC,PIC_OFFSET,"
            u"PIC_LENGTH,PIC_NWIDTH,PIC_NHIGTH) values(?,?,?,?,?,0,0,0,0)",
        {cached.fileName, cached.folderId, record.place, record.description,
            picture.faces.empty() ? 0 : kFacesFromWeb});
    cached.pictureId = static_cast<int>(LastInsertRowId());
    AppendToNodePicList(cached.folderId, PicListItem(cached.pictureId));
    Execute(u"insert into WEB_PICTURE_INFO (PIC_GID,PIC_ID,PIC_MODYTIME, PIC_TAG_UPDATETIME,PIC_WEB_TITLE) "
            u"values(?,?,?,?,?)",
        {record.webId, cached.pictureId, record.webChangeTime, record.tagChangeTime, record.title});
    cached.modifyText = GetFileModifyTimeText(fullPath);
    cached.dateId = GetOrCreateDateNode(dateText);
    cached.tagId = record.tagText.IsEmpty() ? 0 : GetOrCreateTagNode(record.tagText);
    cached.thumbOffset = WriteThumbnailBlob(thumbnail.data, thumbnail.length);
    if (cached.thumbOffset < 0)
        return -1;
    cached.thumbLength = thumbnail.length;
    cached.width = thumbnail.width;
    cached.height = thumbnail.height;
    Execute(u"Update  PICTURE_INFO set PIC_MODY_TIME = ?, PIC_OFFSET=?,PIC_LENGTH=?,PIC_NWIDTH=? ,"
            u"PIC_NHIGTH =?, PIC_DATE_ID =?,PIC_TAG_ID =? where  PIC_ID= ?",
        {cached.modifyText, cached.thumbOffset, cached.thumbLength, cached.width, cached.height, cached.dateId,
            cached.tagId, cached.pictureId});
    const int pictureId = cached.pictureId;
    AddToCaches([&](CCommitFollowUps& followUps) { followUps.AddPicture(cached, fullPath); });
    StoreDownloadedFaces(picture, fullPath, pictureId);
    SetDownloadMark({pictureId});
    AfterCommit([pictureId, fullPath, dateText] {
        if (!CFolderMonitor::IsInShownList(fullPath, dateText))
            return;
        if (IFolderMonitorWindow* const mainWindow = GetFolderMonitorWindow())
            mainWindow->RefreshPictureWebState(pictureId);
    });
    transaction.Commit();
    return pictureId;
}

int CPictureCatalog::WriteDownloadedFile(
    const DownloadImport& picture, const CString& folder, CString& fullPath, CFolderMonitorSuspension& suspension)
{
    const CString name = DownloadBaseName(picture.record);
    const CString extension = StoredExtension(picture.record);
    fullPath = PathJoin(folder, NumberedDownloadName(name, extension, 0));
    // Only a whole path names a folder: an empty or relative one (no default folder known) would put the picture
    // wherever the program happened to be started.
    if (folder.IsEmpty() || folder[0] != kPathSeparator)
        return ENOENT;
    std::vector<BYTE> marked;
    std::span<const BYTE> bytes;
    if (const int error = DownloadedBytes(picture, ImageTypeOfExtension(extension), marked, bytes))
        return error;
    // The folder is made when missing (one level), as the first download into a new album's folder needs.
    CreateFolder(folder);
    // Written whole and synced under a hidden name made anew, never through a link, which the next write into the
    // folder sweeps when this process is killed; placed below without replacing anything.
    const CString temporary = HiddenTemporaryPath(folder, u"download");
    errno = 0;
    CReplacingFile file(temporary);
    if (!file.IsOpen() || !file.Write(bytes.data(), bytes.size()) || !file.Commit())
        return errno != 0 ? errno : EIO;
    int error = EEXIST;
    for (int number = 0; number < kMaxNumberedName; ++number) {
        const CString candidate = PathJoin(folder, NumberedDownloadName(name, extension, number));
        suspension.Add(candidate);
        errno = 0;
        if (MoveFile(temporary, candidate)) {
            fullPath = candidate;
            // The name is on the disk before the rows that give it are committed, which outlast a power cut: the
            // file must not be left under its hidden name, which the next write into the folder sweeps away.
            if (SyncFolder(folder))
                return 0;
            error = errno != 0 ? errno : EIO;
            DeleteFile(candidate);
            return error;
        }
        if (errno != EEXIST) {
            error = errno != 0 ? errno : EIO;
            break;
        }
    }
    DeleteFile(temporary);
    return error;
}

int CPictureCatalog::StoreDownloadedFaces(const DownloadImport& picture, const CString& fullPath, int pictureId)
{
    if (picture.faces.empty())
        return 1;
    if (!PathExists(fullPath))
        return kDownloadedFileMissing;
    CxImage image;
    if (!image.Load(WideToUtf8(fullPath).c_str(), ImageTypeOfExtension(StoredExtension(picture.record))))
        return 1;
    const int width = static_cast<int>(image.GetWidth());
    const int height = static_cast<int>(image.GetHeight());
    CCatalogTransaction transaction(*this);
    std::vector<FaceRecord> stored;
    for (const DownloadImportFace& face : picture.faces) {
        const int x1 = PixelOfPermyriad(face.x1, width);
        const int y1 = PixelOfPermyriad(face.y1, height);
        const int x2 = PixelOfPermyriad(face.x2, width);
        const int y2 = PixelOfPermyriad(face.y2, height);
        if (x1 >= x2 || y1 >= y2)
            continue;
        const std::vector<BYTE> crop = EncodeFaceCrop(image, FaceCropRect(x1, y1, x2, y2, width, height));
        // The face windows read a crop into a slot of kFaceCropBytes: a larger one would not fit there.
        if (crop.empty() || crop.size() > static_cast<size_t>(kFaceCropBytes))
            continue;
        const int cropOffset = WriteFaceBlob(crop.data(), static_cast<int>(crop.size()));
        if (cropOffset < 0)
            continue;
        Execute(u"insert into TRAIN_INFO(V_ID) values('NULL')");
        const int faceId = static_cast<int>(LastInsertRowId());
        Execute(u"insert into PIC_PER_RELATION (ID,PIC_ID,PIC_PER_POSX1,PIC_PER_POSY1,PIC_PER_POSX2,PIC_PER_POSY2,"
                u"PIC_FACE_OFFSET,PIC_FACE_LENGTH,PIC_CHARA_OFFSET,PIC_CHARA_LENGTH) values(?,?,?,?,?,?,?,?,0,0)",
            {faceId, pictureId, x1, y1, x2, y2, cropOffset, static_cast<int>(crop.size())});
        const int personId = face.personWebId > 0
            ? TableInt(u"Select F_ID from FOLDER_INFO  where F_KIND = 3 and  F_GID = ?", {face.personWebId})
            : 0;
        if (personId > 0) {
            Execute(u"Update PIC_PER_RELATION set PER_ID = ? where ID =?", {personId, faceId});
            AppendToNodePicList(personId, PicListItem(pictureId));
        }
        Execute(u"Update TRAIN_INFO set V_ID = ?, V_FUP = 1 ,V_STATUS = ? where ID = ?",
            {face.vectorId, kTrainedOnWeb, faceId});
        stored.push_back({faceId, pictureId, std::max(personId, 0), x1, y1, x2, y2});
    }
    AfterCommit([pictureId, stored = std::move(stored)] {
        // Faces are cached only with their picture, which its import has cached by now.
        CCacheEditor editor;
        if (!g_pictureInfoCache.contains(pictureId))
            return;
        for (const FaceRecord& face : stored) {
            editor.AddFace(face);
            if (face.personId > 0)
                editor.AddPair(g_personIdToPictureIds, g_pictureIdToPersonIds, face.personId, pictureId);
        }
    });
    transaction.Commit();
    return 1;
}

int CPictureCatalog::AssignWebPictureId(int pictureId)
{
    try {
        if (const int existing = TableInt(u"select PIC_GID from WEB_PICTURE_INFO where PIC_ID = ? ", {pictureId}))
            return existing;
        // The counter is shared by every job thread and every instance of the program: read, raised and
        // written back under one lock, so that no id is given out twice.
        const CString config = g_downloadSettings.webIdFile;
        const CProfileFileLock lock(config);
        const int from = std::atoi(WideToUtf8(GetPrivateProfileString(u"GID_SCOPE", u"FROM", u"", config, 11)).c_str());
        // Reckoned wider than an id: a range the service grants at the top of the numbers ends there.
        const std::int64_t wideNext = 2 * (std::int64_t{from} / 2) + 2;
        if (wideNext >= g_webIdRangeEnd)
            return -1;
        const int next = static_cast<int>(wideNext);
        // The counter first: an id the counter has passed is never given out again, even when the row then
        // cannot take it (the id is lost, never shared).
        CString nextText;
        nextText.Format(u"%d", next);
        if (!WritePrivateProfileString(u"GID_SCOPE", u"FROM", nextText, config))
            return -1;
        Execute(u"Update WEB_PICTURE_INFO set PIC_GID = ? where PIC_ID = ? ", {next, pictureId});
        return next;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::GetPictureUploadInfo(int pictureId, WebPictureRecord& record)
{
    try {
        int dateId = 0;
        int tagId = 0;
        if (CSQLite3Cursor row = QueryText(u"Select PIC_DIR_ID, PIC_FILENAME,PIC_DATE_ID,PIC_TAG_ID,PIC_PLACE,PIC_DES,"
                                           u"PIC_NWIDTH,PIC_NHIGTH FROM PICTURE_INFO WHERE  PIC_ID=?",
                {pictureId});
            !row.AtEnd()) {
            record.fullPath = PathWithTrailingSeparator(GetFolderPathById(row.FieldIntByName("PIC_DIR_ID")))
                + row.FieldStringByName("PIC_FILENAME");
            record.description = row.FieldStringByName("PIC_DES");
            record.place = row.FieldStringByName("PIC_PLACE");
            record.width = row.FieldIntByName("PIC_NWIDTH");
            record.height = row.FieldIntByName("PIC_NHIGTH");
            dateId = row.FieldIntByName("PIC_DATE_ID");
            tagId = row.FieldIntByName("PIC_TAG_ID");
        }
        const CString nodeName = u"Select F_NAME\tFROM FOLDER_INFO WHERE  F_ID=?";
        record.tagText = TableText(nodeName, {tagId});
        record.pictureDate = static_cast<int>(DateTextToTime(TableText(nodeName, {dateId}).GetString()));
        if (CSQLite3Cursor row = QueryText(u"Select PIC_WEB_TITLE, PIC_MODYTIME,PIC_TAG_UPDATETIME FROM "
                                           u"WEB_PICTURE_INFO WHERE  PIC_ID=?",
                {pictureId});
            !row.AtEnd()) {
            record.title = row.FieldStringByName("PIC_WEB_TITLE");
            record.webChangeTime = row.FieldIntByName("PIC_MODYTIME");
            record.tagChangeTime = row.FieldIntByName("PIC_TAG_UPDATETIME");
        }
        record.webId = AssignWebPictureId(pictureId);
        return 0;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::FindPictureByWebId(int webId)
{
    if (webId == 0)
        return -1;
    try {
        // Web ids are positive: saying so lets the lookup use the index of the pictures that have one.
        return TableInt(u"select PIC_ID from WEB_PICTURE_INFO where PIC_GID = ? and PIC_GID > 0", {webId});
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}
