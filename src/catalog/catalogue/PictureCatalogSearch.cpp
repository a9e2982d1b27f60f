// The keyword search and the advanced search of the catalogue, on the search worker's thread. Every value
// of the request reaches SQLite bound: a word becomes a LIKE pattern with its own "%", "_" and "\" escaped, so
// that it matches only itself, and an id list one json_each parameter.

#include "CatalogStopFlags.h"
#include "CatalogText.h"
#include "CatalogWindows.h"
#include "IdListParam.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "SearchRun.h"
#include "WorkQueues.h"

#include <optional>

namespace {

// "%word%" with the word's own wildcards and escape character taken literally ("escape '\'").
CString ContainsPattern(const CString& word)
{
    CString pattern = u"%";
    for (int i = 0; i < word.GetLength(); ++i) {
        const char16_t letter = word[i];
        if (letter == u'%' || letter == u'_' || letter == u'\\')
            pattern += u'\\';
        pattern += letter;
    }
    pattern += u'%';
    return pattern;
}

// The words of a ";" separated list: blanks trimmed at both ends of the text, ";" at its ends dropped and runs
// of them made one. An empty text is one empty word, which every text contains.
std::vector<CString> WordsOf(CString list)
{
    list.Trim(u' ');
    CollapseSemicolons(list);
    std::vector<CString> words;
    int start = 0;
    for (int separator = list.Find(u';'); separator >= 0; separator = list.Find(u';', start)) {
        words.push_back(list.Mid(start, separator - start));
        start = separator + 1;
    }
    words.push_back(list.Mid(start));
    return words;
}

// "(column is not null and (column like ? escape '\' or ...))", one alternative and one bound pattern per word.
// No text of the column contains a word where it is null: testing that first spares a pass of every pattern over
// the rows that have none, which are most pictures of a catalogue.
CString AnyWordContained(const char16_t* column, const std::vector<CString>& words, SQLite3Params& params)
{
    CString condition = u"(" + CString(column) + u" is not null and (";
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            condition += u" or ";
        condition += column;
        condition += u" like ? escape '\\'";
        params.push_back(ContainsPattern(words[i]));
    }
    return condition + u"))";
}

// "(column = ? or ...)", one alternative per name.
CString AnyNameEqual(const char16_t* column, const std::vector<CString>& names, SQLite3Params& params)
{
    CString condition = u"(";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            condition += u" or ";
        condition += column;
        condition += u" = ?";
        params.push_back(names[i]);
    }
    return condition + u")";
}

void ClearPendingViewLists()
{
    ChangeSearchResults([] {
        g_pendingViewPictureIds.RemoveAll();
        g_pendingViewNodeIds.RemoveAll();
        g_pendingViewNodeMap.RemoveAll();
    });
}

// A search that a newer one has superseded ends without a word: the main window waits for the newer one. The
// message carries the search's number, since a newer search may start while it waits in the queue.
void TellSearchFinished()
{
    if (!IsSearchSuperseded())
        PostToCatalogMainWindow(WM_SEARCH_FINISHED, SearchNumberOfThread());
}

// The first column of every row, ending early when the search is stopped.
std::vector<int> CollectIds(CPictureCatalog& catalog, const CString& statement, const SQLite3Params& params)
{
    std::vector<int> ids;
    for (CSQLite3Cursor rows = catalog.QueryText(statement, params); !rows.AtEnd() && !IsSearchStopped(); rows.Step())
        ids.push_back(rows.FieldInt(0));
    return ids;
}

// The tag words, date names and folder records of what a search found, into the caches: of the found pictures
// (limited to the folder list when there is one), of the listed folders when no picture query ran, of every
// node when the search has neither.
void LoadNodesOfResults(CPictureCatalog& catalog, const std::optional<std::vector<int>>& pictureIds,
    const std::vector<int>& folderIds, int stopCheck)
{
    if (!pictureIds && folderIds.empty()) {
        catalog.LoadTagWords(u"Select F_ID,F_NAME from FOLDER_INFO where F_KIND = 4", {}, stopCheck);
        catalog.LoadDateNames(u"Select F_ID,F_NAME from FOLDER_INFO where F_KIND = 2", {}, stopCheck);
        catalog.LoadFolderRecords(
            u"Select F_ID,F_NAME,F_CREATE_TIME,F_DES,F_PLACE from FOLDER_INFO where F_KIND = 0", {}, stopCheck);
        return;
    }
    SQLite3Params params;
    CString pictures;
    if (pictureIds) {
        pictures = u"PIC_ID in (select value from json_each(?))";
        params.push_back(IdListParam(*pictureIds));
        if (!folderIds.empty())
            pictures += u" and ";
    }
    if (!folderIds.empty()) {
        pictures += u"PIC_DIR_ID in (select value from json_each(?))";
        params.push_back(IdListParam(folderIds));
    }
    const CString ofPictures = u" from picture_info where " + pictures + u")";
    catalog.LoadTagWords(
        u"Select F_ID,F_NAME from FOLDER_INFO where F_ID in (select PIC_TAG_ID" + ofPictures, params, stopCheck);
    catalog.LoadDateNames(
        u"Select F_ID,F_NAME from FOLDER_INFO where F_ID in (select PIC_DATE_ID" + ofPictures, params, stopCheck);
    const CString folderColumns = u"Select F_ID,F_NAME,F_CREATE_TIME,F_DES,F_PLACE from FOLDER_INFO where F_ID in ";
    if (pictureIds)
        catalog.LoadFolderRecords(folderColumns + u"(select PIC_DIR_ID" + ofPictures, params, stopCheck);
    else
        catalog.LoadFolderRecords(
            folderColumns + u"(select value from json_each(?))", {IdListParam(folderIds)}, stopCheck);
}

} // namespace

void CPictureCatalog::SearchByKeywords(const CString& keywords)
{
    ClearPendingViewLists();
    try {
        CString plain = keywords;
        plain.Trim(u' ');
        CollapseSemicolons(plain);
        CString withoutStars = keywords;
        withoutStars.TrimRight(u'*');

        CString statement = u"select PIC_ID from PICTURE_INFO";
        SQLite3Params params;
        if (!withoutStars.IsEmpty()) {
            int personId = 0;
            for (CSQLite3Cursor rows
                 = QueryText(u"select f_id from folder_info where f_kind = 3 and f_name = ?", {plain});
                 !rows.AtEnd(); rows.Step())
                personId = rows.FieldInt(0);
            // The stars stay in the patterns, where they match only a star.
            const std::vector<CString> words = WordsOf(plain);
            statement += u" where " + AnyWordContained(u"PIC_DES", words, params)
                + u" or (PIC_TAG_ID > 0 and PIC_TAG_ID in (select f_id from folder_info where f_kind = 4 and "
                + AnyWordContained(u"f_name", words, params) + u"))";
            if (personId >= 1) {
                statement += u" or PIC_ID in (select pic_id from pic_per_relation where per_id = ?)";
                params.emplace_back(personId);
            }
        }
        const std::vector<int> pictureIds = CollectIds(*this, statement, params);
        LoadNodesOfResults(*this, pictureIds, {}, 1);
        SearchRequest everyType;
        everyType.pictureTypeText = kAllPictureTypesText;
        LoadSearchResults(pictureIds, everyType, {}, FALSE, TRUE);
        TellSearchFinished();
    } catch (const CSQLite3Exception&) {
        // The search ends quietly; what it announced stays.
    }
}

void CPictureCatalog::SearchByCriteria(const SearchRequest& request)
{
    ClearPendingViewLists();
    if (request.wordsFilter != 0 && request.words.IsEmpty()) {
        TellSearchFinished();
        return;
    }
    const bool persons = request.personsFilter != 0;
    const bool size = request.sizeFilter == 1;
    const bool dates = request.dateFilter == 1;
    const bool words = request.wordsFilter != 0;
    try {
        CString folderPrefix;
        std::vector<int> folderIds;
        if (request.allFolders != 1) {
            folderPrefix = request.folderText;
            if (!folderPrefix.IsEmpty() && folderPrefix[folderPrefix.GetLength() - 1] != u'/')
                folderPrefix += u'/';
            GetFolderIdsUnderPath(folderPrefix, folderIds);
            // A folder that is not catalogued restricts the search to no folder at all.
            if (folderIds.empty())
                folderIds.push_back(0);
        }

        // The picture query: the conditions of the criteria that are on, all of which must hold.
        CString conditions;
        SQLite3Params params;
        const auto require = [&conditions](const CString& condition) {
            conditions += conditions.IsEmpty() ? u" where " : u" and ";
            conditions += condition;
        };
        if (persons) {
            SQLite3Params nameParams;
            const CString names = AnyNameEqual(u"F_NAME", WordsOf(request.personNames), nameParams);
            std::vector<int> personPictures;
            for (CSQLite3Cursor rows
                 = QueryText(u"Select F_PICLIST from FOLDER_INFO where F_KIND=3 and " + names, nameParams);
                 !rows.AtEnd(); rows.Step())
                SplitIdList(rows.FieldString(0), personPictures);
            require(u"PIC_ID in (select value from json_each(?))");
            params.push_back(IdListParam(personPictures));
        }
        if (size) {
            require(u"PIC_NHIGTH >= ? and PIC_NWIDTH >= ?");
            params.emplace_back(request.minHeight);
            params.emplace_back(request.minWidth);
        }
        if (dates) {
            const std::vector<int> dateIds
                = CollectIds(*this, u"Select F_ID from FOLDER_INFO where F_KIND=2 and F_NAME >= ? and F_NAME <= ?",
                    {request.firstDate, request.lastDate});
            require(u"PIC_DATE_ID in (select value from json_each(?))");
            params.push_back(IdListParam(dateIds));
        }
        if (words) {
            const std::vector<CString> wordList = WordsOf(request.words);
            SQLite3Params tagParams;
            const std::vector<int> tagIds = CollectIds(*this,
                u"Select F_ID from FOLDER_INFO where F_KIND=4 and " + AnyWordContained(u"F_NAME", wordList, tagParams),
                tagParams);
            params.push_back(IdListParam(tagIds));
            require(u"((PIC_TAG_ID > 0 and PIC_TAG_ID in (select value from json_each(?))) or "
                + AnyWordContained(u"PIC_DES", wordList, params) + u")");
        }

        std::optional<std::vector<int>> pictureIds;
        if (!conditions.IsEmpty())
            pictureIds = CollectIds(*this, u"select PIC_ID from PICTURE_INFO" + conditions, params);
        LoadNodesOfResults(*this, pictureIds, folderIds, pictureIds ? 1 : 0);
        LoadSearchResults(pictureIds.value_or(std::vector<int>{}), request, folderIds, pictureIds ? FALSE : TRUE, TRUE);

        // Files on disk that the catalogue lacks can only match a request of file criteria.
        if (!words && !persons) {
            if (folderPrefix.IsEmpty())
                g_pictureScanner.SearchDiskFolders(request);
            else
                g_pictureScanner.SearchDiskFolder(folderPrefix, request);
        }
        TellSearchFinished();
    } catch (const CSQLite3Exception&) {
        // The search ends quietly; what it announced stays.
    }
}
