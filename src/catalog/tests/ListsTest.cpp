#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "FileSystem.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A catalogue object whose list load the user cuts short once the first picture is placed, as when the view
// changes while a large node loads.
class CStoppableCatalog : public CPictureCatalog {
public:
    CStoppableCatalog() { sqlite3_progress_handler(Handle(), 1, &CStoppableCatalog::OnProgress, nullptr); }

private:
    static int OnProgress(void*)
    {
        if (!g_currentPictureIds.empty())
            g_sortDirection = 1;
        return 0;
    }
};

// Seven pictures of one folder with every key the sorts look at; several share a key, so that ties show.
//   id  file       size  change time       tag          description  place  first face's person
//   1   b.JPG      300   2007-9-30 1:0:0   sea          x            Rome   -
//   2   a.png      100   2007-10-1 9:0:0   -            -            -      5
//   3   c.jpg      100   2007-10-1 1:0:0   beach        x            -      0 (unnamed)
//   4   a.png      -     2007-10-1 1:0:0   sea          -            Oslo   5
//   5   d          200   2006-1-1 1:0:0    beach        a            -      9
//   6   e.bmp      50    2007-10-1 10:0:0  (no node)    -            -      -
//   7   f.JPG      300   2008-1-1 1:0:0    -            x            Rome   -
// Picture 4 lies in the second folder under the same name as 2, and its file is missing.
class ListsTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        const struct {
            const char16_t* name;
            int size;
            const char16_t* modified;
        } pictures[] = {
            {u"one/b.JPG", 300, u"2007-9-30 1:0:0"},
            {u"one/a.png", 100, u"2007-10-1 9:0:0"},
            {u"one/c.jpg", 100, u"2007-10-1 1:0:0"},
            {u"two/a.png", -1, u"2007-10-1 1:0:0"},
            {u"one/d", 200, u"2006-1-1 1:0:0"},
            {u"one/e.bmp", 50, u"2007-10-1 10:0:0"},
            {u"one/f.JPG", 300, u"2008-1-1 1:0:0"},
        };
        for (const auto& picture : pictures) {
            const CString path = PathJoin(Folder(), picture.name);
            if (picture.size >= 0)
                mlt::test::WriteFileBytes(path, std::string(static_cast<size_t>(picture.size), 'x'));
            EXPECT_GT(
                Catalog().ImportPictureFiles(ScannedPicture(path, u"2007-10-01", picture.modified), FALSE, FALSE), 0);
        }
        Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME) values (4, 'sea'), (4, 'beach')");
        sea = Int("select F_ID from FOLDER_INFO where F_NAME = 'sea'");
        beach = Int("select F_ID from FOLDER_INFO where F_NAME = 'beach'");
        Catalog().Execute(u"update PICTURE_INFO set PIC_TAG_ID = ? where PIC_ID in (1, 4)", {sea});
        Catalog().Execute(u"update PICTURE_INFO set PIC_TAG_ID = ? where PIC_ID in (3, 5)", {beach});
        Catalog().Execute(u"update PICTURE_INFO set PIC_TAG_ID = 999 where PIC_ID = 6");
        Catalog().Execute(u"update PICTURE_INFO set PIC_DES = ? where PIC_ID in (1, 3, 7)", {u"x"});
        Catalog().Execute(u"update PICTURE_INFO set PIC_DES = 'a' where PIC_ID = 5");
        Catalog().Execute(u"update PICTURE_INFO set PIC_DES = '' where PIC_ID = 2");
        Catalog().Execute(u"update PICTURE_INFO set PIC_PLACE = 'Rome' where PIC_ID in (1, 7)");
        Catalog().Execute(u"update PICTURE_INFO set PIC_PLACE = 'Oslo' where PIC_ID = 4");
        CCacheEditor editor;
        for (const auto& [picture, person] : {std::pair{2, 5}, {3, 0}, {4, 5}, {5, 9}})
            editor.AddFace({100 + picture, picture, person});
        editor.AddFace({200, 5, 1});
    }

    std::vector<int> NodeList(int sortCode, int listKind = 0)
    {
        Catalog().LoadNodePictureIds(node, sortCode, listKind);
        return g_currentPictureIds;
    }

    int sea = 0;
    int beach = 0;
    int node = 0;
};

TEST_F(ListsTest, EveryOrderOfANodeListWithTiesInIdOrder)
{
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (1, 'all', '1|2|3|4|5|6|7|')");
    node = static_cast<int>(Catalog().LastInsertRowId());
    const std::pair<int, std::vector<int>> orders[] = {
        {1, {2, 4, 1, 3, 5, 6, 7}},
        {2, {4, 6, 2, 3, 5, 1, 7}}, // the missing file as size 0, first
        {3, {6, 5, 1, 3, 7, 2, 4}}, // no extension: the whole name ("D")
        {4, {5, 1, 3, 4, 2, 6, 7}}, // the change times as times: September before October, 9 before 10 o'clock
        {5, {3, 5, 1, 4, 2, 7}}, // by tag text, then the untagged; the picture of a tag without node is left out
        {6, {5, 1, 3, 7, 2, 4, 6}}, // described ones first, then the others in id order
        {7, {5, 4, 2, 3, 1, 6, 7}}, // descending person, equal persons in reverse order, unnamed last of them
        {8, {4, 1, 7, 2, 3, 5, 6}},
        {0, {}},
        {9, {}},
    };
    for (const auto& [code, expected] : orders)
        EXPECT_EQ(expected, NodeList(code)) << "sort code " << code;
    EXPECT_EQ(std::vector<int>{}, NodeList(7, 3)) << "persons have no order by person";
    EXPECT_EQ(NodeList(1), NodeList(1, 3)) << "the other orders of a person are those of an album";
    EXPECT_EQ(std::vector<int>{}, NodeList(1, 2)) << "a node of another kind lists nothing";
}

// The text orders are those of the stored bytes, as the catalogue's own comparison gives them: no value first,
// capitals before small letters, a text before the longer ones it begins, letters beyond ASCII after it, and a
// value stored as bytes last.
TEST_F(ListsTest, TextOrdersFollowTheStoredBytes)
{
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (1, 'all', '1|2|3|4|5|6|7|')");
    node = static_cast<int>(Catalog().LastInsertRowId());
    const std::pair<int, const char16_t*> names[] = {{1, u"'\u00e9.jpg'"}, {2, u"'B.jpg'"}, {3, u"'a.jpg'"},
        {4, u"null"}, {5, u"x'61'"}, {6, u"'a.jpg'"}, {7, u"'a.jpgx'"}};
    for (const auto& [picture, value] : names)
        Catalog().Execute(
            u"update PICTURE_INFO set PIC_FILENAME = " + CString(value) + u" where PIC_ID = ?", {picture});
    EXPECT_EQ((std::vector<int>{4, 2, 3, 6, 7, 1, 5}), NodeList(1));
}

TEST_F(ListsTest, EmptyListsSetsAndStops)
{
    node = Int("select F_ID from FOLDER_INFO where F_KIND = 0 and F_NAME like '%/two/'");
    EXPECT_EQ(std::vector<int>{4}, NodeList(1));
    Catalog().Execute(u"update FOLDER_INFO set F_PICLIST = '' where F_ID = ?", {node});
    for (int code = 1; code <= 8; ++code)
        EXPECT_TRUE(NodeList(code).empty()) << code;

    g_currentPictureIds = {42};
    Catalog().LoadDateOrTagPictureIds({}, 1, 2);
    EXPECT_TRUE(g_currentPictureIds.empty()) << "dates: emptied, and nothing for no date";
    const int date = Int("select F_ID from FOLDER_INFO where F_KIND = 2");
    Catalog().LoadDateOrTagPictureIds({{date, 0}}, 3, 2);
    EXPECT_EQ((std::vector<int>{6, 5, 1, 3, 7, 2, 4}), g_currentPictureIds);

    g_currentPictureIds = {42};
    Catalog().LoadDateOrTagPictureIds({{sea, 0}, {beach, 0}}, 1, 5);
    EXPECT_EQ((std::vector<int>{42, 4, 1, 3, 5}), g_currentPictureIds) << "tags append to what the caller left";
    Catalog().LoadDateOrTagPictureIds({{sea, 0}}, 5, 5);
    EXPECT_EQ((std::vector<int>{42, 4, 1, 3, 5}), g_currentPictureIds) << "no order by tag among tags";
    Catalog().LoadDateOrTagPictureIds({{sea, 0}}, 1, 4);
    EXPECT_EQ(5u, g_currentPictureIds.size()) << "another kind does nothing";

    Catalog().LoadListedPictureIds({7, 1, 3}, 4);
    EXPECT_EQ((std::vector<int>{1, 3, 7}), g_currentPictureIds);

    g_sortDirection = 1;
    Catalog().LoadListedPictureIds({7, 1, 3}, 1);
    EXPECT_TRUE(g_currentPictureIds.empty()) << "a stopped load places nothing";
    g_sortDirection = 0;
    // By tag: an order whose rows are placed while the statement runs.
    CStoppableCatalog catalog;
    catalog.LoadDateOrTagPictureIds({{date, 0}}, 5, 2);
    g_sortDirection = 0;
    EXPECT_EQ(std::vector<int>{3}, g_currentPictureIds) << "what was placed before the stop stays";
}

} // namespace
