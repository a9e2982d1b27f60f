#include "CatalogCaches.h"
#include "CatalogLookups.h"
#include "CatalogStopFlags.h"
#include "CatalogText.h"
#include "IdListParam.h"
#include "PictureCatalog.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>

std::vector<int> g_currentPictureIds;

namespace {

enum class SortCode { FileName = 1, FileSize, FileType, ChangeTime, Tag, Description, Person, Place };
enum class ListKind { Folder = 0, Album = 1, Dates = 2, Person = 3, Tags = 5 };

bool IsKnownSortCode(int code)
{
    return code >= static_cast<int>(SortCode::FileName) && code <= static_cast<int>(SortCode::Place);
}

// The ids of an id list bound as the one parameter of a selection.
const char16_t kBoundIds[] = u" in (select value from json_each(?))";

// The type of a file for the sort: the text after the last "." of its name (the whole name without one),
// upper-cased.
CString FileTypeOf(const CString& fileName)
{
    const int dot = fileName.ReverseFind(u'.');
    CString type = dot < 0 ? fileName : fileName.Mid(dot + 1);
    type.MakeUpper();
    return type;
}

// The stored change time "2007-9-30 1:0:0" (no leading zeros) as numbers from the year down to the second, so
// that times compare as times; missing fields count as 0, and a text without any number is no time at all.
using ChangeTimeKey = std::optional<std::array<int, 6>>;

ChangeTimeKey ChangeTimeOf(const CString& text)
{
    std::array<int, 6> fields{};
    size_t field = 0;
    bool inNumber = false;
    bool anyNumber = false;
    for (int i = 0; i < text.GetLength() && field < fields.size(); ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            fields[field] = std::min(fields[field], 99999999) * 10 + (c - u'0');
            inNumber = anyNumber = true;
        } else if (inNumber) {
            ++field;
            inNumber = false;
        }
    }
    return anyNumber ? ChangeTimeKey(fields) : std::nullopt;
}

// The person of a picture's first cached face, or nothing when no face of it is cached.
std::optional<int> PersonOfFirstFace(int pictureId)
{
    CCacheReadLock lock;
    const auto face = g_facesByPicture.lower_bound(pictureId);
    if (face == g_facesByPicture.end() || face->first != pictureId)
        return std::nullopt;
    return face->second->personId;
}

// One load into g_currentPictureIds: the pictures that a selection over PICTURE_INFO picks, in one of the sort
// orders. Ties keep the order of the picture ids. Before every row and every placement the load looks at the
// stop flag; a stopped load ends quietly, keeping what it placed.
class CPictureListLoad {
public:
    CPictureListLoad(CPictureCatalog& catalog, CString selection, std::vector<int> ids)
        : m_catalog(catalog),
          m_selection(std::move(selection)),
          m_ids(std::move(ids))
    {}

    void Run(SortCode code);

private:
    static bool Stopped() { return g_sortDirection != 0; }
    void Place(int pictureId)
    {
        if (!Stopped())
            g_currentPictureIds.push_back(pictureId);
    }
    CString Statement(const CString& columns) const
    {
        return u"Select " + columns + u" from PICTURE_INFO where " + m_selection;
    }
    CString Statement(const CString& columns, const CString& order) const
    {
        return Statement(columns) + u" order by " + order;
    }
    SQLite3Params Params() const { return {IdListParam(m_ids)}; }
    // The rows in statement order: each row's id and, when asked, the text of its second column.
    template <typename OnRow>
    void ForEachRow(const CString& statement, const SQLite3Params& params, OnRow onRow)
    {
        for (CSQLite3Cursor rows = m_catalog.QueryText(statement, params); !rows.AtEnd() && !Stopped(); rows.Step())
            onRow(rows);
    }
    void PlaceRows(const CString& statement, const SQLite3Params& params)
    {
        ForEachRow(statement, params, [this](const CSQLite3Cursor& row) { Place(row.FieldInt(0)); });
    }
    template <typename Key>
    void PlaceInKeyOrder(const std::multimap<Key, int>& keyed)
    {
        for (const auto& [key, pictureId] : keyed)
            Place(pictureId);
    }
    void PlaceByChangeTime();
    // Ascending values of the column, ties in the order of the ids; with emptyLast, the pictures without a value
    // (none or an empty one) come after the others, in the order of their ids.
    void PlaceByValue(const char16_t* column, bool emptyLast);
    void PlaceBySize();
    void PlaceByType();
    void PlaceByPerson();

    CPictureCatalog& m_catalog;
    const CString m_selection;
    const std::vector<int> m_ids;
};

void CPictureListLoad::Run(SortCode code)
{
    switch (code) {
    case SortCode::FileName:
        PlaceByValue(u"PIC_FILENAME", false);
        break;
    case SortCode::ChangeTime:
        PlaceByChangeTime();
        break;
    case SortCode::Tag:
        // The pictures lead the join: a node's few pictures are found by id, not among all tagged pictures.
        PlaceRows(u"Select PIC_ID from PICTURE_INFO cross join FOLDER_INFO on F_ID = PIC_TAG_ID where F_KIND = 4 and "
                + m_selection + u" order by F_NAME, PIC_ID",
            Params());
        PlaceRows(
            u"Select PIC_ID from PICTURE_INFO where " + m_selection + u" and PIC_TAG_ID = 0 order by PIC_ID", Params());
        break;
    case SortCode::Description:
        PlaceByValue(u"PIC_DES", true);
        break;
    case SortCode::Place:
        PlaceByValue(u"PIC_PLACE", true);
        break;
    case SortCode::FileSize:
        PlaceBySize();
        break;
    case SortCode::FileType:
        PlaceByType();
        break;
    case SortCode::Person:
        PlaceByPerson();
        break;
    }
}

// The order SQLite gives a column of text affinity (which holds no numbers) with its binary collation: no value
// first, then the texts byte by byte, then the blobs. Sorted here rather than by the statement: SQLite's sorter
// keeps no more rows in memory than the page cache holds, and writes the rest of a long list (the pictures of
// every date) to temporary files that it merges back.
void CPictureListLoad::PlaceByValue(const char16_t* column, bool emptyLast)
{
    struct ValuedPicture {
        int kind;
        std::size_t offset;
        std::size_t length;
        int pictureId;
    };
    const auto kindOrder = [](int type) { return type == SQLITE_NULL ? 0 : type == SQLITE_BLOB ? 2 : 1; };
    // The values' bytes one after the other: one block for all, where a text each would be a block of its own.
    std::string values;
    std::vector<ValuedPicture> pictures;
    ForEachRow(Statement(u"PIC_ID," + CString(column)), Params(), [&](const CSQLite3Cursor& row) {
        const int type = row.FieldType(1);
        const std::string_view bytes = type == SQLITE_NULL ? std::string_view() : row.FieldBytes(1);
        pictures.push_back({kindOrder(type), values.size(), bytes.size(), row.FieldInt(0)});
        values.append(bytes);
    });
    const char* const valueBytes = values.data();
    std::sort(pictures.begin(), pictures.end(), [valueBytes](const ValuedPicture& a, const ValuedPicture& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        const int order = std::string_view(valueBytes + a.offset, a.length)
                              .compare(std::string_view(valueBytes + b.offset, b.length));
        return order != 0 ? order < 0 : a.pictureId < b.pictureId;
    });
    std::vector<int> withoutValue;
    for (const ValuedPicture& picture : pictures) {
        if (emptyLast && picture.length == 0)
            withoutValue.push_back(picture.pictureId);
        else
            Place(picture.pictureId);
    }
    std::sort(withoutValue.begin(), withoutValue.end());
    for (int pictureId : withoutValue)
        Place(pictureId);
}

// Oldest first; pictures without a change time lead.
void CPictureListLoad::PlaceByChangeTime()
{
    std::multimap<ChangeTimeKey, int> byTime;
    ForEachRow(Statement(u"PIC_ID,PIC_MODY_TIME", u"PIC_ID"), Params(),
        [&](const CSQLite3Cursor& row) { byTime.emplace(ChangeTimeOf(row.FieldString(1)), row.FieldInt(0)); });
    PlaceInKeyOrder(byTime);
}

// Ascending size of the files; a file that cannot be read counts as empty.
void CPictureListLoad::PlaceBySize()
{
    std::multimap<std::int64_t, int> bySize;
    ForEachRow(Statement(u"PIC_ID", u"PIC_ID"), Params(), [&](const CSQLite3Cursor& row) {
        const int pictureId = row.FieldInt(0);
        bySize.emplace(CPictureCatalog::GetFileLength(GetPicturePath(pictureId)), pictureId);
    });
    PlaceInKeyOrder(bySize);
}

void CPictureListLoad::PlaceByType()
{
    std::multimap<CString, int> byType;
    ForEachRow(Statement(u"PIC_ID,PIC_FILENAME", u"PIC_ID"), Params(),
        [&](const CSQLite3Cursor& row) { byType.emplace(FileTypeOf(row.FieldString(1)), row.FieldInt(0)); });
    PlaceInKeyOrder(byType);
}

// The pictures with cached faces by descending person of their first face (equal persons in reverse id order),
// then those without, in id order.
void CPictureListLoad::PlaceByPerson()
{
    std::multimap<int, int> byPerson;
    ForEachRow(Statement(u"PIC_ID", u"PIC_ID"), Params(), [&](const CSQLite3Cursor& row) {
        const int pictureId = row.FieldInt(0);
        if (const auto person = PersonOfFirstFace(pictureId))
            byPerson.emplace(*person, pictureId);
        else
            Place(pictureId);
    });
    // Each picture of the map goes to the front in turn, so the last one ends first.
    std::vector<int> front;
    for (const auto& [person, pictureId] : byPerson) {
        if (Stopped())
            break;
        front.push_back(pictureId);
    }
    g_currentPictureIds.insert(g_currentPictureIds.begin(), front.rbegin(), front.rend());
}

} // namespace

void CPictureCatalog::LoadNodePictureIds(int nodeId, int sortCode, int listKind)
{
    g_currentPictureIds.clear();
    const auto kind = static_cast<ListKind>(listKind);
    if ((kind != ListKind::Folder && kind != ListKind::Album && kind != ListKind::Person) || !IsKnownSortCode(sortCode))
        return;
    const auto code = static_cast<SortCode>(sortCode);
    if (kind == ListKind::Person && code == SortCode::Person)
        return;
    std::vector<int> ids;
    SplitIdList(TableText(u"Select F_PICLIST from FOLDER_INFO where  F_ID = ?", {nodeId}), ids);
    CPictureListLoad(*this, u"PIC_ID" + CString(kBoundIds), std::move(ids)).Run(code);
}

void CPictureCatalog::LoadDateOrTagPictureIds(std::map<int, int> nodeIds, int sortCode, int listKind)
{
    const auto kind = static_cast<ListKind>(listKind);
    if (kind == ListKind::Dates) {
        g_currentPictureIds.clear();
        if (nodeIds.empty())
            return;
    } else if (kind != ListKind::Tags) {
        return;
    }
    if (!IsKnownSortCode(sortCode))
        return;
    const auto code = static_cast<SortCode>(sortCode);
    // Tagged pictures have no order by tag among the pictures of tags.
    if (kind == ListKind::Tags && code == SortCode::Tag)
        return;
    std::vector<int> ids;
    ids.reserve(nodeIds.size());
    std::transform(
        nodeIds.begin(), nodeIds.end(), std::back_inserter(ids), [](const auto& node) { return node.first; });
    // The tag's index holds tagged pictures only: a statement names that to use it.
    const CString column = kind == ListKind::Dates ? u"PIC_DATE_ID" : u"PIC_TAG_ID > 0 and PIC_TAG_ID";
    CPictureListLoad(*this, column + kBoundIds, std::move(ids)).Run(code);
}

void CPictureCatalog::LoadListedPictureIds(const std::vector<int>& pictureIds, int sortCode)
{
    g_currentPictureIds.clear();
    if (IsKnownSortCode(sortCode))
        CPictureListLoad(*this, u"PIC_ID" + CString(kBoundIds), pictureIds).Run(static_cast<SortCode>(sortCode));
}
