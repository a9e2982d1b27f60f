// The in-place rename over a folder of catalogued pictures: the file and its catalogue row take the new name
// together, every refusal leaves both as they were and keeps the edit open, and the edit takes the keys and
// presses meant for it.

#include "ActiveDialogDriver.h"
#include "CommandsFrameFixture.h"
#include "FileSystem.h"
#include "ProgramCommandIds.h"

#include "CatalogLookups.h"
#include "CatalogPaths.h"
#include "Edit.h"
#include "MainWindowLinks.h"
#include "VirtualKeys.h"

#include <functional>

#include <sys/stat.h>

namespace {

// A frame opened over a folder of three pictures is driven through the rename command, the
// thumbnail panel and the rename edit, after which disk, catalogue and panel are compared. Tests
// on this fixture mostly commit by sending the edit's focus-loss notification and read message
// boxes from a log. The first derived fixture gives the edit real keyboard focus, and the second
// also lets the boxes come up and answers them. Selection, panel and catalogue links are globals,
// so each test starts from a freshly shown folder and the link to the frame is removed first on
// the way down.
class MainFrameRename : public CommandsFrameFixture {
public:
    void SetUp() override
    {
        CommandsFrameFixture::SetUp();
        LogMessageBoxes();
        // The tests count on the cells standing in this order: index 0 is beach.jpg, 1 is
        // dunes.jpg and 2 is harbour.jpg.
        m_folder = MakeFolder(u"holiday", {u"beach.jpg", u"dunes.jpg", u"harbour.jpg"});
        Open();
        // The catalogue tells of a picture it could not rename through the links, as in the program.
        MainWindowLinks().Install(m_frame);
        ASSERT_TRUE(ShowFolder(m_folder));
        // Three rows must exist before a test starts, as the tests compare the catalogue after a
        // rename with what it held before.
        ASSERT_EQ(3u, CataloguedNames(m_folder).size());
    }
    void TearDown() override
    {
        // The link is global and outlives the test, so it lets go of this frame before the base
        // fixture tears down.
        MainWindowLinks().Install(nullptr);
        CommandsFrameFixture::TearDown();
    }

    // The picture at the index is the one selected, and painted, so its caption has its place.
    void SelectPicture(int index)
    {
        g_thumbnailPanel.SelectIndex(index);
        // Invalidate only marks the window, and UpdateWindow then paints it at once, so no message
        // loop has to run before the caption's rectangle can be asked for.
        m_frame->Invalidate();
        m_frame->UpdateWindow();
    }

    CString EditText() const
    {
        CString text;
        m_frame->m_renameEdit.GetWindowText(text);
        return text;
    }
    // IsWindowVisible also needs the parent windows to be visible, so true here means the edit is
    // shown within a shown frame.
    bool EditShows() const { return m_frame->m_renameEdit.IsWindowVisible() != FALSE; }

    // The edit's text replaced by the name, and the focus taken from it as a click elsewhere would.
    void Commit(const CString& name)
    {
        m_frame->m_renameEdit.SetWindowText(name);
        // This is the notification an edit sends its parent: control id 1 in the low word, the
        // code in the high word, the edit's handle in lParam. The real focus does not move.
        // SendMessage returns after the frame has handled it, so callers can check the outcome
        // without pumping messages.
        m_frame->SendMessage(
            WM_COMMAND, MAKEWPARAM(1, EN_KILLFOCUS), reinterpret_cast<LPARAM>(m_frame->m_renameEdit.GetSafeHwnd()));
    }

    CString PathOf(const char16_t* name) const { return m_folder + u"/" + name; }

    CString m_folder;
};

TEST_F(MainFrameRename, TheFileAndItsCatalogueRowTakeTheNewNameTogether)
{
    SelectPicture(0);
    // The id is read before the rename, since it is what must stay the same while the name
    // changes.
    const int pictureId = g_thumbnailPanel.GetCurrentPictureId();
    Command(command_ids::kRenameCommand);
    ASSERT_TRUE(EditShows());
    EXPECT_EQ(CString(u"beach.jpg"), EditText());
    // GetSel packs the start in the low word and the end in the high word; "beach.jpg" has 9
    // characters, so the full selection is 0 to 9.
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(0, 9)), m_frame->m_renameEdit.GetSel()) << "the whole name is selected";
    CRect edit;
    m_frame->m_renameEdit.GetWindowRect(&edit);
    // GetWindowRect answers in screen coordinates, so the rectangle is brought into the frame's
    // client area before it is held against the grid.
    m_frame->ScreenToClient(&edit);
    CRect grid;
    m_frame->GetThumbnailRect(&grid);
    EXPECT_TRUE(grid.PtInRect(edit.CenterPoint())) << "over the cell's caption, in the grid";
    mlt::test::SaveScreenshot(m_frame->GetSafeHwnd(), "main_window_rename_edit");

    Commit(u"sunset on the beach.jpg");
    EXPECT_FALSE(EditShows());
    EXPECT_FALSE(PathExists(PathOf(u"beach.jpg")));
    EXPECT_TRUE(PathExists(PathOf(u"sunset on the beach.jpg")));
    const auto names = CataloguedNames(m_folder);
    // The renamed row is still expected first, although "sunset" sorts after "dunes" and
    // "harbour": the rename must not move the row in this list.
    EXPECT_EQ((std::pair<int, std::string>{pictureId, "sunset on the beach.jpg"}), names.front())
        << "the same picture, under its new name";
    EXPECT_EQ(PathOf(u"sunset on the beach.jpg"), GetPicturePath(pictureId));
    EXPECT_EQ(PathOf(u"sunset on the beach.jpg"), g_thumbnailPanel.GetPicturePath(pictureId)) << "the cell follows";
    m_frame->UpdateWindow();
    CRect caption;
    CString shown;
    // The frame was repainted just before, so the caption asked for here is the one drawn with the
    // new name. Its text carries a leading slash, which the edit's text does not.
    ASSERT_TRUE(g_thumbnailPanel.GetRenameRect(&caption, &shown));
    EXPECT_EQ(CString(u"/sunset on the beach.jpg"), shown) << "the cell shows the new name";
    EXPECT_FALSE(m_frame->IsRenameEdit(&m_frame->m_renameEdit));
}

TEST_F(MainFrameRename, ARefusedNameLeavesFileAndCatalogueAsTheyWereAndKeepsTheEditOpen)
{
    LogMessageBoxes();
    struct Case {
        const char* what;
        CString name;
        // Only the start is compared, so further text may follow it in the box.
        std::string message; // the start of the text the user is shown
        // Optional steps around the commit; nullptr leaves the function empty, and an empty one is
        // skipped in the loop.
        std::function<void()> before;
        std::function<void()> after;
    };
    const CString taken = PathOf(u"dunes.jpg");
    // The contents are kept as well as the name, to show that a refused rename onto dunes.jpg did
    // not overwrite it.
    const std::string takenBytes = mlt::test::ReadFileBytes(taken);
    // The long name has 256 characters, one above the 255 that common Linux file systems allow. In
    // the last case mode 0555 takes write permission from the folder, not the file, because a
    // rename changes the folder's entries; 0755 gives it back.
    const Case cases[] = {
        {"a name another file has", u"dunes.jpg", "新文件名存在!", nullptr, nullptr},
        {"a name with a separator", u"../beach.jpg", "文件名无效", nullptr, nullptr},
        {"an empty name", u"", "文件名无效", nullptr, nullptr},
        {"a name too long for the file system", CString(std::u16string(256, u'x').c_str()), "文件名无效", nullptr,
            nullptr},
        {"a folder that cannot be written", u"renamed.jpg",
            "无法重命名" + WideToUtf8(PathOf(u"beach.jpg")) + "\n原因：没有权限。",
            [&] { ::chmod(WideToUtf8(m_folder).c_str(), 0555); }, [&] { ::chmod(WideToUtf8(m_folder).c_str(), 0755); }},
    };
    SelectPicture(0);
    const auto catalogued = CataloguedNames(m_folder);
    const std::string bytes = mlt::test::ReadFileBytes(PathOf(u"beach.jpg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so the single message expected below belongs to this one.
        ForgetMessages();
        // From the second case on, the edit is still open from the refusal before, so this also
        // covers the command arriving while it is open.
        Command(command_ids::kRenameCommand);
        ASSERT_TRUE(EditShows());
        if (c.before)
            c.before();
        {
            const mlt::test::CPermissionsEnforcedScope enforced;
            Commit(c.name);
        }
        // Runs before the assertions: a failing ASSERT returns from the test and would leave the
        // folder without write permission.
        if (c.after)
            c.after();
        ASSERT_EQ(1u, LoggedMessages().size()) << ::testing::PrintToString(LoggedMessages());
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the message begins with the expected text.
        EXPECT_EQ(0u, LoggedMessages().front().rfind(c.message, 0)) << LoggedMessages().front();
        EXPECT_EQ(bytes, mlt::test::ReadFileBytes(PathOf(u"beach.jpg")));
        EXPECT_FALSE(PathExists(PathOf(u"renamed.jpg")));
        EXPECT_EQ(takenBytes, mlt::test::ReadFileBytes(taken));
        EXPECT_EQ(catalogued, CataloguedNames(m_folder));
        EXPECT_TRUE(EditShows()) << "the user corrects the name";
        // The refused name is gone from the edit and the picture's current name is back in it.
        EXPECT_EQ(CString(u"beach.jpg"), EditText());
        EXPECT_TRUE(m_frame->IsRenameEdit(&m_frame->m_renameEdit));
    }
}

TEST_F(MainFrameRename, AFileThatVanishedIsToldAndTheCatalogueKeepsItsRow)
{
    LogMessageBoxes();
    SelectPicture(1);
    const auto catalogued = CataloguedNames(m_folder);
    Command(command_ids::kRenameCommand);
    // The file is deleted after the edit has opened, so it is the commit that has to notice the
    // loss.
    ASSERT_TRUE(DeleteFile(PathOf(u"dunes.jpg")));
    Commit(u"dunes at noon.jpg");
    ASSERT_EQ(1u, LoggedMessages().size());
    EXPECT_EQ("硬盘文件" + WideToUtf8(PathOf(u"dunes.jpg")) + "已经不存在", LoggedMessages().front());
    EXPECT_FALSE(PathExists(PathOf(u"dunes at noon.jpg")));
    EXPECT_EQ(catalogued, CataloguedNames(m_folder));
}

TEST_F(MainFrameRename, TheSameNameClosesTheEditAndANameDifferingInCaseRenames)
{
    LogMessageBoxes();
    SelectPicture(2);
    const int pictureId = g_thumbnailPanel.GetCurrentPictureId();
    Command(command_ids::kRenameCommand);
    // A file of this name exists, but it is the picture itself, so the unchanged name must not be
    // refused as taken.
    Commit(u"harbour.jpg");
    EXPECT_FALSE(EditShows());
    EXPECT_TRUE(LoggedMessages().empty());
    EXPECT_TRUE(PathExists(PathOf(u"harbour.jpg")));

    Command(command_ids::kRenameCommand);
    // Only the first letter's case differs; a comparison ignoring case would take this for the
    // unchanged name and close the edit without renaming.
    Commit(u"Harbour.jpg");
    EXPECT_FALSE(EditShows());
    EXPECT_TRUE(PathExists(PathOf(u"Harbour.jpg")));
    EXPECT_EQ(PathOf(u"Harbour.jpg"), GetPicturePath(pictureId));
}

TEST_F(MainFrameRename, SeveralOrNoSelectedItemsGoToTheBatchRename)
{
    g_selectedItems.clear();
    Command(command_ids::kRenameCommand);
    g_thumbnailPanel.SelectAll();
    {
        // The cancel is arranged before the command, because a modal dialog would keep Command
        // from returning until it was answered.
        const mlt::test::CDialogAnswer cancel(WM_COMMAND, IDCANCEL);
        Command(command_ids::kRenameCommand);
        EXPECT_NE(nullptr, cancel.Dialog()) << "the batch rename's dialog came up";
    }
    // The first rename command, with nothing selected, adds only itself. The second, with
    // everything selected, is followed by the batch command, which makes three entries.
    EXPECT_EQ(
        (std::vector<UINT>{command_ids::kRenameCommand, command_ids::kRenameCommand, command_ids::kBatchRenameCommand}),
        m_frame->commands)
        << "the batch rename is refused while nothing is selected";
    EXPECT_FALSE(EditShows());
}

TEST_F(MainFrameRename, AFolderCellIsRenamedOnDisk)
{
    std::filesystem::create_directories(ToFsPath(PathOf(u"evenings")));
    Command(42413); // the shown folder again, with its new sub-folder
    // The cells are counted only after the reload has ended, or the new sub-folder might not be
    // among them yet.
    ASSERT_TRUE(ReloadEnds());
    int folderCell = -1;
    // The folder's place among the cells is not assumed: each cell is selected in turn and asked
    // its kind, until the first folder is found. With none found, folderCell stays -1 and the
    // assertion below stops the test.
    for (int index = 0; index < g_thumbnailPanel.GetViewCellCount() && folderCell < 0; ++index) {
        g_thumbnailPanel.SelectIndex(index);
        if (g_thumbnailPanel.GetCurrentKind() == CThumbnailCell::kFolderKind)
            folderCell = index;
    }
    ASSERT_GE(folderCell, 0);
    SelectPicture(folderCell);
    Command(command_ids::kRenameCommand);
    EXPECT_EQ(CString(u"evenings"), EditText());
    Commit(u"nights");
    EXPECT_EQ(std::vector<std::string>(), LoggedMessages());
    EXPECT_FALSE(EditShows());
    EXPECT_TRUE(IsFolder(PathOf(u"nights")));
    EXPECT_FALSE(PathExists(PathOf(u"evenings")));
    // A folder's path may end in a separator, so it is removed before the comparison.
    EXPECT_EQ(PathOf(u"nights"), PathWithoutTrailingSeparator(g_thumbnailPanel.GetCurrentPath()));
}

// A press on the caption of the selected cell opens the edit once no second press has made it a double click:
// the press itself returns at once, and a double click opens the picture with no edit in its way.
TEST_F(MainFrameRename, APressOnTheSelectedCaptionOpensTheEditUnlessADoubleClickFollows)
{
    SelectPicture(0);
    CRect caption;
    CString text;
    ASSERT_TRUE(g_thumbnailPanel.GetRenameRect(&caption, &text));
    CRect grid;
    m_frame->GetThumbnailRect(&grid);
    // The caption's rectangle is relative to the grid, while the mouse is sent in the frame's
    // client coordinates, so the grid's corner is added.
    caption.OffsetRect(grid.TopLeft());
    const CPoint onCaption = caption.CenterPoint();
    const HWND window = m_frame->GetSafeHwnd();

    mlt::test::SendMouse(window, mlt::test::Mouse::LeftDown, onCaption);
    mlt::test::SendMouse(window, mlt::test::Mouse::LeftUp, onCaption);
    // Checked before any messages are pumped, so an edit opened by the press itself would be
    // caught.
    EXPECT_FALSE(EditShows()) << "the press did not wait for the double-click time";
    EXPECT_TRUE(mlt::test::PumpUntil([&] { return EditShows(); }, kPatience));
    EXPECT_EQ(CString(u"beach.jpg"), EditText());
    // The unchanged name closes the edit without renaming, so the second half starts with the same
    // picture and the same caption position.
    Commit(u"beach.jpg");
    ASSERT_FALSE(EditShows());

    SelectPicture(0);
    // The order in which Windows reports a double click: down, up, double click in place of the
    // second down, up.
    mlt::test::SendMouse(window, mlt::test::Mouse::LeftDown, onCaption);
    mlt::test::SendMouse(window, mlt::test::Mouse::LeftUp, onCaption);
    mlt::test::SendMouse(window, mlt::test::Mouse::LeftDoubleClick, onCaption);
    mlt::test::SendMouse(window, mlt::test::Mouse::LeftUp, onCaption);
    EXPECT_EQ(kSinglePictureView, m_frame->GetViewMode());
    // Twice the double-click time is long enough for an opening left pending by the first press to
    // show itself.
    mlt::test::PumpFor(static_cast<int>(GetDoubleClickTime()) * 2);
    EXPECT_FALSE(EditShows());
}

// The edit is in charge of the keys typed into it and of the name until something else is pressed.
class MainFrameRenameInput : public MainFrameRename {
public:
    void SetUp() override
    {
        MainFrameRename::SetUp();
        ASSERT_TRUE(mlt::test::ActivateWindow(m_frame->GetSafeHwnd()));
        SelectPicture(0);
        Command(command_ids::kRenameCommand);
        // The focus may arrive only once messages are handled, and the tests on this fixture need
        // the edit to hold it before they send a press or a key.
        ASSERT_TRUE(mlt::test::PumpUntil([&] { return CWnd::GetFocus() == &m_frame->m_renameEdit; }));
    }
};

TEST_F(MainFrameRenameInput, ThePressThatTakesTheFocusCommitsBeforeItIsHandled)
{
    m_frame->m_renameEdit.SetWindowText(u"first light.jpg");
    CRect grid;
    m_frame->GetThumbnailRect(&grid);
    // Five pixels in from the bottom right corner, where the three pictures leave no cell to be
    // hit.
    const CPoint emptySpace(grid.right - 5, grid.bottom - 5);
    mlt::test::SendMouse(m_frame->GetSafeHwnd(), mlt::test::Mouse::LeftDown, emptySpace);
    mlt::test::SendMouse(m_frame->GetSafeHwnd(), mlt::test::Mouse::LeftUp, emptySpace);
    EXPECT_TRUE(mlt::test::PumpUntil([&] { return !EditShows(); }));
    EXPECT_TRUE(PathExists(PathOf(u"first light.jpg")));
}

TEST_F(MainFrameRenameInput, APressInTheEditOnlyPlacesItsCaret)
{
    mlt::test::SendMouseToHostedWidget(m_frame->m_renameEdit.GetSafeHwnd(), mlt::test::Mouse::LeftDown, {3, 3});
    mlt::test::SendMouseToHostedWidget(m_frame->m_renameEdit.GetSafeHwnd(), mlt::test::Mouse::LeftUp, {3, 3});
    // A focus loss that was wrongly set off gets time to arrive, so the checks below do not pass
    // merely by being early.
    mlt::test::PumpFor(50);
    EXPECT_TRUE(EditShows());
    EXPECT_EQ(&m_frame->m_renameEdit, CWnd::GetFocus());
}

TEST_F(MainFrameRenameInput, KeysReachTheEditBeforeTheAcceleratorsAndEnterCommits)
{
    constexpr int kToolkitControl = 0x04000000;
    constexpr int kToolkitF5 = 0x01000034;
    constexpr int kToolkitReturn = 0x01000004;
    const HWND edit = m_frame->m_renameEdit.GetSafeHwnd();
    // Remembered before the keys are sent, as a reload would show up as a different thread here.
    const auto reload = m_frame->m_viewReloadThread;
    // Ctrl+2 shows the single picture and F5 reloads the folder, elsewhere.
    mlt::test::SendToolkitKey(edit, '2', kToolkitControl);
    mlt::test::SendToolkitKey(edit, kToolkitF5);
    EXPECT_EQ(kThumbnailView, m_frame->GetViewMode());
    EXPECT_EQ(reload, m_frame->m_viewReloadThread) << "no reload started";
    // The old name is still fully selected, so typing replaces it. The exact match below also
    // shows that Ctrl+2 left no "2" behind.
    mlt::test::TypeText(edit, u"morning.jpg");
    EXPECT_EQ(CString(u"morning.jpg"), EditText());
    mlt::test::SendToolkitKey(edit, kToolkitReturn);
    EXPECT_TRUE(mlt::test::PumpUntil([&] { return !EditShows(); }));
    EXPECT_TRUE(PathExists(PathOf(u"morning.jpg")));
}

// The boxes the rename shows are real here, and the user answers them with a button.
class MainFrameRenameBoxes : public MainFrameRenameInput {
public:
    static constexpr int kToolkitReturn = 0x01000004;
    static constexpr int kBoxTextId = 1217;

    void SetUp() override
    {
        // The base SetUp turns the logging of boxes on, so the variable can be removed only after
        // it.
        MainFrameRenameInput::SetUp();
        ::unsetenv("MLT_MESSAGE_BOX_LOG");
    }

    // The name typed over the edit's text and committed with Enter; the text of the box that came up, answered
    // with the button.
    CString CommitAnswering(const CString& name, int button)
    {
        m_frame->m_renameEdit.SetWindowText(name);
        CString told;
        {
            // The driver must exist before Enter is sent, as the box comes up while that key is
            // handled. The text is read from the box while it is open; if none appears, the
            // returned text stays empty.
            const CActiveDialogDriver driver(m_frame->GetSafeHwnd(), mlt::test::ClickOf(button),
                [&told](CWnd& box) { told = mlt::test::ControlText(box, kBoxTextId); });
            mlt::test::SendToolkitKey(m_frame->m_renameEdit.GetSafeHwnd(), kToolkitReturn);
        }
        // Gives the messages that follow the closed box time to be handled before the caller looks
        // at the edit.
        mlt::test::PumpFor(50);
        return told;
    }

    // The edit open again, with the focus and the picture's name all selected, for the user to type over.
    bool EditIsBackWithItsName(const CString& name)
    {
        const bool focused = mlt::test::PumpUntil([&] { return CWnd::GetFocus() == &m_frame->m_renameEdit; });
        // All of the name must be selected, so that typing replaces it: for "beach.jpg" that is 0
        // to 9.
        return focused && EditShows() && EditText() == name
            && m_frame->m_renameEdit.GetSel() == static_cast<DWORD>(MAKELONG(0, name.GetLength()));
    }
};

TEST_F(MainFrameRenameBoxes, AfterATakenNameTheEditHasTheFocusAgain)
{
    EXPECT_EQ(CString(u"新文件名存在!"), CommitAnswering(u"dunes.jpg", IDOK));
    EXPECT_TRUE(EditIsBackWithItsName(u"beach.jpg"));
    EXPECT_TRUE(PathExists(PathOf(u"beach.jpg")));
}

TEST_F(MainFrameRenameBoxes, ANameWithoutAnExtensionIsAskedFor)
{
    const int pictureId = g_thumbnailPanel.GetCurrentPictureId();
    const CString question = CommitAnswering(u"beach", IDCANCEL);
    // Find gives -1 when the text is absent; the question has to quote the name as it was typed.
    EXPECT_NE(-1, question.Find(u"“beach”")) << WideToUtf8(question);
    EXPECT_TRUE(EditIsBackWithItsName(u"beach.jpg")) << "cancelled: the user corrects the name";
    EXPECT_EQ(PathOf(u"beach.jpg"), GetPicturePath(pictureId));
    EXPECT_TRUE(PathExists(PathOf(u"beach.jpg")));

    // The cancelled attempt left nothing behind that changes the second one: the same name brings
    // the same question, and this time OK lets the rename go through.
    EXPECT_EQ(question, CommitAnswering(u"beach", IDOK));
    EXPECT_FALSE(EditShows()) << "kept: renamed as typed";
    EXPECT_EQ(PathOf(u"beach"), GetPicturePath(pictureId));
    EXPECT_TRUE(PathExists(PathOf(u"beach")));
}

} // namespace
