/*
 * Edits the properties of several pictures at once and checks that rows, in-memory caches and
 * windows agree afterwards, then checks how date nodes, tag nodes and favourites are loaded and
 * looked up. The set-up imports three pictures of one folder and one date, so the tests can use
 * picture ids 1 to 3, folder node 1 and date node 2 as plain numbers. A test calls the catalogue,
 * reads the rows back with SQL, and then reads the global caches under a CCacheReadLock. The
 * recorded window calls show which trees and lists were told of the change.
 */
#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "CatalogLookups.h"
#include "CatalogText.h"
#include "DateText.h"

#include <gtest/gtest.h>

namespace {

class PropertiesTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        for (const char16_t* name : {u"/p/a.jpg", u"/p/b.jpg", u"/p/c.jpg"})
            g_scannedPictureQueue.Append(ScannedPicture(name, u"2006-05-17"));
        // The three names are queued first, so one import call takes them all and gives them the
        // ids 1, 2 and 3 that the tests rely on.
        Catalog().EnableQueuedImport();
        ASSERT_EQ(1, Catalog().ImportScannedPictures());
        // Drops the calls the import made, so that Calls() in a test holds only what its own edits
        // caused.
        windows.Clear();
    }
    std::vector<std::string> Pictures()
    {
        // The ifnull calls turn a missing place or description into an empty field: a picture
        // without tag, place and description reads as "3|0|2||".
        return Rows("select PIC_ID, PIC_TAG_ID, PIC_DATE_ID, ifnull(PIC_PLACE, ''), ifnull(PIC_DES, '') from "
                    "PICTURE_INFO order by PIC_ID");
    }
    int TagNamed(const char* name)
    {
        // max over no rows gives null, which becomes 0, so 0 means that no tag node has this name.
        return Int("select ifnull(max(F_ID), 0) from FOLDER_INFO where F_KIND = 4 and F_NAME = ?", {std::string(name)});
    }
};

TEST_F(PropertiesTest, ATagGoesToEveryPictureAndTheOldNodeGoesWhenUnused)
{
    // The blanks around the tag are there on purpose: the node is looked up as "old tag" on the
    // next line, so the catalogue has to trim the text before storing it.
    ASSERT_EQ(1, Catalog().UpdatePicturesProperties({1, 2}, {u"  old tag ", u"2006-05-17", u"", u""}));
    const int oldTag = TagNamed("old tag");
    ASSERT_GT(oldTag, 0);
    EXPECT_EQ(1, Catalog().UpdatePicturesProperties({1, 2, 3}, {u"new", u"2006-05-17", u"", u""}));
    const int newTag = TagNamed("new");
    // Pictures 1 and 2 were the only ones on the old node. With all three moved to "new" nothing
    // points to it, and the edit itself has to delete its row.
    EXPECT_EQ(0, TagNamed("old tag"));
    EXPECT_EQ(3, Int("select count(*) from PICTURE_INFO where PIC_TAG_ID = ?", {newTag}));
    EXPECT_EQ(1, Int("select count(*) from FOLDER_INFO where F_KIND = 4"));
    CCacheReadLock lock;
    EXPECT_EQ(3u, g_tagIdToPictureIds.count(newTag));
    // The words of the deleted tag must leave the cache along with its row, or a lookup could
    // still lead to a node that is gone.
    EXPECT_FALSE(g_tagWordsById.contains(oldTag));
    EXPECT_EQ(newTag, g_pictureInfoCache.at(3)->tagId);
}

TEST_F(PropertiesTest, OnlyADescriptionKeepsTheTags)
{
    ASSERT_EQ(1, Catalog().UpdatePicturesProperties({1, 2}, {u"shared", u"2006-05-17", u"", u""}));
    const int tag = TagNamed("shared");
    // The tag and date are passed again unchanged, as the edit takes all four properties together.
    // Only the place and description differ from the first call.
    EXPECT_EQ(1, Catalog().UpdatePicturesProperties({1, 2}, {u"shared", u"2006-05-17", u"here", u"it's new"}));
    // Pictures 1 and 2 show the new texts, with the apostrophe intact. Picture 3 was not in the id
    // list and keeps tag 0 and its empty texts.
    EXPECT_EQ((std::vector<std::string>{"1|" + std::to_string(tag) + "|2|here|it's new",
                  "2|" + std::to_string(tag) + "|2|here|it's new", "3|0|2||"}),
        Pictures());
    EXPECT_EQ(tag, TagNamed("shared"));
    CCacheReadLock lock;
    EXPECT_EQ(CString(u"it's new"), g_pictureInfoCache.at(2)->description);
    EXPECT_EQ(tag, g_pictureInfoCache.at(2)->tagId);
}

TEST_F(PropertiesTest, ANewDateMovesThePicturesAndRefreshesADateList)
{
    // With this list kind the date edit has to end in a RefreshPicture call. The second half uses
    // kind 5, where the tag decides.
    windows.listKind = 2;
    EXPECT_EQ(1, Catalog().UpdatePicturesProperties({1}, {u"", u"2007-01-02", u"", u""}));
    const int newDate = Int("select F_ID from FOLDER_INFO where F_KIND = 2 and F_NAME = '2007-01-02'");
    EXPECT_EQ(newDate, Int("select PIC_DATE_ID from PICTURE_INFO where PIC_ID = 1"));
    EXPECT_EQ(CString(u"2007-01-02"), GetDateName(newDate));
    // The expected stamp is the current time turned into date text and back, so it carries only
    // what that text keeps.
    const std::string stamp = std::to_string(DateTextToTime(FormatDateText(CTime::GetCurrentTime())));
    EXPECT_EQ(stamp, Text("select PIC_TAG_UPDATETIME from WEB_PICTURE_INFO where PIC_ID = 1"));
    // The order counts: the new date node is announced before the list is told of the picture that
    // moved to it.
    EXPECT_EQ((std::vector<std::string>{"AddDate(2007-01-02)", "RefreshPicture(1)"}), windows.Calls());

    windows.listKind = 5;
    windows.Clear();
    // The shown text contains the word "holiday", so pictures given that tag still belong to the
    // list and no RefreshPicture follows. Two pictures change, yet the new tag is announced once.
    windows.currentFolderPath = u"summer holiday";
    EXPECT_EQ(1, Catalog().UpdatePicturesProperties({2, 3}, {u"holiday", u"2006-05-17", u"", u""}));
    EXPECT_EQ((std::vector<std::string>{"AddTag(holiday)"}), windows.Calls()) << "the shown tag still fits";
}

TEST_F(PropertiesTest, WithoutANodeForTheTagNothingChanges)
{
    windows.listKind = 2;
    // A temporary trigger exists only on the connection that created it, so it has to be set
    // through the catalogue under test. It refuses nodes of kind 4, the tags, and would let a date
    // node through.
    Catalog().Execute(u"create temp trigger no_tags before insert on FOLDER_INFO when new.F_KIND = 4 "
                      u"begin select raise(abort, 'disk full'); end");
    const auto before = Pictures();
    EXPECT_EQ(0, Catalog().UpdatePicturesProperties({1, 2}, {u"sea", u"2007-01-02", u"there", u""}));
    EXPECT_EQ(before, Pictures());
    // The trigger does not refuse the date, so its absence shows that a failed tag takes the whole
    // edit with it, not just the tag's own part.
    EXPECT_EQ(0, Int("select count(*) from FOLDER_INFO where F_NAME = '2007-01-02'"));
    EXPECT_TRUE(windows.Calls().empty()) << "no tree and no cell heard of a change";
    CCacheReadLock lock;
    EXPECT_FALSE(g_dateIdByName.contains(u"2007-01-02"));
    // Date node 2 still holds all three pictures in the cache, and picture 1 has neither the new
    // date nor the new place.
    EXPECT_EQ(3u, g_dateIdToPictureIds.count(2));
    EXPECT_EQ(2, g_pictureInfoCache.at(1)->dateId);
    EXPECT_EQ(CString(), g_pictureInfoCache.at(1)->place);
}

TEST_F(PropertiesTest, DateAndTagNodesReloadWithoutEmptyOnes)
{
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME) values (2, '1999-01-01'), (4, 'unused'), "
                      u"(4, 'sky blue'), (4, '')");
    // Has no where clause, so it has to run before the next insert: otherwise picture 'x' would be
    // moved to 'sky blue' as well.
    Catalog().Execute(u"update PICTURE_INFO set PIC_TAG_ID = (select F_ID from FOLDER_INFO where F_NAME = 'sky blue')");
    Catalog().Execute(u"insert into PICTURE_INFO (PIC_FILENAME, PIC_TAG_ID) values ('x', (select F_ID from FOLDER_INFO "
                      u"where F_KIND = 4 and F_NAME = ''))");
    // With the caches emptied, what the loads put into them can come only from the rows.
    EmptyCatalogCaches();
    Catalog().LoadDateNodes();
    Catalog().LoadTagNodes();
    // Loading also deletes: '1999-01-01' and 'unused' have no pictures, and their rows are gone
    // from the table, not merely left out of the caches.
    EXPECT_EQ(std::vector<std::string>{"2006-05-17"}, Rows("select F_NAME from FOLDER_INFO where F_KIND = 2"));
    EXPECT_EQ(0, TagNamed("unused"));
    const int sky = TagNamed("sky blue");
    EXPECT_EQ(CString(u"sky blue"), GetPictureTagsText(sky));
    EXPECT_EQ(CString(u"sky blue"), Catalog().GetTagText(sky));
    CCacheReadLock lock;
    EXPECT_EQ(1u, g_dateNames.size());
    EXPECT_EQ(2u, g_tagIdByWord.size());
}

TEST_F(PropertiesTest, FavouritesAndLookups)
{
    Catalog().Execute(u"insert into SC_INFO (DIR_ID, SC_TITLE) values (1, 'old')");
    {
        // The favourite is entered in the cache by hand to match the row above. The map keeps the
        // iterator that insert returns, so the list owns the record. The block ends the editing
        // before UpdateScRecord changes the same record.
        CCacheEditor editor;
        g_favouriteById.emplace(1, g_favouriteRecords.insert(g_favouriteRecords.end(), {1, 1, u"old", {}, {}}));
    }
    EXPECT_EQ(1, Catalog().UpdateScRecord({1, 1, u"Bob's", u"2007-01-01", u"desc"}));
    EXPECT_EQ("Bob's|2007-01-01|desc", Text("select SC_TITLE || '|' || SC_CRATE_TIME || '|' || SC_DES from SC_INFO"));
    {
        CCacheReadLock lock;
        EXPECT_EQ(CString(u"Bob's"), g_favouriteById.at(1)->title);
    }
    EXPECT_EQ(CString(u"/p/a.jpg"), GetPicturePath(1));
    EXPECT_EQ(CString(u"/p/"), GetFolderPath(1));
    // An id that is not known gives an empty text instead of an error.
    EXPECT_EQ(CString(), GetPicturePath(99));
    EXPECT_EQ(CString(), GetFolderPath(99));
    EXPECT_EQ(CString(), GetDateName(99));

    // These results fit a match that looks at the end of the word only. "at" is found inside "cat"
    // because a blank follows it, while "ca" is followed by "t" and fails. "dog " matches at the
    // end of the text, so the blank after the word is ignored. A closing quote does not end a
    // word.
    const std::tuple<const char16_t*, const char16_t*, int> words[] = {
        {u"a cat dog", u"cat", 1},
        {u"a cat dog", u"dog ", 1},
        {u"a cat dog", u"at", 1},
        {u"a cat dog", u"ca", 0},
        {u"\"a cat\"", u"cat", 0},
    };
    for (const auto& [text, word, expected] : words)
        EXPECT_EQ(expected, TextHasWord(text, word)) << WideToUtf8(text) << "/" << WideToUtf8(word);
}

} // namespace
