// Pictures whose names are not valid UTF-8, in the main window: their cells show their thumbnails and readable
// names, the viewer shows them, and they are turned, renamed in place and deleted under the bytes of their names.

#include "CommandsFrameFixture.h"

#include "CatalogLookups.h"
#include "Edit.h"
#include "FileSystem.h"
#include "ProgramCommandIds.h"

#include <filesystem>
#include <set>

namespace {

class MainFrameUndecodableNames : public CommandsFrameFixture {
protected:
    void SetUp() override
    {
        CommandsFrameFixture::SetUp();
        ::setenv("XDG_DATA_HOME", WideToUtf8(m_pictures.File(u"data")).c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("XDG_DATA_HOME");
        CommandsFrameFixture::TearDown();
    }

    // The names as the file system holds them, read without the program's conversions.
    static std::set<std::string> BytesOfNamesIn(const CString& folder)
    {
        std::set<std::string> names;
        if (std::filesystem::is_directory(WideToUtf8(folder)))
            for (const auto& entry : std::filesystem::directory_iterator(WideToUtf8(folder)))
                names.insert(entry.path().filename().string());
        return names;
    }
    std::set<std::string> CataloguedBytes(const CString& folder)
    {
        std::set<std::string> names;
        for (const auto& [pictureId, name] : CataloguedNames(folder))
            names.insert(name);
        return names;
    }
    bool ThumbnailsMade()
    {
        return g_mainCatalog->QueryInt("select count(*) from PICTURE_INFO where PIC_LENGTH > 0") == 2;
    }
};

TEST_F(MainFrameUndecodableNames, AreShownTurnedRenamedAndDeletedUnderTheirOwnBytes)
{
    // Latin-1 names, the same but for a byte no UTF-8 decoder takes.
    const CString folder = MakeFolder(u"archive", {u"\xDCFF\xDCFE.jpg", u"\xDCFF\xDCFD.jpg"});
    ASSERT_EQ((std::set<std::string>{"\xFF\xFE.jpg", "\xFF\xFD.jpg"}), BytesOfNamesIn(folder));
    CCommandsTestFrame& frame = Open();
    ASSERT_TRUE(ShowFolder(folder));
    ASSERT_TRUE(
        mlt::test::PumpUntil([&] { return CataloguedNames(folder).size() == 2 && ThumbnailsMade(); }, kPatience));
    EXPECT_EQ((std::set<std::string>{"\xFF\xFE.jpg", "\xFF\xFD.jpg"}), CataloguedBytes(folder));
    LogMessageBoxes();

    // The cells carry the names whole; the desktop draws each byte it cannot read as U+FFFD.
    frame.Invalidate(FALSE);
    frame.UpdateWindow();
    std::set<CString> captions;
    for (const TestControlItem& item : frame.GetTestControlItems(false))
        captions.insert(item.text);
    EXPECT_EQ((std::set<CString>{u"\xDCFF\xDCFE.jpg", u"\xDCFF\xDCFD.jpg"}), captions);
    mlt::test::SaveScreenshot(frame.GetSafeHwnd(), "main_window_undecodable_names");

    // The viewer shows the first, and a quarter turn turns its file.
    g_thumbnailPanel.SelectIndex(0);
    const CString path = g_thumbnailPanel.GetCurrentPath();
    const CString other
        = PathJoin(folder, PathFileName(path) == u"\xDCFF\xDCFD.jpg" ? u"\xDCFF\xDCFE.jpg" : u"\xDCFF\xDCFD.jpg");
    Command(command_ids::kShowSinglePictureCommand);
    ASSERT_TRUE(frame.m_pictureEntity.IsValid());
    const std::string before = mlt::test::ReadFileBytes(path);
    frame.SendMessage(WM_ROTATE_RIGHT, 0, 0);
    EXPECT_NE(before, mlt::test::ReadFileBytes(path));
    EXPECT_TRUE(frame.m_pictureEntity.IsValid()) << "shown again from the turned file";
    Command(command_ids::kShowThumbnailsCommand);

    // Renamed in place: the edit offers the name whole, and what the user leaves of it keeps its bytes.
    constexpr int kToolkitReturn = 0x01000004;
    ASSERT_TRUE(mlt::test::ActivateWindow(frame.GetSafeHwnd()));
    g_thumbnailPanel.SelectIndex(0);
    frame.Invalidate(FALSE);
    frame.UpdateWindow();
    Command(command_ids::kRenameCommand);
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return CWnd::GetFocus() == &frame.m_renameEdit; }));
    CString name;
    frame.m_renameEdit.GetWindowText(name);
    ASSERT_EQ(PathFileName(path), name);
    const CString renamedName = name.Left(name.GetLength() - 4) + u" (edited).jpg";
    frame.m_renameEdit.SetWindowText(renamedName);
    mlt::test::SendToolkitKey(frame.m_renameEdit.GetSafeHwnd(), kToolkitReturn);
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return !frame.m_renameEdit.IsWindowVisible(); }));
    EXPECT_TRUE(PathExists(PathJoin(folder, renamedName)));
    EXPECT_EQ(PathJoin(folder, renamedName), GetPicturePath(g_thumbnailPanel.GetCurrentPictureId()));

    // Deleted: into the trash under its own name, and out of the catalogue.
    g_selectedItems.clear();
    g_thumbnailPanel.SelectIndex(1);
    ASSERT_EQ(other, g_thumbnailPanel.GetCurrentPath());
    Command(command_ids::kDeleteFromDiskCommand);
    EXPECT_FALSE(PathExists(other));
    EXPECT_EQ(
        std::set<std::string>{WideToUtf8(PathFileName(other))}, BytesOfNamesIn(m_pictures.File(u"data/Trash/files")));
    EXPECT_EQ(std::set<std::string>{WideToUtf8(renamedName)}, CataloguedBytes(folder));
    EXPECT_EQ(std::vector<std::string>(), LoggedMessages());
}

} // namespace
