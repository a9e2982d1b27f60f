/*
 * Checks the upload and download marks of pictures, the replacement of scan folders by whole
 * drives, and the favourites kept for folders. Every test starts with four imported pictures, ids
 * 1 to 4 in folder 1, and an empty log of window calls. The checks compare the stored rows with
 * the cached records, since a mark or a favourite lives in both.
 */
#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "ComputerDrives.h"
#include "FileSystem.h"
#include "ScanFolderRecords.h"

#include <gtest/gtest.h>

namespace {

class MarksFavouritesTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        ImportPictures(Catalog(), {u"/p/a.jpg", u"/p/b.jpg", u"/p/c.jpg", u"/p/d.jpg"});
        windows.Clear();
    }
    std::string Marks()
    {
        // The inner query sorts by id, so the text reads as the marks of pictures 1 to 4.
        return Text("select group_concat(Bak1, ',') from (select Bak1 from PICTURE_INFO order by PIC_ID)");
    }
    static int CachedMark(int pictureId)
    {
        CCacheReadLock lock;
        return g_pictureInfoCache.at(pictureId)->uploadMark;
    }
};

TEST_F(MarksFavouritesTest, AMarkKeepsTheOtherMark)
{
    // Picture 3 carries a download mark that only the stored column knows (the upload control wrote it); picture
    // 4 is not cached and was never marked.
    Catalog().Execute(u"update PICTURE_INFO set Bak1 = '2' where PIC_ID = 3");
    Catalog().Execute(u"update PICTURE_INFO set Bak1 = 'NULL' where PIC_ID = 4");
    CPictureCatalog::RemovePictureFromCaches(4);
    EXPECT_EQ(1, Catalog().SetDownloadMark({2}));
    // The marks add up as bits, 1 for upload and 2 for download. Picture 2 goes from 0 to 2 to 3,
    // picture 3 from the stored 2 to 3, and picture 4, whose text 'NULL' counts as no mark, to 1.
    EXPECT_EQ(1, Catalog().SetUploadMark({2, 3, 4}));
    EXPECT_EQ("0,3,3,1", Marks());
    EXPECT_EQ(3, CachedMark(2));
    EXPECT_EQ(3, CachedMark(3));
    EXPECT_EQ(1, Catalog().SetUploadMark({1}));
    EXPECT_EQ(1, Catalog().SetDownloadMark({1}));
    EXPECT_EQ("3,3,3,1", Marks());
    // One refresh for each picture and call, in call order, picture 4 included though it is not
    // cached.
    EXPECT_EQ((std::vector<std::string>{"RefreshCell(2,0,1)", "RefreshCell(2,0,1)", "RefreshCell(3,0,1)",
                  "RefreshCell(4,0,1)", "RefreshCell(1,0,1)", "RefreshCell(1,0,1)"}),
        windows.Calls());

    windows.Clear();
    EXPECT_EQ(1, Catalog().SetUploadMark({}));
    EXPECT_TRUE(windows.Calls().empty());
}

TEST_F(MarksFavouritesTest, FixedDrivesReplaceTheScanFoldersBelowThem)
{
    g_scanFolderRecords = {{u"/home/ann/photos/", 2}};
    std::vector<CString> roots{u"earlier"};
    CPictureCatalog::ListFixedDrives(roots);
    // The drives are appended behind what the vector already holds, so they begin at index 1.
    ASSERT_GE(roots.size(), 2u);
    EXPECT_EQ(CString(u"/"), roots[1]);
    for (size_t i = 1; i < roots.size(); ++i)
        EXPECT_EQ(u'/', roots[i][roots[i].GetLength() - 1]) << WideToUtf8(roots[i]);
    ASSERT_EQ(roots.size() - 1, g_scanFolderRecords.size()) << "the root takes the place of the folder below it";
    EXPECT_EQ(CString(u"/"), g_scanFolderRecords[0].path);
    EXPECT_EQ(0, g_scanFolderRecords[0].mode);
    // The list is global and would otherwise carry over into other tests.
    g_scanFolderRecords.clear();
}

TEST_F(MarksFavouritesTest, AFavouritePerFolder)
{
    const CString photos = PathJoin(Folder(), u"photos/2007/");
    const int first = Catalog().AddScRecord(photos);
    EXPECT_GT(first, 0);
    EXPECT_EQ(0, Catalog().AddScRecord(photos)) << "a folder has one favourite";
    const int folder = Int("select F_ID from FOLDER_INFO where F_KIND = 0 and F_NAME = ?", {photos});
    EXPECT_GT(folder, 0) << "the folder was catalogued for its favourite";
    // The title is the last part of the path, and a missing description is stored as the text
    // NULL.
    EXPECT_EQ(std::to_string(folder) + "|2007|" + WideToUtf8(CPictureCatalog::GetTodayText()) + "|NULL",
        Text("select DIR_ID || '|' || SC_TITLE || '|' || SC_CRATE_TIME || '|' || SC_DES from SC_INFO"));
    const int root = Catalog().AddScRecord(u"/");
    EXPECT_EQ("/", Text("select SC_TITLE from SC_INFO where SC_ID = ?", {root})) << "the root is called by its path";
    const int known = Catalog().AddScRecord(u"/p/");
    EXPECT_EQ(1, Int("select DIR_ID from SC_INFO where SC_ID = ?", {known})) << "an existing folder";
    {
        CCacheReadLock lock;
        EXPECT_EQ(3u, g_favouriteRecords.size());
        EXPECT_EQ(CString(u"2007"), g_favouriteById.at(first)->title);
    }

    EmptyCatalogCaches();
    EXPECT_EQ(1, Catalog().DeleteScRecord(root)) << "not cached: the row goes all the same";
    EXPECT_EQ(2, Int("select count(*) from SC_INFO"));
    Catalog().LoadScRecords();
    Catalog().LoadScRecords();
    CCacheReadLock lock;
    // Two rows loaded twice give four records, while the index by id keeps one entry for each
    // favourite.
    EXPECT_EQ(4u, g_favouriteRecords.size()) << "a load appends";
    EXPECT_EQ(2u, g_favouriteById.size());
    EXPECT_EQ(CString(u"NULL"), g_favouriteById.at(first)->description);
}

} // namespace
