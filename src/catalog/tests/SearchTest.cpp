// The keyword search and the advanced search against a small catalogue the tests fill: every combination of
// the criteria, and words that hold SQL's own wildcards and quotes.

#include "CatalogFixture.h"
#include "PictureScanner.h"
#include "StatusSettings.h"

#include <algorithm>
#include <utility>

namespace {

// Helpers for filling a catalogue and running a search on it. A search leaves its result in the
// shared g_pendingViewPictureIds, so the helpers read that list and take nothing from the search's
// return value.
class SearchTest : public CatalogFixture {
protected:
    // Imports one record, then writes the size straight into its row. The tests name pictures by
    // number, which works because they add them to an empty catalogue in that order: the first
    // call makes picture 1, the second picture 2.
    int AddPicture(const char16_t* path, const char16_t* date, int width, int height)
    {
        const int pictureId = Catalog().ImportPictureFiles(ScannedPicture(path, date), FALSE, FALSE);
        EXPECT_GT(pictureId, 0);
        Catalog().Execute(
            u"update PICTURE_INFO set PIC_NWIDTH = ?, PIC_NHIGTH = ? where PIC_ID = ?", {width, height, pictureId});
        return pictureId;
    }
    void SetDescription(int pictureId, const char16_t* text)
    {
        Catalog().Execute(u"update PICTURE_INFO set PIC_DES = ? where PIC_ID = ?", {text, pictureId});
    }
    void SetTag(int pictureId, const char16_t* text)
    {
        // PICTURE_INFO holds the id of a tag node, not the text, so the node has to exist before
        // the row is updated.
        const int tagId = Catalog().GetOrCreateTagNode(text);
        Catalog().Execute(u"update PICTURE_INFO set PIC_TAG_ID = ? where PIC_ID = ?", {tagId, pictureId});
    }
    // A person whose picture list holds the pictures and who has a face in each.
    void AddPerson(const char16_t* name, std::initializer_list<int> pictureIds)
    {
        // The id starts at 0 and AddPerson fills it in; the statements below need the new value.
        PersonRecord person{0, name, {}, 0};
        ASSERT_EQ(CPictureCatalog::kNodeAdded, Catalog().AddPerson(person));
        CString list;
        for (const int pictureId : pictureIds) {
            // Each id is followed by a bar, the last one too: {1, 4} becomes "1|4|". The same
            // pictures go into the relation table, so both records of a person's pictures agree.
            list.AppendFormat(u"%d|", pictureId);
            Catalog().Execute(
                u"insert into PIC_PER_RELATION (PIC_ID, PER_ID) values (?, ?)", {pictureId, person.personId});
        }
        Catalog().Execute(u"update FOLDER_INFO set F_PICLIST = ? where F_ID = ?", {list, person.personId});
    }

    // Sorting frees the expectations from the order in which a search finds pictures. Duplicates
    // stay in, so a picture reported twice fails the comparison.
    static std::vector<int> Found()
    {
        std::vector<int> ids = g_pendingViewPictureIds.Snapshot();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Exactly one completion message may have been posted since the last windows.Clear(); none and
    // two both count as failure. The search helpers therefore clear the calls first.
    bool Finished()
    {
        const std::vector<std::string> calls = windows.Calls();
        return std::count(calls.begin(), calls.end(), "Post(304)") == 1;
    }
    std::vector<int> SearchKeywords(const char16_t* keywords)
    {
        windows.Clear();
        Catalog().SearchByKeywords(keywords);
        EXPECT_TRUE(Finished()) << WideToUtf8(keywords);
        return Found();
    }

private:
    // A member rather than a local, so that the extensions are in place before SetUp runs and stay
    // until the test object is destroyed.
    const CScopedPictureExtensions m_extensions{{u".jpg", u".png"}};
};

// Five pictures: persons Ann (1, 4) and Bob (3); large (1, 2, 4); October 2007 (1, 3, 5); tag "beach" (1, 4)
// or a description with "plain" (3).
class CriteriaSearchTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        // Pictures 1 and 3 lie on the first and last day of the range that Request asks for, so
        // the date cases also show that both ends are included.
        AddPicture(u"/pics/a/1.jpg", u"2007-10-01", 1600, 1200);
        AddPicture(u"/pics/a/2.jpg", u"2007-11-15", 2000, 1500);
        AddPicture(u"/pics/b/3.jpg", u"2007-10-31", 640, 480);
        AddPicture(u"/pics/b/4.jpg", u"2008-01-01", 3000, 2000);
        AddPicture(u"/pics/b/5.jpg", u"2007-10-15", 800, 600);
        SetTag(1, u"beach");
        SetTag(4, u"beach");
        SetDescription(2, u"city");
        SetDescription(3, u"plain view");
        SetDescription(5, u"nothing");
        AddPerson(u"Ann", {1, 4});
        AddPerson(u"Bob", {3});
    }

    // Fills in the values of every criterion, even those switched off. A search that ignored a
    // switch would then lose pictures and fail. Names and words are lists split by semicolons, and
    // one match is enough: "Ann;Bob" finds 1, 3 and 4.
    SearchRequest Request(bool persons, bool size, bool dates, bool words)
    {
        SearchRequest request;
        request.allFolders = 1;
        request.pictureTypeText = kAllPictureTypesText;
        request.personsFilter = persons;
        request.personNames = u"Ann;Bob";
        request.sizeFilter = size;
        request.minWidth = 1000;
        request.minHeight = 1000;
        request.dateFilter = dates;
        request.firstDate = u"2007-10-01";
        request.lastDate = u"2007-10-31";
        request.wordsFilter = words;
        request.words = u"beach;plain";
        return request;
    }
    std::vector<int> Search(const SearchRequest& request)
    {
        windows.Clear();
        Catalog().SearchByCriteria(request);
        EXPECT_TRUE(Finished());
        return Found();
    }
};

TEST_F(CriteriaSearchTest, EveryCombinationOfCriteriaRequiresEachCriterionThatIsOn)
{
    struct Case {
        bool persons, size, dates, words;
        std::vector<int> expected;
    };
    // Each expected list is the intersection of the criteria that are on. Size gives {1, 2, 4} and
    // dates give {1, 3, 5}, so the two together leave {1}; with all four off, the five pictures
    // remain.
    const Case cases[] = {
        {true, true, true, true, {1}},
        {true, true, true, false, {1}},
        {true, true, false, true, {1, 4}},
        {true, true, false, false, {1, 4}},
        {true, false, true, true, {1, 3}},
        {true, false, true, false, {1, 3}},
        {true, false, false, true, {1, 3, 4}},
        {true, false, false, false, {1, 3, 4}},
        {false, true, true, true, {1}},
        {false, true, true, false, {1}},
        {false, true, false, true, {1, 4}},
        {false, true, false, false, {1, 2, 4}},
        {false, false, true, true, {1, 3}},
        {false, false, true, false, {1, 3, 5}},
        {false, false, false, true, {1, 3, 4}},
        {false, false, false, false, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Search(Request(c.persons, c.size, c.dates, c.words)))
            << "persons " << c.persons << " size " << c.size << " dates " << c.dates << " words " << c.words;
}

TEST_F(CriteriaSearchTest, FolderLimitsTheResultsToItsTreeAndAnUnknownFolderToNothing)
{
    // The date range alone gives {1, 3, 5}. Folder /pics/b holds 3, 4 and 5, which leaves {3, 5}.
    SearchRequest request = Request(false, false, true, false);
    request.allFolders = 0;
    request.folderText = u"/pics/b";
    EXPECT_EQ((std::vector<int>{3, 5}), Search(request));
    request.folderText = u"/pics/none";
    EXPECT_TRUE(Search(request).empty());
}

TEST_F(CriteriaSearchTest, WordsOnButEmptyEndsAtOnceWithAnEmptyResult)
{
    // A leftover from an earlier search. The empty result below then proves that the list was
    // cleared, not merely that nothing was added.
    g_pendingViewPictureIds.Append(4);
    SearchRequest request = Request(false, false, false, true);
    request.words = u"";
    EXPECT_TRUE(Search(request).empty());
}

TEST_F(CriteriaSearchTest, PersonNamesAreValuesNotStatementText)
{
    SearchRequest request = Request(true, false, false, false);
    // Pasted into a statement, the first quote would end the literal and the rest would match
    // every name. Bound as a value, it is just a name nobody has.
    request.personNames = u"x' or f_name like '%";
    EXPECT_TRUE(Search(request).empty());
    AddPerson(u"O'Hara", {2});
    request.personNames = u"O'Hara";
    EXPECT_EQ(std::vector<int>{2}, Search(request));
}

TEST_F(SearchTest, KeywordsMatchTheirSpecialCharactersLiterally)
{
    AddPicture(u"/k/1.jpg", u"2007-10-01", 10, 10);
    AddPicture(u"/k/2.jpg", u"2007-10-01", 10, 10);
    AddPicture(u"/k/3.jpg", u"2007-10-01", 10, 10);
    AddPicture(u"/k/4.jpg", u"2007-10-01", 10, 10);
    AddPicture(u"/k/5.jpg", u"2007-10-01", 10, 10);
    AddPicture(u"/k/6.jpg", u"2007-10-01", 10, 10);
    // The descriptions come in near pairs: if % or _ acted as a wildcard, "100%" would also find
    // "1000 sure" and "a_b" would also find "axb".
    SetDescription(1, u"100% sure");
    SetDescription(2, u"1000 sure");
    SetDescription(3, u"a_b");
    SetDescription(4, u"axb");
    SetDescription(5, u"it's a \\ here");
    SetTag(6, u"star*\"quoted\"");

    struct Case {
        const char16_t* keywords;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {u"100%", {1}},
        {u"%", {1}},
        {u"a_b", {3}},
        {u"_", {3}},
        {u"it's", {5}},
        {u"\\", {5}},
        {u"a \\ h", {5}},
        {u"star*", {6}},
        {u"\"quoted\"", {6}},
        {u"SURE", {1, 2}},
        {u"a_b;axb", {3, 4}},
        {u"x' or '1'='1", {}},
        {u"*", {1, 2, 3, 4, 5, 6}},
        {u"", {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, SearchKeywords(c.keywords)) << WideToUtf8(c.keywords);
    // No keyword text may have run as a statement that removed rows.
    EXPECT_EQ(6, Int("select count(*) from PICTURE_INFO"));
}

TEST_F(SearchTest, KeywordsThatNameAPersonAlsoFindThatPersonsPictures)
{
    AddPicture(u"/k/1.jpg", u"2007-10-01", 10, 10);
    AddPicture(u"/k/2.jpg", u"2007-10-01", 10, 10);
    AddPicture(u"/k/3.jpg", u"2007-10-01", 10, 10);
    SetDescription(1, u"with Ann");
    AddPerson(u"Ann", {2});
    // Picture 1 matches by its description and picture 2 by Ann's picture list; picture 3 has
    // neither. "with Ann" is no person's name, so only the description is left to match.
    EXPECT_EQ((std::vector<int>{1, 2}), SearchKeywords(u"Ann"));
    EXPECT_EQ(std::vector<int>{1}, SearchKeywords(u"with Ann"));
}

TEST_F(SearchTest, AStoppedKeywordSearchAnnouncesNothing)
{
    AddPicture(u"/k/1.jpg", u"2007-10-01", 10, 10);
    // Set before the call, so the search starts with the stop already requested. Without it, the
    // empty keyword would find picture 1.
    g_searchStop = 1;
    Catalog().SearchByKeywords(u"");
    EXPECT_TRUE(Found().empty());
}

} // namespace
