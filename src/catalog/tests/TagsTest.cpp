/*
 * Tags pictures in a catalogue of four and checks that the database rows, the shared caches and
 * the recorded window calls agree. A tag is a FOLDER_INFO row of kind 4 that is named by its whole
 * text, and a picture points to it through PIC_TAG_ID, with 0 for no tag. Adding a word therefore
 * moves a picture to another node. The caches are read under CCacheReadLock, and picture ids 1 to
 * 4 follow the import order in SetUp.
 */
#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "CatalogText.h"
#include "DateText.h"

#include <gtest/gtest.h>

namespace {

class TagsTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        ImportPictures(Catalog(), {u"/p/a.jpg", u"/p/b.jpg", u"/p/c.jpg", u"/p/d.jpg"});
    }
    // Gives 0 when no node has the name, because max over no rows is null.
    int TagNamed(const char* name)
    {
        return Int("select ifnull(max(F_ID), 0) from FOLDER_INFO where F_KIND = 4 and F_NAME = ?", {std::string(name)});
    }
    int TagOf(int pictureId) { return Int("select PIC_TAG_ID from PICTURE_INFO where PIC_ID = ?", {pictureId}); }
    // Call it only for pictures that are in the cache, since the entry is used without a check.
    static int CachedTagOf(int pictureId)
    {
        CCacheReadLock lock;
        return g_pictureInfoCache.at(pictureId)->tagId;
    }
};

TEST_F(TagsTest, ATextIsAddedToEachPicturesOwnTag)
{
    ASSERT_EQ(1, Catalog().SetPicturesTag({1, 2}, u"beach"));
    const int beach = TagNamed("beach");
    // Picture 4 is not cached: its tag text comes from the catalogue.
    Catalog().Execute(u"update PICTURE_INFO set PIC_TAG_ID = ? where PIC_ID = 4", {beach});
    CPictureCatalog::RemovePictureFromCaches(4);
    windows.Clear();

    // Pictures 1, 2 and 4 have "beach" and move to "beach sea"; picture 3 has no tag and gets
    // plain "sea". The "beach" row stays in the table unused, which makes three nodes.
    EXPECT_EQ(1, Catalog().SetPicturesTag({1, 3, 4, 2}, u"sea"));
    const int beachSea = TagNamed("beach sea");
    const int sea = TagNamed("sea");
    EXPECT_EQ((std::vector<int>{beachSea, beachSea, sea, beachSea}),
        (std::vector<int>{TagOf(1), TagOf(2), TagOf(3), TagOf(4)}));
    EXPECT_EQ(3, Int("select count(*) from FOLDER_INFO where F_KIND = 4")) << "one node per text";
    EXPECT_EQ(beachSea, CachedTagOf(1));
    EXPECT_EQ(std::to_string(DateTextToTime(CPictureCatalog::GetTodayText())),
        Text("select PIC_TAG_UPDATETIME from WEB_PICTURE_INFO where PIC_ID = 4"));
    // The refreshes follow the order of the ids passed in, 1, 3, 4, 2, with the uncached 4 left
    // out.
    EXPECT_EQ((std::vector<std::string>{"AddTag(sea)", "RefreshTexts(1)", "RefreshTexts(3)", "RefreshTexts(2)"}),
        windows.Calls())
        << "the cells of cached pictures only";
    ExpectCacheInvariants();
    {
        // The block releases the read lock before the next tagging call.
        CCacheReadLock lock;
        EXPECT_FALSE(g_tagIdToPictureIds.contains(beach)) << "the pictures left their former node";
        EXPECT_FALSE(g_tagWordsById.contains(beach));
    }

    EXPECT_EQ(1, Catalog().SetPicturesTag({3}, u"sea"));
    EXPECT_EQ(sea, TagOf(3)) << "the same text keeps the node";
}

TEST_F(TagsTest, WithoutANodeNothingChanges)
{
    ASSERT_EQ(1, Catalog().SetPicturesTag({1}, u"beach"));
    // Makes only the insertion of tag nodes fail. Both pictures would need a new node, "sea" and
    // "beach sea", so neither the rows nor the cache may change.
    Catalog().Execute(u"create temp trigger no_tags before insert on FOLDER_INFO when new.F_KIND = 4 "
                      u"begin select raise(abort, 'disk full'); end");
    windows.Clear();
    EXPECT_EQ(0, Catalog().SetPicturesTag({2, 1}, u"sea"));
    EXPECT_EQ(0, TagOf(2));
    EXPECT_EQ(TagNamed("beach"), CachedTagOf(1));
    EXPECT_EQ(0, CachedTagOf(2));
    EXPECT_TRUE(windows.Calls().empty());
}

TEST_F(TagsTest, TheTextShownForASelection)
{
    ASSERT_EQ(1, Catalog().SetPicturesTag({1}, u"a b"));
    ASSERT_EQ(1, Catalog().SetPicturesTag({2}, u"b c"));
    ASSERT_EQ(1, Catalog().SetPicturesTag({3}, u"cab"));
    // Starts at a value the call does not produce, so a result that was not written would show.
    int same = -1;
    EXPECT_EQ(CString(u"b"), Catalog().BuildTagText({1, 2}, &same));
    EXPECT_EQ(0, same);
    // The repeated id and the uncached 99 do not count, which leaves one tag, and its text is
    // returned whole.
    EXPECT_EQ(CString(u"a b"), Catalog().BuildTagText({1, 1, 99}, &same));
    EXPECT_EQ(1, same);
    EXPECT_EQ(CString(), Catalog().BuildTagText({1, 4}, &same)) << "an untagged picture empties the text";
    EXPECT_EQ(0, same);
    EXPECT_EQ(CString(), Catalog().BuildTagText({98, 99}, &same));
    EXPECT_EQ(1, same) << "nothing cached: one common tag, none";

    // A word of the base text needs a match in just one other text: in the second row "x b" lacks
    // "a", but "a b c" has it, so "a" stays. "solo" has no other text to match, so nothing is
    // left.
    const std::tuple<std::vector<CString>, const char16_t*> words[] = {
        {{u"cab", u"ab"}, u"ab"}, // a plain search finds "ab" in "cab"
        {{u"a b c", u"b a", u"x b"}, u"b a"}, // the first shortest text is the base
        {{u"sea", u"\"blue sea\""}, u""}, // found after the quote: dropped
        {{u"sea", u"sea \"x\""}, u""},
        {{u"sea x", u"\"x\" sea"}, u""},
        {{u"sea", u"\"x\"", u"sea y"}, u"sea"}, // neither counts nor drops
        {{u"solo"}, u""},
    };
    for (const auto& [texts, expected] : words)
        EXPECT_EQ(CString(expected), CommonTagWords(texts)) << WideToUtf8(texts[0]);
}

TEST_F(TagsTest, ATagTextIsReadOnceAndThenCached)
{
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME) values (4, 'sky blue')");
    const int sky = TagNamed("sky blue");
    EXPECT_EQ(CString(u"sky blue"), Catalog().GetTagText(sky));
    // Changes the name behind the cache's back; getting the old text again proves that the second
    // read did not go to the table.
    Catalog().Execute(u"update FOLDER_INFO set F_NAME = 'changed' where F_ID = ?", {sky});
    EXPECT_EQ(CString(u"sky blue"), Catalog().GetTagText(sky)) << "from the cache";
    EXPECT_EQ(CString(), Catalog().GetTagText(999));
    EXPECT_EQ(CString(), CPictureCatalog::GetCachedPlace(999));
}

} // namespace
