#include "BatchRename.h"
#include "CatalogSchema.h"
#include "FolderMove.h"
#include "PictureCatalog.h"
#include "Unicode.h"

#include <limits>

namespace {

// The C run-time's decimal reading: leading blanks, a sign, then digits up to the first other character; 0
// when there are none.
int DecimalValue(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return static_cast<int>(negative ? -value : value);
}

CString ListItem(int pictureId)
{
    CString item;
    item.Format(u"|%d|", pictureId);
    return item;
}

} // namespace

int CPictureCatalog::CreateSchemaAndOpenBlobs()
{
    if (!IsOpen())
        return 0;
    ChooseJournal();
    try {
        for (const CatalogTable& table : kCatalogTables)
            CreateTableIfMissing(CreateTableStatement(table), table.name);
        for (const CatalogIndex& index : kCatalogIndexes)
            Execute(Utf8ToCString(CreateIndexStatement(index)));
        if (QueryText(u"select VER from DB_VERSION ").AtEnd())
            Execute(u"insert into DB_VERSION (ver) values (2)");
    } catch (const CSQLite3Exception&) {
        return -1;
    }
    if (OpenBlobFiles() != 1)
        return -1;
    // Before anything else reads the catalogue: what a move or a rename that the process's end cut short left.
    CFolderMove::CompleteInterruptedMove(*this);
    CBatchRename::CompleteInterruptedRename(*this);
    return 1;
}

int CPictureCatalog::GetSchemaVersion()
{
    try {
        if (!TableExists("PICTURE_INFO"))
            return -1;
        return TableInt(u"Select VER from DB_VERSION");
    } catch (const CSQLite3Exception&) {
        return 0;
    }
}

void CPictureCatalog::EscapeSql(CString& text)
{
    text.Trim(u' ');
    text.Replace(u"'", u"''");
}

void CPictureCatalog::SplitIdList(const CString& list, std::vector<int>& ids)
{
    const std::u16string_view text = list.View();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'|', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        ids.push_back(DecimalValue(text.substr(start, end - start)));
        start = end + 1;
    }
}

int CPictureCatalog::PicListContains(const CString& list, int pictureId)
{
    return (u"|" + list).Find(ListItem(pictureId)) >= 0 ? 1 : 0;
}

CString CPictureCatalog::PicListItem(int pictureId)
{
    CString item;
    item.Format(u"%d|", pictureId);
    return item;
}

void CPictureCatalog::RemoveIdFromList(CString& list, int pictureId)
{
    CString text = u"|" + list;
    text.Replace(ListItem(pictureId), u"|");
    text.TrimLeft(u'|');
    list = text;
}

CString CPictureCatalog::RemoveIdFromListCopy(CString& list, int pictureId)
{
    RemoveIdFromList(list, pictureId);
    return list;
}

void CPictureCatalog::InsertIdsIntoList(CString& list, CString ids, int position)
{
    if (ids.IsEmpty() || ids[ids.GetLength() - 1] != u'|')
        ids += u'|';
    if (position == -1) {
        list += ids;
        return;
    }
    int insertAt = 0;
    if (position != 0) {
        const CString item = ListItem(position);
        // Found in "|" + list at index i, the item ends in the list itself at i + length - 1.
        if (const int found = (u"|" + list).Find(item); found >= 0)
            insertAt = found + item.GetLength() - 1;
    }
    list.Insert(insertAt, ids);
}
