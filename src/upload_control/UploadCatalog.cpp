/*
 * Reads and marks pictures in the program's catalogue and builds tag texts. The constructor opens
 * the database and keeps its schema version; the picture operations test that version first, so
 * below 2, or when nothing was opened, they run no query and return a default or take what the
 * file name offers. SQLite exceptions end inside these methods and become return values.
 * LookupPictures finds the ids by path, and the other operations expect such an id.
 */
#include "UploadCatalog.h"

#include "DateText.h"
#include "FileSystem.h"
#include "Unicode.h"
#include "UploadPageCheck.h"

#include <cstdlib>

namespace {

constexpr int kTitleLength = 60;
constexpr int kPlaceLength = 60;
constexpr int kTagsLength = 255;
constexpr int kNoteLength = 255;
constexpr const char16_t* kTagSeparators = u" ,;";

// A Bak1 text read as a number; "NULL" (the column's default) and an empty text read as 0.
int MarkValue(const CString& text)
{
    return std::atoi(WideToUtf8(text).c_str());
}

template <typename Visit>
void ForEachTag(const CString& text, Visit visit)
{
    const std::u16string_view tags = text.View();
    size_t start = 0;
    while (start < tags.size()) {
        const size_t end = tags.find_first_of(kTagSeparators, start);
        const std::u16string_view tag = tags.substr(start, end == std::u16string_view::npos ? end : end - start);
        // Neighbouring separators leave empty pieces, as between the comma and the blank of "sea,
        // sun"; they are no tags.
        if (!tag.empty())
            visit(CString(tag));
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
    }
}

// The list must begin with a blank and have one after each tag, because the search looks for the
// tag with a blank on both sides. So "cat" is still added to " cats ", while a second "cats" is
// not.
void AppendNewTags(CString& list, const CString& text)
{
    ForEachTag(text, [&list](const CString& tag) {
        if (list.Find((u" " + tag + u" ").GetString()) < 0)
            list += tag + u" ";
    });
}

// The file's name without its folder and without the part from its last ".".
CString TitleOfPath(const CString& path)
{
    CString name = PathFileName(path);
    // Only the last dot counts: "a.b.jpg" gives "a.b", and a name without a dot stays whole.
    if (const int dot = name.ReverseFind(u'.'); dot >= 0)
        name = name.Left(dot);
    return name;
}

} // namespace

void InitCatalogPath(const CString& modulePath)
{
    // An empty module path leaves the catalogue path empty, and the constructor then opens
    // nothing.
    g_catalogPath = modulePath.IsEmpty() ? std::string() : WideToUtf8(PathJoin(PathFolder(modulePath), u"MltTb.db"));
}

CString NormalizeTagList(const CString& text)
{
    CString list(u" ");
    AppendNewTags(list, text);
    return list;
}

CString CollectPictureTags(const CString& typedTags, const CString& catalogueTags)
{
    CString list = NormalizeTagList(typedTags);
    AppendNewTags(list, catalogueTags);
    // The outer blanks serve only the search. Typed "a,b" with catalogue text "b c" ends as "a b
    // c".
    list.Trim(u' ');
    return list;
}

CUploadCatalog::CUploadCatalog()
{
    if (g_catalogPath.empty() || !IsRegularFile(Utf8ToCString(g_catalogPath)))
        return;
    try {
        Open(g_catalogPath);
    } catch (const CSQLite3Exception&) {
        return;
    }
    // The early returns above skip this and leave the version at -1, which switches the picture
    // operations off.
    m_schemaVersion = GetSchemaVersion();
}

CUploadCatalog::~CUploadCatalog()
{
    Close();
}

int CUploadCatalog::GetSchemaVersion()
{
    try {
        if (!IsOpen() || !TableExists("PICTURE_INFO"))
            return -1;
        return TableInt(u"Select VER from DB_VERSION");
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CUploadCatalog::GetUploadMark(int pictureId)
{
    if (m_schemaVersion < 2)
        return kUploadMarkNone;
    try {
        return MarkValue(TableText(u"Select Bak1 from PICTURE_INFO where PIC_ID = ?", {pictureId}));
    } catch (const CSQLite3Exception&) {
        return kUploadMarkNone;
    }
}

int CUploadCatalog::SetUploadMark(int pictureId)
{
    if (m_schemaVersion < 2)
        return -1;
    // One statement reads the mark and writes the new one, so that a mark the program sets meanwhile is kept.
    try {
        // A stored 2 or 3 becomes 3. Everything else, such as 1, NULL or the text "NULL" (which
        // casts to 0), becomes 1.
        Execute(u"Update PICTURE_INFO set Bak1 = case when cast(Bak1 as integer) in (2, 3) then '3' else '1' end "
                u"where PIC_ID = ?",
            {pictureId});
    } catch (const CSQLite3Exception&) {
        return -1;
    }
    return 1;
}

int CUploadCatalog::ReadPictureInfo(const UploadItem& item, UploadRequest& request)
{
    request.gid = 0;
    request.width = item.width;
    request.height = item.height;
    request.path = item.path;
    request.pictureId = item.pictureId;
    // Used without a usable catalogue or without a row for the picture: the title comes from the
    // file name and the tags are the typed ones alone.
    const auto fromFileName = [&] {
        request.title = TitleOfPath(item.path).Left(kTitleLength);
        request.tags = CollectPictureTags(item.tags, CString()).Left(kTagsLength);
        return 0;
    };
    if (m_schemaVersion < 2)
        return fromFileName();
    try {
        CSQLite3Cursor picture
            = QueryText(u"Select PIC_DIR_ID, PIC_FILENAME,PIC_DATE_ID,PIC_TAG_ID,PIC_PLACE,PIC_DES,PIC_NWIDTH,"
                        u"PIC_NHIGTH \t\t\tFROM PICTURE_INFO WHERE  PIC_ID=?",
                {item.pictureId});
        if (picture.AtEnd())
            return fromFileName();
        // The field numbers count the columns of the select list from 0, so a change to that list
        // must be repeated here. The catalogue's size replaces the item's.
        request.note = picture.FieldString(5).Left(kNoteLength);
        request.place = picture.FieldString(4).Left(kPlaceLength);
        request.height = picture.FieldInt(7);
        request.width = picture.FieldInt(6);
        const int dateId = picture.FieldInt(2);
        const int tagId = picture.FieldInt(3);
        picture.Finalize();

        // Tag and date are both names of FOLDER_INFO nodes, so one query serves both. An empty
        // date leaves the request's time as it was.
        const CString nodeQuery(u"Select F_NAME\tFROM FOLDER_INFO WHERE  F_ID=?");
        request.tags = CollectPictureTags(item.tags, TableText(nodeQuery, {tagId})).Left(kTagsLength);
        if (const CString date = TableText(nodeQuery, {dateId}); !date.IsEmpty())
            request.time = static_cast<int>(DateTextToTime(date.GetString()));

        CSQLite3Cursor web = QueryText(u"Select PIC_WEB_TITLE, PIC_MODYTIME,PIC_TAG_UPDATETIME \t\t\tFROM "
                                       u"WEB_PICTURE_INFO WHERE  PIC_ID=?",
            {item.pictureId});
        if (!web.AtEnd()) {
            request.title = web.FieldString(0).Left(kTitleLength);
            request.imageTime = web.FieldInt(1);
            request.textTime = web.FieldInt(2);
        }
    } catch (const CSQLite3Exception&) {
        return -1;
    }
    return 0;
}

int CUploadCatalog::LookupPictures(std::vector<ThumbItem>& items)
{
    if (m_schemaVersion < 2)
        return -1;
    try {
        // One transaction spans the whole list, so all lookups see the same state of the
        // catalogue. An error rolls it back, but items already filled keep their values.
        BeginExclusiveTransaction();
        for (ThumbItem& item : items) {
            const int slash = item.path.ReverseFind(u'/');
            // A path without a folder or without a file name cannot be looked up. "/home/u/a.jpg"
            // is split into "/home/u/", with its slash, and "a.jpg".
            if (slash < 0 || slash == item.path.GetLength() - 1)
                continue;
            const int folderId
                = TableInt(u"select F_ID from FOLDER_INFO where F_KIND = 0 and F_NAME =?", {item.path.Left(slash + 1)});
            if (folderId == 0)
                continue;
            const int pictureId = TableInt(u"select PIC_ID from PICTURE_INFO where PIC_DIR_ID = ? and PIC_FILENAME =?",
                {folderId, item.path.Mid(slash + 1)});
            if (pictureId == 0)
                continue;
            item.pictureId = pictureId;
            const CString mark = TableText(u"Select Bak1 from PICTURE_INFO where PIC_ID = ?", {pictureId});
            // Without a recorded mark the item's own value is left alone instead of being set to
            // 0.
            if (!mark.IsEmpty() && mark.View() != u"NULL")
                item.uploadMark = MarkValue(mark);
        }
        CommitTransaction();
    } catch (const CSQLite3Exception&) {
        RollbackTransaction();
        return -1;
    }
    return 0;
}

int LookupPicturesInCatalog(std::vector<ThumbItem>& items)
{
    if (!IsUploadPageTrusted())
        return -1;
    CUploadCatalog catalog;
    return catalog.LookupPictures(items);
}
