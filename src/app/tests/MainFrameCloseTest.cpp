// Closing the main window: the offer to reclaim the blob files' freed space, the frame's workers ended while the
// window still answers them, and nothing the user did or the catalogue wrote lost.

#include "CommandsFrameFixture.h"

#include "BlobFiles.h"
#include "MessageDlg.h"
#include "PictureScanner.h"

#include <cstdint>
#include <set>

namespace {

class MainFrameClose : public CommandsFrameFixture {
public:
    // A thumbnail file of 1000 bytes whose stored thumbnails take the rest of it: the freed space is the share.
    void FreeSpace(int percent)
    {
        // Each percent is 10 of the 1000 bytes: 80 leaves 200 in use, stored from offset 800. With
        // the free part in front, compacting has to move the thumbnail and not merely cut the
        // file.
        const int used = 1000 - percent * 10;
        mlt::test::WriteFileBytes(BlobFilePath(BlobKind::Thumbnail), std::string(1000, 'x'));
        g_mainCatalog->Execute(
            u"insert into PICTURE_INFO (PIC_FILENAME, PIC_OFFSET, PIC_LENGTH) values ('p.jpg', ?, ?)",
            {1000 - used, used});
    }
    static std::int64_t ThumbnailFileLength() { return GetFileSize(BlobFilePath(BlobKind::Thumbnail)); }
};

// Closes twice over the same file. The logged box returns without a choice and the file keeps its
// 1000 bytes; with logging off a real box is shown, and OK shrinks the file to 200.
TEST_F(MainFrameClose, MostlyFreedBlobFilesAreOfferedBackAndCompactedOnlyWhenTheUserAgrees)
{
    LogMessageBoxes();
    FreeSpace(80);
    Open();
    ASSERT_TRUE(Close());
    EXPECT_EQ(
        (std::vector<std::string>{"Mirelto图片管理专家可再利用空间已经超过80%,是否回收重复利用?"}), LoggedMessages())
        << "a box answered without a choice closes at once";
    EXPECT_EQ(1000, ThumbnailFileLength());

    ::unsetenv("MLT_MESSAGE_BOX_LOG");
    Open();
    {
        // Armed before Close, which does not return until the box has been answered.
        const mlt::test::CDialogAnswer yes = mlt::test::ClickOnce(IDOK);
        ASSERT_TRUE(Close());
        EXPECT_NE(nullptr, yes.Dialog());
    }
    EXPECT_EQ(200, ThumbnailFileLength()) << "the stored thumbnail moved to the start";
    EXPECT_EQ(0, g_mainCatalog->QueryInt("select PIC_OFFSET from PICTURE_INFO"));
}

// 700 free bytes of 1000 bring no offer while 800 do, so this test and the one above hold the
// limit between them.
TEST_F(MainFrameClose, LittleFreedSpaceIsNotOffered)
{
    LogMessageBoxes();
    FreeSpace(70);
    Open();
    ASSERT_TRUE(Close());
    EXPECT_TRUE(LoggedMessages().empty());
    EXPECT_EQ(1000, ThumbnailFileLength());
}

TEST_F(MainFrameClose, AFolderBeingCataloguedStopsBetweenBatchesAndTheRestComesNextTime)
{
    // Batches of 10 split the 300 pictures into 30 steps, which gives the close a chance to fall
    // between two of them.
    constexpr int kPictures = 300;
    std::vector<std::u16string> names;
    for (int i = 0; i < kPictures; ++i) {
        CString name;
        name.Format(u"p%04d.jpg", i);
        names.emplace_back(name.GetString());
    }
    std::vector<const char16_t*> namePointers;
    // The pointers are taken once names is complete, since a growing vector may move its strings.
    for (const std::u16string& name : names)
        namePointers.push_back(name.c_str());
    const CString folder = MakeFolder(u"many", namePointers);
    g_pictureScanner.SetImportBatchSizes(10, 10);
    LogMessageBoxes();

    CCommandsTestFrame& frame = Open();
    CWnd* box = frame.GetDlgItem(729);
    ASSERT_NE(nullptr, box);
    // Entered as a user would, so that the test carries on while the folder is still being
    // catalogued; the wait below ends with the first cells.
    box->SetWindowText(folder);
    frame.SendMessage(WM_COMBO_ENTER, 0, 0);
    ASSERT_TRUE(mlt::test::PumpUntil([] { return g_thumbnailPanel.GetViewCellCount() > 0; }, kPatience));
    // Sharing ownership keeps the thread object alive after the window is gone, so it can still be
    // asked.
    const std::shared_ptr<CWorkerThread> reload = frame.m_viewReloadThread;
    ASSERT_TRUE(Close());
    EXPECT_FALSE(reload->IsRunning()) << "the reload ended before the window went";
    const size_t catalogued = CataloguedNames(folder).size();
    EXPECT_GT(catalogued, 0u);

    Open();
    ASSERT_TRUE(ShowFolder(folder));
    const auto all = CataloguedNames(folder);
    EXPECT_EQ(static_cast<size_t>(kPictures), all.size()) << catalogued << " were catalogued before the close";
    std::set<std::string> distinct;
    for (const auto& [id, name] : all)
        distinct.insert(name);
    EXPECT_EQ(all.size(), distinct.size()) << "each picture once";
    // The scanner is global, so the normal sizes are put back for later tests.
    g_pictureScanner.SetImportBatchSizes(CPictureScanner::kFirstImportBatch, CPictureScanner::kImportBatch);
}

// The new name is typed but not confirmed with Enter; closing the window has to commit it to disk
// and catalogue alike.
TEST_F(MainFrameClose, ANameBeingTypedOverACaptionIsKept)
{
    LogMessageBoxes();
    const CString folder = MakeFolder(u"pier", {u"pier.jpg"});
    CCommandsTestFrame& frame = Open();
    ASSERT_TRUE(ShowFolder(folder));
    g_thumbnailPanel.SelectIndex(0);
    frame.UpdateWindow();
    Command(41902);
    ASSERT_TRUE(frame.m_renameEdit.IsWindowVisible());
    frame.m_renameEdit.SetWindowText(u"pier at dusk.jpg");
    ASSERT_TRUE(Close());
    EXPECT_TRUE(PathExists(folder + u"/pier at dusk.jpg"));
    EXPECT_EQ("pier at dusk.jpg", CataloguedNames(folder).front().second);
}

} // namespace
