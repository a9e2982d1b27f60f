/*
 * Writes small picture files, catalogues them and checks how their thumbnails and sizes reach the
 * database, the cache and the window. The work goes either through g_thumbnailUpdateQueue or
 * through a direct replacement by path; the last test covers file and path helpers. Import drops
 * the jobs that importing created, so pictures start at 0x0 and a real size shows that a thumbnail
 * was made. The stop flags and the minimum width are global and are set back to 0 after use.
 */
#include "CatalogFixture.h"
#include "CatalogText.h"
#include "FileSystem.h"
#include "StatusSettings.h"

#include <gtest/gtest.h>

namespace {

class ThumbnailTest : public CatalogFixture {
protected:
    // The minimum width is reset here, not in the test that sets it, so that it does not reach
    // later tests even if that test ends early.
    void TearDown() override
    {
        g_minPictureWidth = 0;
        CatalogFixture::TearDown();
    }

    // Catalogues picture files (written by the test) and forgets their thumbnail jobs.
    std::vector<int> Import(const std::vector<CString>& paths)
    {
        for (const CString& path : paths)
            g_scannedPictureQueue.Append(ScannedPicture(path));
        Catalog().EnableQueuedImport();
        EXPECT_EQ(1, Catalog().ImportScannedPictures());
        g_thumbnailJobQueue.RemoveAll();
        // Returns the ids of all pictures in the catalogue, not only the ones just passed in, so a
        // second call would repeat the earlier ones.
        std::vector<int> ids;
        for (const std::string& id : Rows("select PIC_ID from PICTURE_INFO order by PIC_ID"))
            ids.push_back(std::stoi(id));
        // Forgets the window calls made by the import; the tests compare the complete list of
        // calls.
        windows.Clear();
        return ids;
    }
    CString Picture(const char16_t* name, int width = 64, int height = 48)
    {
        CString path = PathJoin(Folder(), name);
        WritePicture(path, width, height);
        return path;
    }
    void AddFace(int pictureId)
    {
        Catalog().Execute(u"insert into PIC_PER_RELATION (PIC_ID, PIC_FACE_OFFSET, PIC_FACE_LENGTH, PIC_CHARA_OFFSET, "
                          u"PIC_CHARA_LENGTH) values (?, 0, 10, 0, 20)",
            {pictureId});
    }
    // Puts all sizes in one text, for example "64x48 0x0" when only the first of two pictures has
    // its thumbnail.
    std::string Sizes() { return Text("select group_concat(PIC_NWIDTH || 'x' || PIC_NHIGTH, ' ') from PICTURE_INFO"); }
};

TEST_F(ThumbnailTest, TheUpdateQueueIsTakenOneRecordAtATime)
{
    const std::vector<int> ids = Import({Picture(u"a.jpg", 64, 48), Picture(u"b.png", 32, 16)});
    g_thumbnailUpdateQueue.Append({ids[0], PathJoin(Folder(), u"a.jpg"), {}, 0});
    g_thumbnailUpdateQueue.Append({ids[1], PathJoin(Folder(), u"b.png"), {}, 0});
    // With 0 the call leaves the queue alone while more than one record waits, and with 1 it takes
    // the first record regardless. It returns 1 in both cases, so the tests look at the sizes to
    // see whether work was done.
    EXPECT_EQ(1, Catalog().UpdateThumbnailBlob(0));
    EXPECT_EQ("0x0 0x0", Sizes()) << "two queued records wait for the loader";
    EXPECT_EQ(1, Catalog().UpdateThumbnailBlob(1));
    EXPECT_EQ("64x48 0x0", Sizes()) << "forced: the first record";
    EXPECT_EQ(1, Catalog().UpdateThumbnailBlob(0));
    EXPECT_EQ("64x48 32x16", Sizes()) << "a single record is handled";
    EXPECT_EQ(0, g_thumbnailUpdateQueue.GetCount());
    EXPECT_EQ((std::vector<std::string>{"RefreshCell(1,0,0)", "RefreshCell(2,0,0)"}), windows.Calls());
    CCacheReadLock lock;
    EXPECT_EQ(32, g_pictureInfoCache.at(ids[1])->width);
    // The cached record has to follow the row, in its thumbnail offset as well as its size.
    EXPECT_EQ(Int("select PIC_OFFSET from PICTURE_INFO where PIC_ID = 2"), g_pictureInfoCache.at(ids[1])->thumbOffset);
}

TEST_F(ThumbnailTest, NoThumbnailWhileTheWorkIsOffOrAFolderIsWalked)
{
    // The second file is never written; a path is enough to catalogue it.
    const std::vector<int> ids = Import({Picture(u"a.jpg"), PathJoin(Folder(), u"gone.jpg")});
    g_thumbnailUpdateQueue.Append({ids[0], PathJoin(Folder(), u"a.jpg"), {}, 0});
    // Either flag alone holds back even a forced call, and the record stays queued for later.
    for (std::atomic<int>* flag : {&g_thumbnailStop, &g_scanNowRunning}) {
        *flag = 1;
        EXPECT_EQ(1, Catalog().UpdateThumbnailBlob(1));
        *flag = 0;
    }
    EXPECT_EQ(1, g_thumbnailUpdateQueue.GetCount());
    // Leaves the missing file as the only record, so the unforced call below handles it instead of
    // waiting.
    g_thumbnailUpdateQueue.RemoveAll();
    g_thumbnailUpdateQueue.Append({ids[1], PathJoin(Folder(), u"gone.jpg"), {}, 0});
    EXPECT_EQ(1, Catalog().UpdateThumbnailBlob(0));
    EXPECT_EQ(0, g_thumbnailUpdateQueue.GetCount()) << "a record without a readable file is dropped";
    EXPECT_EQ("0x0 0x0", Sizes());
}

TEST_F(ThumbnailTest, ARewrittenPictureLosesEveryFace)
{
    const CString edited = Picture(u"edited.jpg", 64, 48);
    const std::vector<int> ids = Import({edited, Picture(u"small.jpg", 8, 8)});
    AddFace(ids[0]);
    // A value other than 0, so that the reset to 0 by the replacement can be seen.
    Catalog().Execute(u"update PICTURE_INFO set PIC_SEAR_FAC = 2");
    // Swapping the sides makes the new size, 48x64, distinct from the old one.
    WritePicture(edited, 48, 64);

    EXPECT_EQ(1, Catalog().ReplacePictureThumbnail(edited, 1));
    EXPECT_EQ(0, Int("select count(*) from PIC_PER_RELATION")) << "faces from the web service go too";
    EXPECT_EQ("48|64|0|" + WideToUtf8(CPictureCatalog::GetFileModifyTimeText(edited)),
        Text("select PIC_NWIDTH || '|' || PIC_NHIGTH || '|' || PIC_SEAR_FAC || '|' || PIC_MODY_TIME from PICTURE_INFO "
             "where PIC_ID = 1"));
    EXPECT_EQ(std::vector<std::string>{"RefreshCell(1,0,1)"}, windows.Calls());

    // The small picture is 8 wide, below this limit. With 1 as the last argument the limit applies
    // and the width stays 0; with 0 it is ignored and the width becomes 8. Both calls return 1,
    // which therefore means that the path is catalogued, not that a thumbnail was made.
    g_minPictureWidth = 20;
    EXPECT_EQ(1, Catalog().ReplacePictureThumbnail(PathJoin(Folder(), u"small.jpg"), 1))
        << "catalogued, though too small for a thumbnail";
    EXPECT_EQ("0", Text("select PIC_NWIDTH from PICTURE_INFO where PIC_ID = 2"));
    EXPECT_EQ(1, Catalog().ReplacePictureThumbnail(PathJoin(Folder(), u"small.jpg"), 0)) << "rotations ignore it";
    EXPECT_EQ("8", Text("select PIC_NWIDTH from PICTURE_INFO where PIC_ID = 2"));
    EXPECT_EQ(0, Catalog().ReplacePictureThumbnail(PathJoin(Folder(), u"other.jpg"), 1));
    EXPECT_EQ(0, Catalog().UpdatePictureThumbnail(PathJoin(Folder(), u"other.jpg"), u"2008-1-1 0:0:0"));
}

// Uses no fixture, because these helpers are static and need no open catalogue.
TEST(CatalogFileUtilities, TimesLengthsAndSemicolons)
{
    mlt::test::CTempFolder folder;
    const CString file = folder.File(u"a.bin");
    mlt::test::WriteFileBytes(file, "12345");
    EXPECT_EQ(5, CPictureCatalog::GetFileLength(file));
    // A missing file and a folder both give 0, so the result cannot tell them from an empty file.
    EXPECT_EQ(0, CPictureCatalog::GetFileLength(folder.File(u"missing")));
    EXPECT_EQ(0, CPictureCatalog::GetFileLength(folder.Path()));
    EXPECT_TRUE(CPictureCatalog::GetFileModifyTimeText(folder.File(u"missing")).IsEmpty());
    // The parts are not padded with zeros, so such texts can be tested for equality but do not
    // sort by time.
    EXPECT_EQ(CString(u"2007-3-4 5:6:7"), CPictureCatalog::FormatModifyTimeText(CTime(2007, 3, 4, 5, 6, 7)));
    EXPECT_FALSE(CPictureCatalog::GetFileModifyTimeText(folder.Path()).IsEmpty()) << "folders have times too";

    // Semicolons at either end disappear and runs between words shrink to one; a text of nothing
    // but semicolons becomes empty.
    const std::pair<const char16_t*, const char16_t*> texts[] = {
        {u";a;;b;;;c;", u"a;b;c"},
        {u";;;", u""},
        {u"", u""},
        {u"a", u"a"},
    };
    for (const auto& [text, expected] : texts) {
        CString collapsed = text;
        CollapseSemicolons(collapsed);
        EXPECT_EQ(CString(expected), collapsed) << WideToUtf8(text);
    }
    EXPECT_EQ(CString(u"/a"), CPictureCatalog::FolderOfPath(u"/a/b"));
    // A file directly under the root keeps the slash as its folder, while a name without any slash
    // has no folder at all.
    EXPECT_EQ(CString(u"/"), CPictureCatalog::FolderOfPath(u"/b"));
    EXPECT_EQ(CString(), CPictureCatalog::FolderOfPath(u"b.jpg"));
}

} // namespace
