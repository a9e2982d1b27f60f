// The picture editor with its tool panel inside a stand-in main window: the adjustment tools through the
// panel's rows, their previews and commits, undo and redo, the history's temporary files, saving (Exif kept, a
// failed save leaving the original byte for byte), and leaving the editor.

#include "PictureEditor.h"

#include "AppState.h"
#include "BarDialogClass.h"
#include "BatAddWordView.h"
#include "BatWaterMarkView.h"
#include "BatchStamp.h"
#include "EditToolPanel.h"
#include "FileDialog.h"
#include "FileSystem.h"
#include "GuiTestSupport.h"
#include "JpegMetadata.h"
#include "MessageBoxLog.h"
#include "MessageMap.h"
#include "ProgramFolder.h"
#include "ResourceModule.h"
#include "TestSupport.h"
#include "TurnedPicture.h"
#include "UiFont.h"
#include "Unicode.h"
#include "ViewAddText.h"
#include "ViewPhotoFrame.h"
#include "ViewPicTips.h"
#include "ViewResize.h"
#include "ViewWaterMark.h"
#include "WatermarkGeometry.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kViewWidth = 600;
constexpr int kViewHeight = 500;
constexpr BYTE kGrey = 100;

// The main window's part: the view on its left, the panel on its right, the editor's messages handed on.
class CEditorWindow : public CWnd, public IPictureEditorHost {
public:
    explicit CEditorWindow(const CString& tempFolder) : editor(entity, *this, tempFolder) {}

    CRect EditorViewRect() override { return {0, 0, kViewWidth, kViewHeight}; }
    void RedrawEditorView() override { ++redraws; }
    void LockZoom(BOOL lock) override { zoomLocked = lock; }
    void EditedPictureSaved(const CString& saved) override { savedPaths.push_back(saved); }
    void RunOutlineTimer(BOOL run) override { outlineTimer = run; }
    void OfferFacesForImport() override { ++faceOffers; }

    CMltImageEntity entity{FALSE};
    CPictureEditor editor;
    CEditToolPanel panel;
    CString path;
    int redraws = 0;
    BOOL zoomLocked = FALSE;
    BOOL outlineTimer = FALSE;
    std::vector<CString> savedPaths;
    int faceOffers = 0;
    std::vector<UINT> commands;

protected:
    LRESULT OnEditTool(WPARAM tool, LPARAM)
    {
        editor.StartTool(static_cast<int>(tool));
        return 0;
    }
    LRESULT OnFinishEditTool(WPARAM apply, LPARAM)
    {
        editor.FinishTool(apply == 1);
        return 0;
    }
    LRESULT OnFrameChosen(WPARAM, LPARAM)
    {
        editor.OnFrameChosen();
        return 0;
    }
    LRESULT OnBrightness(WPARAM values, LPARAM)
    {
        editor.PreviewBrightness(reinterpret_cast<const int*>(values));
        return 0;
    }
    LRESULT OnColour(WPARAM values, LPARAM)
    {
        editor.PreviewColorBalance(reinterpret_cast<const int*>(values));
        return 0;
    }
    LRESULT OnImportPicture(WPARAM path, LPARAM kind)
    {
        if (kind == kImportPictureByPath)
            editor.ImportPictureToCanvas(*reinterpret_cast<const CString*>(path));
        return 0;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == command_ids::kSaveEditedPictureCommand)
            editor.Save();
        return TRUE;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEditorWindow, CWnd)
ON_MESSAGE(WM_EDIT_TOOL, &CEditorWindow::OnEditTool)
ON_MESSAGE(WM_FINISH_EDIT_TOOL, &CEditorWindow::OnFinishEditTool)
ON_MESSAGE(WM_EDIT_FRAME_CHOSEN, &CEditorWindow::OnFrameChosen)
ON_MESSAGE(WM_EDIT_BRIGHTNESS_PREVIEW, &CEditorWindow::OnBrightness)
ON_MESSAGE(WM_EDIT_COLOR_PREVIEW, &CEditorWindow::OnColour)
ON_MESSAGE(WM_EDIT_IMPORT_PICTURE, &CEditorWindow::OnImportPicture)
END_MESSAGE_MAP()

// A picture of known pixels: a grey ground with a column of another colour at x = 10.
CxImage KnownPicture(int width = kWidth, int height = kHeight)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypeJpg);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, x == 10 ? RGB(200, 40, 10) : RGB(kGrey, kGrey, kGrey));
    }
    return picture;
}

RGBQUAD PixelOf(CMltImageEntity& entity, int x, int y)
{
    return entity.GetImage()->GetPixelColor(x, y, false);
}

std::string Bytes(const CString& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    return bytes;
}

// An Exif APP1 segment with a marker text of its own, put in front of a JPEG file's segments.
std::string WithExif(const std::string& jpeg)
{
    const std::string body = std::string("Exif\0\0", 6) + "MM-test-camera";
    const auto length = static_cast<unsigned>(body.size() + 2);
    std::string segment = "\xFF\xE1";
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    return jpeg.substr(0, 2) + segment + body + jpeg.substr(2);
}

// Answers the next picture file dialog, once it shows, with the path, or cancels it for an empty path; the
// dialog's title is checked against the expected one. Saving over a file, the chooser's question whether to replace
// it is answered yes.
void AnswerPictureDialog(const CString& path, const CString& title, bool replacing = false)
{
    mlt::gui::PostToUiThread([path, title, replacing] {
        ASSERT_TRUE(mlt::test::PumpUntil([] { return mlt::test::ShownDialog() != nullptr; }));
        CWnd& dialog = *CWnd::FromHandle(mlt::test::ShownDialog());
        CString shownTitle;
        dialog.GetWindowText(shownTitle);
        EXPECT_EQ(title, shownTitle);
        if (path.IsEmpty()) {
            dialog.SendMessage(WM_COMMAND, IDCANCEL);
            return;
        }
        dialog.SendMessage(CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(path.GetString()));
        if (replacing)
            mlt::gui::PostToUiThread([] { EXPECT_TRUE(mlt::test::AnswerReplaceQuestion(true)); });
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
}

class PictureEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateUiFont();
        RegisterBarDialogClass();
        m_window = std::make_unique<CEditorWindow>(m_folder.File(u"edit"));
        ASSERT_TRUE(m_window->CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 820, 600), nullptr, 0));
        ASSERT_TRUE(m_window->panel.Create(CEditToolPanel::IDD, m_window.get()));
        m_window->panel.MoveWindow(kViewWidth + 10, 0, 200, 600);
        m_window->panel.ShowWindow(SW_SHOW);
        m_window->panel.SetEditor(&m_window->editor);
        m_window->editor.SetPanel(&m_window->panel);
        m_window->path = m_folder.File(u"picture.jpg");
        ASSERT_TRUE(KnownPicture().Save(WideToUtf8(m_window->path).c_str(), kImageTypeJpg));
        ASSERT_TRUE(Entity().LoadPicture({m_window->path, 3, TRUE, FALSE}));
        m_window->panel.ResetToolPage(TRUE);
    }

    void TearDown() override
    {
        m_window->DestroyWindow();
        m_window.reset();
    }

    CMltImageEntity& Entity() { return m_window->entity; }
    CPictureEditor& Editor() { return m_window->editor; }
    CEditToolPanel& Panel() { return m_window->panel; }
    CWnd& Control(int id) { return *Panel().GetDlgItem(id); }
    void Click(int id) { Panel().SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0); }
    std::vector<std::filesystem::path> TempFiles() const
    {
        std::vector<std::filesystem::path> files;
        const auto folder = ToFsPath(m_folder.File(u"edit"));
        if (std::filesystem::exists(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                files.push_back(entry.path());
        }
        return files;
    }
    // Brightness up by the plus button, `steps` times, then Apply.
    void BrightenBy(int steps)
    {
        Click(1054);
        for (int step = 0; step < steps; ++step)
            Click(1226);
        Click(1058);
    }

    mlt::test::CTempFolder m_folder;
    std::unique_ptr<CEditorWindow> m_window;
};

TEST_F(PictureEditorTest, AdjustmentToolsPreviewTheValuesAndCommitThemToTheWholePicture)
{
    struct Case {
        const char* name;
        int toolButton;
        int plusButton;
        int steps;
        RGBQUAD expected; // at a grey pixel: blue, green, red
    };
    const Case cases[] = {
        {"brightness", 1054, 1226, 5, {kGrey + 5, kGrey + 5, kGrey + 5, 0}},
        // Contrast 10 %: (100 - 128) * 1.1 + 128 = 97.2.
        {"contrast", 1054, 1227, 10, {97, 97, 97, 0}},
        // Colour balance: the first row is blue, the third red.
        {"blue", 1028, 1226, 7, {kGrey + 7, kGrey, kGrey, 0}},
        {"red", 1028, 1228, 3, {kGrey, kGrey, kGrey + 3, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(Entity().LoadPicture({m_window->path, 3, TRUE, FALSE}));
        Click(test.toolButton);
        ASSERT_TRUE(Control(1058).IsWindowEnabled()); // Apply at once, with every value 0
        for (int step = 0; step < test.steps; ++step)
            Click(test.plusButton);
        // The preview shows the values; the picture itself waits for Apply.
        CMltImageEntity* preview = Editor().GetEditImageEntity();
        ASSERT_NE(preview, &Entity());
        const RGBQUAD shown = PixelOf(*preview, 30, 30);
        EXPECT_EQ(test.expected.rgbRed, shown.rgbRed);
        EXPECT_EQ(kGrey, PixelOf(Entity(), 30, 30).rgbRed);
        Click(1058);
        const RGBQUAD committed = PixelOf(Entity(), 30, 30);
        EXPECT_EQ(test.expected.rgbBlue, committed.rgbBlue);
        EXPECT_EQ(test.expected.rgbGreen, committed.rgbGreen);
        EXPECT_EQ(test.expected.rgbRed, committed.rgbRed);
        EXPECT_EQ(&Entity(), Editor().GetEditImageEntity());
        EXPECT_FALSE(Editor().IsToolRunning());
    }
}

TEST_F(PictureEditorTest, ValueRowsStopAtTheirLimitsAndCancelLeavesThePictureAndHistory)
{
    Click(1054);
    for (int step = 0; step < 105; ++step)
        Click(1227);
    EXPECT_EQ(100, Editor().PendingAdjustment().values[1]); // contrast stops at 100
    Click(1060);
    EXPECT_EQ(kGrey, PixelOf(Entity(), 30, 30).rgbRed);
    EXPECT_FALSE(Editor().History().CanUndo());
    EXPECT_FALSE(Control(1052).IsWindowEnabled());

    Click(1028);
    for (int step = 0; step < 260; ++step)
        Click(1227);
    EXPECT_EQ(255, Editor().PendingAdjustment().values[1]); // green stops at 255
    Click(1060);
}

TEST_F(PictureEditorTest, PreviewWorksOnAViewSizedCopy)
{
    const CString large = m_folder.File(u"large.jpg");
    ASSERT_TRUE(KnownPicture(3000, 2000).Save(WideToUtf8(large).c_str(), kImageTypeJpg));
    ASSERT_TRUE(Entity().LoadPicture({large, 4, TRUE, FALSE}));
    Click(1054);
    Click(1226);
    SIZE shown{};
    Editor().GetEditImageEntity()->GetImageSize(&shown);
    EXPECT_LE(shown.cx, kViewWidth);
    EXPECT_LE(shown.cy, kViewHeight);
    Click(1058);
    SIZE committed{};
    Entity().GetImageSize(&committed);
    EXPECT_EQ(3000, committed.cx);
    EXPECT_EQ(kGrey + 1, PixelOf(Entity(), 1500, 1000).rgbRed);
}

TEST_F(PictureEditorTest, UndoAndRedoWalkTheHistory)
{
    BrightenBy(10);
    BrightenBy(20);
    EXPECT_EQ(kGrey + 30, PixelOf(Entity(), 30, 30).rgbRed);
    EXPECT_TRUE(Control(1052).IsWindowEnabled());
    EXPECT_FALSE(Control(1056).IsWindowEnabled());

    Click(1052);
    EXPECT_EQ(kGrey + 10, PixelOf(Entity(), 30, 30).rgbRed);
    Click(1052);
    EXPECT_EQ(kGrey, PixelOf(Entity(), 30, 30).rgbRed);
    EXPECT_FALSE(Control(1052).IsWindowEnabled());
    EXPECT_TRUE(Control(1056).IsWindowEnabled());

    Click(1056);
    Click(1056);
    EXPECT_EQ(kGrey + 30, PixelOf(Entity(), 30, 30).rgbRed);
    EXPECT_FALSE(Control(1056).IsWindowEnabled());
    // The picture keeps its type through the history's files.
    EXPECT_EQ(static_cast<int>(kImageTypeJpg), Editor().GetEditImageType());

    // A change after an undo ends the redo history.
    Click(1052);
    BrightenBy(1);
    EXPECT_FALSE(Editor().History().CanRedo());
    EXPECT_EQ(kGrey + 11, PixelOf(Entity(), 30, 30).rgbRed);
}

TEST_F(PictureEditorTest, UndoOfAFileThatCannotBeReadKeepsThePictureAndTheHistory)
{
    BrightenBy(10);
    // The undo record loses its file: the step back reads over the shown picture's memory, fails, and must bring
    // the shown picture back whole.
    for (const auto& file : TempFiles())
        std::filesystem::remove(file);
    Click(1052);
    EXPECT_EQ(kGrey + 10, PixelOf(Entity(), 30, 30).rgbRed);
    EXPECT_EQ(static_cast<int>(kImageTypeJpg), Editor().GetEditImageType());
    EXPECT_TRUE(Editor().History().CanUndo());
    EXPECT_FALSE(Editor().History().CanRedo());
}

TEST_F(PictureEditorTest, HistoryFilesArePrivateAndGoneAfterUndoAllOrACrash)
{
    BrightenBy(3);
    BrightenBy(3);
    const auto files = TempFiles();
    ASSERT_EQ(2U, files.size());
    struct stat info {};
    ASSERT_EQ(0, ::stat(WideToUtf8(m_folder.File(u"edit")).c_str(), &info));
    EXPECT_EQ(0700U, info.st_mode & 0777U);
    for (const auto& file : files) {
        ASSERT_EQ(0, ::stat(file.c_str(), &info));
        EXPECT_EQ(0600U, info.st_mode & 0777U);
    }
    // The first name made by a history ends in the counter 0.
    bool firstFound = false;
    for (const auto& file : files)
        firstFound = firstFound || file.filename().string().ends_with("000000.MLtmp");
    EXPECT_TRUE(firstFound);

    Editor().UndoAllEffects();
    EXPECT_EQ(kGrey, PixelOf(Entity(), 30, 30).rgbRed);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(Editor().History().CanUndo());

    // A run that crashed left files behind: the next start removes them.
    BrightenBy(2);
    ASSERT_EQ(1U, TempFiles().size());
    CEditHistory::RemoveLeftovers(m_folder.File(u"edit"));
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(PictureEditorTest, SaveOverTheOriginalKeepsItsExifAndClearsTheHistory)
{
    const std::string withExif = WithExif(Bytes(m_window->path));
    ASSERT_TRUE(WriteWholeFileAtomically(m_window->path, withExif));
    BrightenBy(40);
    ASSERT_EQ(1, Editor().Save());
    const std::string saved = Bytes(m_window->path);
    // The Exif segment comes first after the start of the file, in place of a JFIF header.
    EXPECT_EQ(0, saved.compare(0, 4, "\xFF\xD8\xFF\xE1"));
    EXPECT_NE(std::string::npos, saved.find("MM-test-camera"));
    EXPECT_EQ(1U, m_window->savedPaths.size());
    EXPECT_FALSE(Editor().History().CanUndo());
    CxImage reread;
    ASSERT_TRUE(reread.Load(WideToUtf8(m_window->path).c_str(), kImageTypeJpg));
    EXPECT_NEAR(kGrey + 40, reread.GetPixelColor(30, 30, false).rgbRed, 3);
}

// A picture opened under a link is saved into the file the link names, and the link stays a link to it.
TEST_F(PictureEditorTest, SaveOfAPictureUnderALinkWritesTheFileTheLinkNames)
{
    const CString picture = m_folder.File(u"originals/picture.jpg");
    ASSERT_TRUE(CreateFolder(m_folder.File(u"originals")));
    ASSERT_TRUE(MoveFile(m_window->path, picture));
    ASSERT_EQ(0, ::symlink(WideToUtf8(picture).c_str(), WideToUtf8(m_window->path).c_str()));
    BrightenBy(40);
    ASSERT_EQ(1, Editor().Save());
    struct stat entry {};
    ASSERT_EQ(0, ::lstat(WideToUtf8(m_window->path).c_str(), &entry));
    EXPECT_TRUE(S_ISLNK(entry.st_mode)) << "the link was replaced by a file of its own";
    CxImage reread;
    ASSERT_TRUE(reread.Load(WideToUtf8(picture).c_str(), kImageTypeJpg));
    EXPECT_NEAR(kGrey + 40, reread.GetPixelColor(30, 30, false).rgbRed, 3);
}

// Saved as a name that holds a file (which the dialog asked the user to replace), the edit takes its place and the
// file goes to the trash, where the user can take it back: another picture, the edited picture's own file, or a link,
// which goes itself while the picture it names stays as it was.
TEST_F(PictureEditorTest, SaveAsOverAFileSendsWhatTheNameHeldToTheTrash)
{
    const mlt::test::CEnvironmentKeeper environment({"XDG_DATA_HOME"});
    ::setenv("XDG_DATA_HOME", WideToUtf8(m_folder.File(u"data")).c_str(), 1);
    const CString trash = m_folder.File(u"data/Trash/files");
    const CString other = m_folder.File(u"other.jpg");
    const CString link = m_folder.File(u"link.jpg");
    ASSERT_TRUE(KnownPicture(32, 24).Save(WideToUtf8(other).c_str(), kImageTypeJpg));
    const std::string otherBytes = Bytes(other);
    const std::string ownBytes = Bytes(m_window->path);
    const struct {
        const char* what;
        CString chosen;
        const char16_t* trashedName;
        bool trashedLink;
        std::string trashedBytes;
    } cases[] = {
        {"another picture", other, u"other.jpg", false, otherBytes},
        {"its own file", m_window->path, u"picture.jpg", false, ownBytes},
        {"a link to another picture", link, u"link.jpg", true, otherBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Entity().LoadPicture({m_window->path, 3, TRUE, FALSE}));
        BrightenBy(40);
        if (c.trashedLink) {
            ASSERT_TRUE(WriteWholeFileAtomically(other, otherBytes));
            ASSERT_EQ(0, ::symlink(WideToUtf8(other).c_str(), WideToUtf8(link).c_str()));
        }
        AnswerPictureDialog(c.chosen, u"另存为", true);
        EXPECT_TRUE(Editor().SaveAsWithDialog());

        CxImage saved;
        ASSERT_TRUE(saved.Load(WideToUtf8(c.chosen).c_str(), kImageTypeJpg));
        EXPECT_NEAR(kGrey + 40, saved.GetPixelColor(30, 30, false).rgbRed, 3);
        const CString trashed = PathJoin(trash, c.trashedName);
        struct stat entry {};
        ASSERT_EQ(0, ::lstat(WideToUtf8(trashed).c_str(), &entry)) << "what the name held is in the trash";
        EXPECT_EQ(c.trashedLink, S_ISLNK(entry.st_mode));
        EXPECT_TRUE(Bytes(trashed) == c.trashedBytes);
        if (c.trashedLink) {
            EXPECT_TRUE(Bytes(other) == otherBytes) << "the picture the link named stays as it was";
            EXPECT_FALSE(S_ISLNK(::lstat(WideToUtf8(link).c_str(), &entry) == 0 ? entry.st_mode : 0));
        }
        Editor().UndoAllEffects();
        std::filesystem::remove_all(ToFsPath(m_folder.File(u"data")));
        ASSERT_TRUE(WriteWholeFileAtomically(m_window->path, ownBytes));
    }
}

TEST_F(PictureEditorTest, FailedSaveLeavesTheOriginalWholeAndTheEditOpen)
{
    ::setenv("MLT_MESSAGE_BOX_LOG", WideToUtf8(m_folder.File(u"boxes.txt")).c_str(), 1);
    const std::string original = Bytes(m_window->path);
    BrightenBy(40);
    // A disk that fills up: no file may grow past a few bytes while the save runs.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{64, limit.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int result = Editor().Save();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    ::unsetenv("MLT_MESSAGE_BOX_LOG");

    EXPECT_EQ(0, result);
    EXPECT_EQ(original, Bytes(m_window->path));
    EXPECT_TRUE(Editor().History().CanUndo());
    EXPECT_EQ(kGrey + 40, PixelOf(Entity(), 30, 30).rgbRed);
    EXPECT_FALSE(Bytes(m_folder.File(u"boxes.txt")).empty());
    // Nothing is left of the temporary file beside the original.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(m_folder.Path())))
        entries += entry.path().filename().string().starts_with("picture.jpg") ? 1 : 0;
    EXPECT_EQ(1, entries);
}

// A save that the disk refuses tells the user which file was not written and why.
TEST_F(PictureEditorTest, AFailedSaveNamesTheFileAndTheCause)
{
    const mlt::test::CTempFolder boxes;
    BrightenBy(40);
    mlt::test::CTestMount mount(m_folder.Path());
    if (!mount.ReadOnly())
        GTEST_SKIP() << "no right to mount the folder read-only";
    ::setenv("MLT_MESSAGE_BOX_LOG", WideToUtf8(boxes.File(u"boxes.txt")).c_str(), 1);
    EXPECT_EQ(0, Editor().Save());
    ::unsetenv("MLT_MESSAGE_BOX_LOG");
    EXPECT_EQ(std::vector<std::string>{"图片无法保存到：\n" + WideToUtf8(m_window->path)
                  + "\n原因：磁盘是只读的，无法写入。\n原来的图片文件没有改动，所做的修改仍然保留在编辑器中。"},
        mlt::gui::ReadMessageBoxLog(WideToUtf8(boxes.File(u"boxes.txt"))));
}

// The edited picture's file leaves while the edit is open: deleted, moved away, or moved away with another picture
// put under its name. Save then writes nowhere until the user gives a name: it says so, naming the file, and
// offers the save dialog; cancelled, nothing is written and the edit stays. Given a name, the edit goes there.
TEST_F(PictureEditorTest, AnEditWhoseFileLeftIsWrittenOnlyUnderANameTheUserGives)
{
    const CString boxes = m_folder.File(u"boxes.txt");
    ::setenv("MLT_MESSAGE_BOX_LOG", WideToUtf8(boxes).c_str(), 1);
    const CString picture = m_window->path;
    const CString elsewhere = m_folder.File(u"elsewhere.jpg");
    // The files beside the picture, by name, with their bytes.
    const auto files = [this] {
        std::map<std::string, std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(m_folder.Path()))) {
            if (entry.is_regular_file() && entry.path().filename() != "boxes.txt")
                found[entry.path().filename().string()] = Bytes(FromFsPath(entry.path()));
        }
        return found;
    };
    struct Case {
        const char* name;
        bool movedAway;
        bool replaced;
    };
    const Case cases[] = {
        {"deleted", false, false},
        {"moved away", true, false},
        {"another picture under its name", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(KnownPicture().Save(WideToUtf8(picture).c_str(), kImageTypeJpg));
        ASSERT_TRUE(Entity().LoadPicture({picture, 3, TRUE, FALSE}));
        BrightenBy(40);
        if (c.movedAway)
            std::filesystem::rename(ToFsPath(picture), ToFsPath(elsewhere));
        else
            std::filesystem::remove(ToFsPath(picture));
        if (c.replaced) {
            ASSERT_TRUE(KnownPicture(32, 24).Save(WideToUtf8(picture).c_str(), kImageTypeJpg));
        }
        const auto before = files();

        AnswerPictureDialog(CString(), u"另存为");
        EXPECT_EQ(0, Editor().Save());
        EXPECT_EQ(before, files());
        EXPECT_TRUE(Editor().History().CanUndo());
        EXPECT_EQ(kGrey + 40, PixelOf(Entity(), 30, 30).rgbRed);
        EXPECT_NE(std::string::npos, Bytes(boxes).find(WideToUtf8(picture))) << "the message names the file";

        Editor().UndoAllEffects();
        std::filesystem::remove(ToFsPath(elsewhere));
        std::filesystem::remove(ToFsPath(boxes));
    }

    ASSERT_TRUE(KnownPicture().Save(WideToUtf8(picture).c_str(), kImageTypeJpg));
    ASSERT_TRUE(Entity().LoadPicture({picture, 3, TRUE, FALSE}));
    BrightenBy(40);
    std::filesystem::remove(ToFsPath(picture));
    const CString chosen = m_folder.File(u"chosen.jpg");
    AnswerPictureDialog(chosen, u"另存为");
    EXPECT_EQ(1, Editor().Save());
    CxImage reread;
    ASSERT_TRUE(reread.Load(WideToUtf8(chosen).c_str(), kImageTypeJpg));
    EXPECT_NEAR(kGrey + 40, reread.GetPixelColor(30, 30, false).rgbRed, 3);
    EXPECT_FALSE(PathExists(picture));
    ::unsetenv("MLT_MESSAGE_BOX_LOG");
}

TEST_F(PictureEditorTest, SaveOverAFileOfSeveralFramesRefusesAndKeepsTheEdit)
{
    ::setenv("MLT_MESSAGE_BOX_LOG", WideToUtf8(m_folder.File(u"boxes.txt")).c_str(), 1);
    // Two frames of one grey pixel: the edited picture is one of them.
    const std::string frame = std::string("\x2C\0\0\0\0\1\0\1\0\0\2\2\x44\1\0", 15);
    const std::string animation = std::string("GIF89a\1\0\1\0\x80\0\0\0\0\0\x64\x64\x64", 19) + frame + frame + ";";
    m_window->path = m_folder.File(u"moving.gif");
    ASSERT_TRUE(WriteWholeFileAtomically(m_window->path, animation));
    ASSERT_TRUE(Entity().LoadPicture({m_window->path, 3, TRUE, FALSE}));
    BrightenBy(40);
    const int result = Editor().Save();
    ::unsetenv("MLT_MESSAGE_BOX_LOG");

    EXPECT_EQ(0, result);
    EXPECT_EQ(animation, Bytes(m_window->path));
    EXPECT_TRUE(Editor().History().CanUndo());
    EXPECT_NE(std::string::npos, Bytes(m_folder.File(u"boxes.txt")).find("moving.gif"));
}

TEST_F(PictureEditorTest, LeavingAsksOnlyForUnsavedChanges)
{
    ::setenv("MLT_MESSAGE_BOX_LOG", WideToUtf8(m_folder.File(u"boxes.txt")).c_str(), 1);
    // Nothing changed: no question.
    EXPECT_TRUE(Editor().QueryLeave());
    EXPECT_FALSE(PathExists(m_folder.File(u"boxes.txt")));
    // A change: the question, answered Cancel by a box nobody saw, keeps the editor and the change.
    BrightenBy(5);
    EXPECT_FALSE(Editor().QueryLeave());
    EXPECT_EQ(kGrey + 5, PixelOf(Entity(), 30, 30).rgbRed);
    // After a save as, leaving asks nothing and brings back the picture as it was.
    Panel().m_savedAs = 1;
    EXPECT_TRUE(Editor().QueryLeave());
    EXPECT_EQ(kGrey, PixelOf(Entity(), 30, 30).rgbRed);
    EXPECT_EQ(0, Panel().m_savedAs);
    ::unsetenv("MLT_MESSAGE_BOX_LOG");
}

TEST_F(PictureEditorTest, PanelShowsTheRowsOfEachTool)
{
    struct Case {
        const char* name;
        int button;
        std::vector<int> shown;
        std::vector<int> hidden;
    };
    const Case cases[] = {
        {"brightness", 1054, {1222, 1224, 1129, 1130, 1226, 1227, 1058, 1060}, {1225, 1247, 1342, 1372, 1052, 1365}},
        {"colour", 1028, {1222, 1224, 1225, 1129, 1130, 1247, 1228}, {1342, 1372}},
        {"angle", 1044, {1222, 1129, 1226, 1342, 1372, 1024, 1029, 1053, 92}, {1224, 1130, 1225}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Click(test.button);
        mlt::test::PumpFor(50);
        for (const int id : test.shown)
            EXPECT_TRUE(Control(id).IsWindowVisible()) << id;
        for (const int id : test.hidden)
            EXPECT_FALSE(Control(id).IsWindowVisible()) << id;
        mlt::test::SaveScreenshot(Panel().GetSafeHwnd(), (std::string("edit_tool_panel_") + test.name).c_str());
        Click(1060);
        EXPECT_TRUE(Control(1052).IsWindowVisible());
        EXPECT_FALSE(Control(1058).IsWindowVisible());
    }
    mlt::test::SaveScreenshot(Panel().GetSafeHwnd(), "edit_tool_panel_tools");
}

TEST_F(PictureEditorTest, AngleRowShowsTenthsAndEnablesApplyOffZero)
{
    Click(1044);
    EXPECT_FALSE(Control(1058).IsWindowEnabled());
    for (int step = 0; step < 125; ++step)
        Click(1229);
    CString text;
    Control(1342).GetWindowText(text);
    EXPECT_EQ(CString(u"-12.5"), text);
    EXPECT_TRUE(Control(1058).IsWindowEnabled());
    for (int step = 0; step < 125; ++step)
        Click(1226);
    EXPECT_FALSE(Control(1058).IsWindowEnabled());
    Click(1060);
}

TEST_F(PictureEditorTest, ResizeToHalfIsOneUndoableStepAndTheChoiceIsRemembered)
{
    ::setenv("MIRELTO_DATA_DIR", WideToUtf8(m_folder.File(u"data")).c_str(), 1);
    ::setenv("MLT_MESSAGE_BOX_LOG", WideToUtf8(m_folder.File(u"boxes.txt")).c_str(), 1);
    RecomputeProgramFolder();
    CViewResize& view = *Panel().GetResizeView();
    Click(1032);
    EXPECT_TRUE(view.IsWindowVisible());
    EXPECT_FALSE(Control(1058).IsWindowEnabled());
    // Half the width: the height follows and Apply comes.
    view.GetDlgItem(1132)->SetWindowText(u"32");
    CString height;
    view.GetDlgItem(1246)->GetWindowText(height);
    EXPECT_EQ(CString(u"24"), height);
    EXPECT_TRUE(Control(1058).IsWindowEnabled());
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(Panel().GetSafeHwnd(), "edit_tool_panel_resize");
    Click(1058);
    SIZE size{};
    Entity().GetImageSize(&size);
    EXPECT_EQ(32, size.cx);
    EXPECT_EQ(24, size.cy);
    EXPECT_FALSE(view.IsWindowVisible());
    Click(1052);
    Entity().GetImageSize(&size);
    EXPECT_EQ(kWidth, size.cx);
    EXPECT_FALSE(Editor().History().CanUndo());

    // A custom size too large is refused and the tool stays; a good one is stored with its mode.
    Click(1032);
    view.CheckDlgButton(1140, BST_UNCHECKED);
    view.CheckDlgButton(1383, BST_CHECKED);
    view.SendMessage(WM_COMMAND, MAKEWPARAM(1383, BN_CLICKED), 0);
    view.GetDlgItem(1212)->SetWindowText(u"10000");
    view.GetDlgItem(1245)->SetWindowText(u"50");
    Click(1058);
    EXPECT_TRUE(Editor().IsToolRunning());
    EXPECT_NE(std::string::npos, Bytes(m_folder.File(u"boxes.txt")).find("像素范围过大"));
    view.GetDlgItem(1212)->SetWindowText(u"16");
    Click(1058);
    EXPECT_FALSE(Editor().IsToolRunning());
    Entity().GetImageSize(&size);
    EXPECT_EQ(16, size.cx);
    EXPECT_EQ(50, size.cy);
    // The next start of the tool comes back in the custom mode with that size.
    Click(1032);
    EXPECT_EQ(CResizeOptions::kCustom, view.Options().GetMode());
    EXPECT_EQ(16, view.Options().Custom().width);
    EXPECT_EQ(50, view.Options().Custom().height);
    Click(1060);
    ::unsetenv("MLT_MESSAGE_BOX_LOG");
    ::unsetenv("MIRELTO_DATA_DIR");
    RecomputeProgramFolder();
}

TEST_F(PictureEditorTest, ResizeSpinsStepTheirBoxesAsTypingDoes)
{
    ::setenv("MIRELTO_DATA_DIR", WideToUtf8(m_folder.File(u"data")).c_str(), 1);
    RecomputeProgramFolder();
    CViewResize& view = *Panel().GetResizeView();
    Click(1032);
    struct SpinCase {
        int spin;
        int box;
        int highest;
    };
    const SpinCase spins[]
        = {{1373, 1370, 1000}, {1374, 1132, 10000}, {1375, 1246, 10000}, {1376, 1212, 10000}, {1377, 1245, 10000}};
    for (const SpinCase& test : spins) {
        SCOPED_TRACE(test.spin);
        CWnd& spin = *view.GetDlgItem(test.spin);
        CWnd& box = *view.GetDlgItem(test.box);
        EXPECT_EQ(box.GetSafeHwnd(), reinterpret_cast<HWND>(spin.SendMessage(UDM_GETBUDDY, 0, 0)));
        int lowest = 0;
        int highest = 0;
        spin.SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lowest), reinterpret_cast<LPARAM>(&highest));
        EXPECT_EQ(1, lowest);
        EXPECT_EQ(test.highest, highest);
        // The spin sits on the box's right edge, as tall as the box.
        CRect spinRect;
        CRect boxRect;
        spin.GetWindowRect(&spinRect);
        box.GetWindowRect(&boxRect);
        EXPECT_EQ(boxRect.right, spinRect.left);
        EXPECT_EQ(boxRect.top, spinRect.top);
        EXPECT_EQ(boxRect.Height(), spinRect.Height());
        // The tool starts in pixel mode: only the spins of the width and the height work.
        EXPECT_EQ(test.spin == 1374 || test.spin == 1375, spin.IsWindowEnabled() != FALSE);
    }
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(view.GetSafeHwnd(), "resize_view_spins");

    const auto step = [&view](int spin, bool up) {
        CRect client;
        view.GetDlgItem(spin)->GetClientRect(&client);
        const CPoint arrow(client.Width() / 2, up ? client.Height() / 4 : client.Height() * 3 / 4);
        mlt::test::SendMouse(view.GetDlgItem(spin)->GetSafeHwnd(), mlt::test::Mouse::LeftDown, arrow);
        mlt::test::SendMouse(view.GetDlgItem(spin)->GetSafeHwnd(), mlt::test::Mouse::LeftUp, arrow);
    };
    const auto text = [&view](int box) {
        CString shown;
        view.GetDlgItem(box)->GetWindowText(shown);
        return shown;
    };
    int size[2] = {};
    int fillAndCrop = 0;
    // A step on the width counts as typing it: the height follows the aspect and Apply comes.
    step(1374, true);
    EXPECT_EQ(CString(u"65"), text(1132));
    EXPECT_EQ(CString(u"49"), text(1246));
    EXPECT_TRUE(Control(1058).IsWindowEnabled());
    // Back down on the height: the width follows, the picture's own size again and Apply goes.
    step(1375, false);
    EXPECT_EQ(CString(u"48"), text(1246));
    EXPECT_EQ(CString(u"64"), text(1132));
    EXPECT_FALSE(Control(1058).IsWindowEnabled());

    // A step starts from what was typed, and stops at the end of the range.
    view.CheckDlgButton(1140, BST_UNCHECKED);
    view.CheckDlgButton(1142, BST_CHECKED);
    view.SendMessage(WM_COMMAND, MAKEWPARAM(1142, BN_CLICKED), 0);
    EXPECT_TRUE(view.GetDlgItem(1373)->IsWindowEnabled());
    EXPECT_FALSE(view.GetDlgItem(1374)->IsWindowEnabled());
    view.GetDlgItem(1370)->SetWindowText(u"49");
    step(1373, true);
    EXPECT_EQ(CString(u"50"), text(1370));
    view.GetTargetSize(size, &fillAndCrop);
    EXPECT_EQ(32, size[0]);
    EXPECT_EQ(24, size[1]);
    view.GetDlgItem(1370)->SetWindowText(u"1000");
    step(1373, true);
    EXPECT_EQ(CString(u"1000"), text(1370));
    Click(1060);
    ::unsetenv("MIRELTO_DATA_DIR");
    RecomputeProgramFolder();
}

TEST_F(PictureEditorTest, AnArtFrameFromTheChooserIsOneUndoableStep)
{
    ::setenv("MIRELTO_DATA_DIR", WideToUtf8(m_folder.File(u"data")).c_str(), 1);
    RecomputeProgramFolder();
    // A frame: a red band 4 pixels wide round a white window.
    const CString frameFolder = CViewPhotoFrame::FrameFolder();
    std::filesystem::create_directories(ToFsPath(frameFolder));
    CxImage frame(40, 40, 24, kImageTypeJpg);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool band = x < 4 || y < 4 || x >= 36 || y >= 36;
            frame.SetPixelColor(x, y, band ? RGB(220, 0, 0) : RGB(255, 255, 255));
        }
    }
    ASSERT_TRUE(frame.Save(WideToUtf8(frameFolder + u"/red.jpg").c_str(), kImageTypeJpg));

    Click(1040);
    CViewPhotoFrame& frames = *Panel().GetFrameView();
    EXPECT_TRUE(frames.IsWindowVisible());
    ASSERT_EQ(1, frames.GetFrameCount());
    EXPECT_FALSE(Control(1058).IsWindowEnabled());
    CClientDC dc(m_window.get());
    Editor().Paint(dc, CRect(0, 0, kViewWidth, kViewHeight));
    frames.UpdateWindow();
    CRect tile;
    frames.GetTile(0).GetRect(&tile);
    mlt::test::SendMouse(frames.GetSafeHwnd(), mlt::test::Mouse::LeftDown, tile.CenterPoint());
    EXPECT_TRUE(Control(1058).IsWindowEnabled());
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(Panel().GetSafeHwnd(), "edit_tool_panel_art_frame");
    Click(1058);
    EXPECT_FALSE(Editor().IsToolRunning());
    EXPECT_FALSE(frames.IsWindowVisible());
    // The band lies over the picture's edge, its window shows the picture.
    SIZE size{};
    Entity().GetImageSize(&size);
    EXPECT_EQ(kWidth, size.cx);
    EXPECT_EQ(kHeight, size.cy);
    const RGBQUAD edge = PixelOf(Entity(), 0, kHeight / 2);
    EXPECT_GT(edge.rgbRed, 180);
    EXPECT_LT(edge.rgbGreen, 40);
    const RGBQUAD inside = PixelOf(Entity(), kWidth / 2, kHeight / 2);
    EXPECT_EQ(kGrey, inside.rgbGreen);
    EXPECT_EQ(kGrey, inside.rgbRed);
    // One step back is the picture as it was.
    Click(1052);
    EXPECT_EQ(kGrey, PixelOf(Entity(), 0, kHeight / 2).rgbRed);
    EXPECT_FALSE(Editor().History().CanUndo());
    ::unsetenv("MIRELTO_DATA_DIR");
    RecomputeProgramFolder();
}

TEST_F(PictureEditorTest, TheCropAndRedEyeToolsShowTheirTips)
{
    CViewPicTips& tips = *Panel().GetTipsView();
    Click(1030);
    EXPECT_TRUE(tips.IsWindowVisible());
    EXPECT_GT(tips.GetTipSize().cx, 0);
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(Panel().GetSafeHwnd(), "edit_tool_panel_crop_tip");
    Click(1060);
    EXPECT_FALSE(tips.IsWindowVisible());
    EXPECT_EQ(0, tips.GetTipSize().cx);
    Click(1036);
    EXPECT_TRUE(tips.IsWindowVisible());
    Click(1060);
}

// --- The canvas.

enum class MouseStep { Press, Move, Release };
struct CanvasEvent {
    MouseStep step;
    POINT at; // from the drawn picture's top-left corner
};

void PlayOnCanvas(CPictureEditor& editor, const RECT& drawn, std::initializer_list<CanvasEvent> events)
{
    for (const CanvasEvent& event : events) {
        const POINT at{drawn.left + event.at.x, drawn.top + event.at.y};
        switch (event.step) {
        case MouseStep::Press:
            editor.PressOnCanvas(at);
            break;
        case MouseStep::Move:
            editor.MoveOnCanvas(at);
            break;
        case MouseStep::Release:
            editor.ReleaseOnCanvas();
            break;
        }
    }
}

// A drag on the canvas and the rectangle it leaves, from the drawn picture's top-left corner.
struct CanvasDragCase {
    const char* name;
    std::initializer_list<CanvasEvent> events;
    RECT expected;
};

void ExpectRectEq(const RECT& expected, const RECT& actual)
{
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(expected.bottom, actual.bottom);
}

RECT FromDrawn(const RECT& rect, const RECT& drawn)
{
    return {rect.left - drawn.left, rect.top - drawn.top, rect.right - drawn.left, rect.bottom - drawn.top};
}

// The crop tool's rectangle (64 x 48 picture; the tool starts with the inner half, 16, 12, 48, 36) under the mouse:
// drawn anew beside it, moved and sized by its bands, and kept on the picture.
TEST_F(PictureEditorTest, CropRectangleFollowsTheMouseWithinThePicture)
{
    using enum MouseStep;
    const CanvasDragCase cases[] = {
        {"new rectangle beside the old", {{Press, {4, 4}}, {Move, {20, 10}}, {Move, {30, 40}}, {Release, {}}},
            {4, 4, 30, 40}},
        {"drawn up and left, normalised", {{Press, {60, 44}}, {Move, {50, 40}}, {Release, {}}}, {50, 40, 60, 44}},
        {"new rectangle stops at the right edge", {{Press, {4, 4}}, {Move, {200, 20}}, {Release, {}}}, {4, 4, 64, 20}},
        {"moved right stops at the edge", {{Press, {30, 24}}, {Move, {70, 24}}, {Release, {}}}, {31, 12, 63, 36}},
        {"moved left by more than its margin", {{Press, {30, 24}}, {Move, {-100, 20}}, {Release, {}}}, {0, 8, 32, 32}},
        {"left edge", {{Press, {16, 24}}, {Move, {5, 30}}, {Release, {}}}, {5, 12, 48, 36}},
        {"bottom-right corner", {{Press, {48, 36}}, {Move, {60, 40}}, {Release, {}}}, {16, 12, 60, 40}},
        {"top edge", {{Press, {30, 12}}, {Move, {2, 3}}, {Release, {}}}, {16, 3, 48, 36}},
    };
    const RECT area{0, 0, kViewWidth, kViewHeight};
    for (const CanvasDragCase& test : cases) {
        SCOPED_TRACE(test.name);
        Entity().FitToRect(&area);
        Click(1030);
        const RECT drawn = Entity().m_drawRect;
        ASSERT_EQ(64, drawn.right - drawn.left);
        PlayOnCanvas(Editor(), drawn, test.events);
        ExpectRectEq(test.expected, FromDrawn(Editor().GetToolRect(), drawn));
        EXPECT_FALSE(Editor().IsDraggingOnCanvas());
        Click(1060);
    }
}

// A 200 x 150 frame for the composition tool: white inside a green border 5 pixels wide.
CxImage CompositionFrame()
{
    CxImage frame(200, 150, 24, kImageTypeJpg);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            frame.SetPixelColor(x, y, x < 5 || y < 5 || x >= 195 || y >= 145 ? RGB(0, 200, 0) : RGB(255, 255, 255));
    return frame;
}

// The composition tool on a 200 x 150 frame (white inside a green border): the edited picture (64 x 48) lands
// fitted and centred in the first slot, (20, 44, 84, 92), is moved or sized by its edges but not by its corners,
// and Apply copies it where it lies into the framed canvas as one undoable step.
TEST_F(PictureEditorTest, CompositionPicturesFollowTheMouseAndAreCommittedAsOneStep)
{
    const CxImage frame = CompositionFrame();
    Editor().SetFrameSource([&frame] { return &frame; });

    using enum MouseStep;
    const CanvasDragCase cases[] = {
        {"moved by its body", {{Press, {50, 60}}, {Move, {60, 70}}, {Move, {70, 90}}, {Release, {}}},
            {40, 74, 104, 122}},
        {"right edge", {{Press, {84, 60}}, {Move, {120, 65}}, {Release, {}}}, {20, 44, 120, 92}},
        {"top edge past the bottom, normalised", {{Press, {50, 44}}, {Move, {50, 100}}, {Release, {}}},
            {20, 92, 84, 100}},
        {"corner stays", {{Press, {84, 92}}, {Move, {150, 150}}, {Release, {}}}, {20, 44, 84, 92}},
        {"beside it nothing", {{Press, {300, 300}}, {Move, {10, 10}}, {Release, {}}}, {20, 44, 84, 92}},
    };
    for (const CanvasDragCase& test : cases) {
        SCOPED_TRACE(test.name);
        Editor().StartTool(kEditToolComposition);
        ASSERT_EQ(kEditToolComposition, Editor().GetTool());
        ASSERT_EQ(1u, Editor().CanvasPictures().size());
        CCanvasPicture& placed = *Editor().CanvasPictures().front();
        PlayOnCanvas(Editor(), RECT{}, test.events);
        ExpectRectEq(test.expected, placed.m_screenRect);
        EXPECT_FALSE(Editor().IsDraggingOnCanvas());
        Editor().FinishTool(FALSE);
        EXPECT_TRUE(Editor().CanvasPictures().empty());
    }
    EXPECT_FALSE(Editor().History().CanUndo());

    // Moved to the canvas's top-left corner, then applied.
    Editor().StartTool(kEditToolComposition);
    CMltImageEntity& canvas = *Editor().GetEditImageEntity();
    RECT drawn{};
    canvas.GetDrawRect(&drawn);
    // The frame fits the view at its own size: a view pixel is a canvas pixel.
    ASSERT_FLOAT_EQ(1.0f, canvas.GetZoom());
    PlayOnCanvas(
        Editor(), RECT{}, {{Press, {50, 60}}, {Move, {50 + drawn.left - 20, 60 + drawn.top - 44}}, {Release, {}}});
    Editor().FinishTool(TRUE);
    EXPECT_FALSE(Editor().IsToolRunning());
    ASSERT_EQ(200u, Entity().GetImage()->GetWidth());
    ASSERT_EQ(150u, Entity().GetImage()->GetHeight());
    // The picture's coloured column, its grey, the black canvas beside it and the frame's border.
    const int bottom = 149;
    // The column is resampled with the rest of the picture and stays red, if softened.
    const RGBQUAD column = PixelOf(Entity(), 10, bottom - 20);
    EXPECT_GT(column.rgbRed, column.rgbGreen + 40);
    EXPECT_EQ(kGrey, PixelOf(Entity(), 30, bottom - 20).rgbGreen);
    EXPECT_EQ(0, PixelOf(Entity(), 150, bottom - 100).rgbGreen);
    EXPECT_EQ(200, PixelOf(Entity(), 198, bottom - 75).rgbGreen);

    Click(1052);
    EXPECT_EQ(64u, Entity().GetImage()->GetWidth());
    EXPECT_FALSE(Editor().History().CanUndo());
}

// Choosing another frame while composing gives a blank canvas of that frame's size; the pictures placed on
// the canvas stay where the user put them, and Apply frames them with the new frame.
TEST_F(PictureEditorTest, AnotherFrameChosenWhileComposingResizesTheCanvas)
{
    const CxImage first = CompositionFrame();
    const CxImage wide(320, 100, 24, kImageTypeJpg);
    const CxImage* chosen = &first;
    Editor().SetFrameSource([&chosen] { return chosen; });
    Editor().StartTool(kEditToolComposition);
    ASSERT_EQ(kEditToolComposition, Editor().GetTool());
    const RECT placed = Editor().CanvasPictures().front()->m_screenRect;

    chosen = &wide;
    Editor().OnFrameChosen();
    const CxImage* canvas = Editor().GetEditImageEntity()->GetImage();
    ASSERT_NE(nullptr, canvas);
    EXPECT_EQ(320u, canvas->GetWidth());
    EXPECT_EQ(100u, canvas->GetHeight());
    ASSERT_EQ(1u, Editor().CanvasPictures().size());
    EXPECT_EQ(placed.left, Editor().CanvasPictures().front()->m_screenRect.left);
    EXPECT_EQ(placed.bottom, Editor().CanvasPictures().front()->m_screenRect.bottom);

    Editor().FinishTool(TRUE);
    EXPECT_EQ(320u, Entity().GetImage()->GetWidth());
    EXPECT_EQ(100u, Entity().GetImage()->GetHeight());
}

// A red box on blue, 160 x 120, as a picture file.
CString WriteBoxPicture(mlt::test::CTempFolder& folder, const char16_t* name, int width, int height)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypePng);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool box = x >= width / 4 && x < width * 3 / 4 && y >= height / 4 && y < height * 3 / 4;
            picture.SetPixelColor(x, height - 1 - y, box ? RGB(210, 30, 20) : RGB(20, 60, 200));
        }
    const CString path = folder.File(name);
    EXPECT_TRUE(picture.Save(WideToUtf8(path).c_str(), kImageTypePng));
    return path;
}

// An off-screen surface the size of the editor view, for the editor to paint into.
class CMemoryView {
public:
    CMemoryView()
    {
        EXPECT_TRUE(m_dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(m_bitmap.CreateBitmap(kViewWidth, kViewHeight, 1, 32, nullptr));
        m_old = m_dc.SelectObject(&m_bitmap);
    }
    CMemoryView(const CMemoryView&) = delete;
    CMemoryView& operator=(const CMemoryView&) = delete;
    ~CMemoryView() { m_dc.SelectObject(m_old); }

    CDC& DC() { return m_dc; }
    // Paints the editor view; the edited picture's drawn rectangle.
    RECT Paint(CPictureEditor& editor)
    {
        editor.Paint(m_dc, CRect(0, 0, kViewWidth, kViewHeight));
        RECT drawn{};
        editor.GetEditImageEntity()->GetDrawRect(&drawn);
        return drawn;
    }

private:
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_old = nullptr;
};

// A face larger than the view, so that the editor shows it shrunk: skin, two red pupils and a red mouth.
struct RedEyeFace {
    static constexpr int kWidth = 1200;
    static constexpr int kHeight = 900;
    static constexpr int kPupilRadius = 30;
    static constexpr POINT kLeftPupil{400, 400};
    static constexpr POINT kRightPupil{800, 400};
    static constexpr RECT kMouth{500, 650, 700, 690};
    static constexpr COLORREF kSkin = RGB(230, 190, 160);
    static constexpr COLORREF kPupil = RGB(200, 20, 25);

    static CString Write(mlt::test::CTempFolder& folder)
    {
        CxImage picture(kWidth, kHeight, 24, kImageTypePng);
        const auto inPupil = [](int x, int y, POINT pupil) {
            return (x - pupil.x) * (x - pupil.x) + (y - pupil.y) * (y - pupil.y) <= kPupilRadius * kPupilRadius;
        };
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool red
                    = inPupil(x, y, kLeftPupil) || inPupil(x, y, kRightPupil) || CRect(kMouth).PtInRect(POINT{x, y});
                picture.SetPixelColor(x, kHeight - 1 - y, red ? kPupil : kSkin);
            }
        const CString path = folder.File(u"face.png");
        EXPECT_TRUE(picture.Save(WideToUtf8(path).c_str(), kImageTypePng));
        return path;
    }

    // y counted from the top.
    static bool IsRed(CMltImageEntity& entity, POINT at)
    {
        const RGBQUAD colour = entity.GetImage()->GetPixelColor(at.x, kHeight - 1 - at.y, false);
        return colour.rgbRed > 2 * std::max(colour.rgbGreen, colour.rgbBlue);
    }
};

// The red-eye tool: a rectangle drawn round a pupil by the mouse (the size cursor showing the way it opens) takes
// the red out of the preview there when the mouse is released; a click changes nothing; Apply makes both pupils
// one undoable step of the picture, the mouth outside the rectangles still red; Cancel leaves the picture alone.
TEST_F(PictureEditorTest, RedEyeRectanglesDrawnByTheMouseTakeTheRedOutOfThePupils)
{
    using Face = RedEyeFace;
    ASSERT_TRUE(Entity().LoadPicture({Face::Write(m_folder), 3, TRUE, FALSE}));
    CMemoryView view;
    for (const BOOL apply : {FALSE, TRUE}) {
        SCOPED_TRACE(apply ? "applied" : "cancelled");
        Click(1036);
        ASSERT_EQ(kEditToolRedEye, Editor().GetTool());
        const RECT drawn = view.Paint(Editor());
        CMltImageEntity& preview = *Editor().GetEditImageEntity();
        ASSERT_NE(&preview, &Entity());
        const float zoom = preview.GetZoom();
        ASSERT_LT(zoom, 0.6f);
        // Picture pixels to the view, from the drawn picture's corner.
        const auto shown = [&](int x, int y) {
            return POINT{
                static_cast<LONG>(static_cast<float>(x) * zoom), static_cast<LONG>(static_cast<float>(y) * zoom)};
        };
        const auto left = Face::kLeftPupil;
        const auto right = Face::kRightPupil;

        using enum MouseStep;
        PlayOnCanvas(Editor(), drawn, {{Press, shown(left.x, left.y)}, {Release, {}}});
        EXPECT_TRUE(Face::IsRed(preview, left));
        EXPECT_FALSE(Control(1058).IsWindowEnabled());

        PlayOnCanvas(
            Editor(), drawn, {{Press, shown(left.x - 45, left.y - 45)}, {Move, shown(left.x + 45, left.y + 45)}});
        EXPECT_EQ(IDC_SIZENWSE, Editor().CursorAt(shown(left.x + 45, left.y + 45)));
        PlayOnCanvas(Editor(), drawn, {{Release, {}}});
        EXPECT_FALSE(Face::IsRed(preview, left));
        EXPECT_TRUE(Face::IsRed(preview, right));
        EXPECT_TRUE(Face::IsRed(Entity(), left)); // the picture waits for Apply
        EXPECT_TRUE(Control(1058).IsWindowEnabled());
        view.Paint(Editor());

        // Up and to the right from beside the first rectangle: the other diagonal.
        PlayOnCanvas(
            Editor(), drawn, {{Press, shown(right.x - 45, right.y + 45)}, {Move, shown(right.x + 45, right.y - 45)}});
        EXPECT_EQ(IDC_SIZENESW, Editor().CursorAt(shown(right.x + 45, right.y - 45)));
        PlayOnCanvas(Editor(), drawn, {{Release, {}}});
        EXPECT_FALSE(Face::IsRed(preview, right));
        EXPECT_FALSE(Editor().IsDraggingOnCanvas());

        Click(apply ? 1058 : 1060);
        EXPECT_EQ(kEditToolNone, Editor().GetTool());
        EXPECT_EQ(!apply, Face::IsRed(Entity(), left));
        EXPECT_EQ(!apply, Face::IsRed(Entity(), right));
        EXPECT_TRUE(Face::IsRed(Entity(), POINT{Face::kMouth.left + 5, Face::kMouth.top + 5}));
        const RGBQUAD skin = Entity().GetImage()->GetPixelColor(left.x + 40, Face::kHeight - 1 - left.y, false);
        EXPECT_EQ(GetRValue(Face::kSkin), skin.rgbRed);
        EXPECT_EQ(apply, Editor().History().CanUndo());
    }
}

// An imported picture lands in the first slot on top, selected, with Apply usable; importing it again raises it;
// a right press on a composition picture offers its menu, whose delete removes it; Apply stamps the imported
// picture where it lies as one undoable step.
TEST_F(PictureEditorTest, APictureImportedOntoTheCompositionCanvasIsCommittedAsOneStep)
{
    const CString box = WriteBoxPicture(m_folder, u"box.png", 160, 120);
    EXPECT_FALSE(Editor().ImportPictureToCanvas(box));
    const CxImage frame = CompositionFrame();
    Editor().SetFrameSource([&frame] { return &frame; });
    Editor().StartTool(kEditToolComposition);
    ASSERT_EQ(kEditToolComposition, Editor().GetTool());
    auto& pictures = Editor().CanvasPictures();
    EXPECT_FALSE(Editor().ImportPictureToCanvas(m_folder.File(u"missing.png")));
    EXPECT_EQ(1u, pictures.size());

    ASSERT_TRUE(Editor().ImportPictureToCanvas(box));
    ASSERT_EQ(2u, pictures.size());
    CCanvasPicture& imported = *pictures.back();
    EXPECT_TRUE(imported.IsSelected());
    EXPECT_FALSE(pictures.front()->IsSelected());
    // 160 x 120 shrunk into the slot (4, 4, 100, 132), centred.
    const RECT slot = imported.m_screenRect;
    EXPECT_EQ(4, slot.left);
    EXPECT_EQ(32, slot.top);
    EXPECT_EQ(100, slot.right);
    EXPECT_EQ(104, slot.bottom);
    EXPECT_TRUE(Control(1058).IsWindowEnabled());

    // Moved by its body onto the canvas, 40 and 20 pixels in from its corner.
    RECT drawn{};
    Editor().GetEditImageEntity()->GetDrawRect(&drawn);
    using enum MouseStep;
    PlayOnCanvas(Editor(), RECT{},
        {{Press, {50, 90}}, {Move, {50 + drawn.left + 40 - 4, 90 + drawn.top + 20 - 32}}, {Release, {}}});
    ASSERT_EQ(drawn.left + 40, imported.m_screenRect.left);

    // The edited picture, now bare, is chosen with the right button and goes on top; a second import of the box
    // raises it again.
    EXPECT_EQ(CPictureEditor::CanvasMenu::CanvasPicture, Editor().MenuAt(POINT{50, 60}));
    EXPECT_EQ(&imported, pictures.front().get());
    EXPECT_TRUE(pictures.back()->IsSelected());
    ASSERT_TRUE(Editor().ImportPictureToCanvas(box));
    EXPECT_EQ(2u, pictures.size());
    EXPECT_EQ(&imported, pictures.back().get());
    EXPECT_TRUE(imported.IsSelected());
    EXPECT_FALSE(pictures.front()->IsSelected());

    // The edited picture's menu deletes it.
    ASSERT_EQ(CPictureEditor::CanvasMenu::CanvasPicture, Editor().MenuAt(POINT{50, 60}));
    {
        const mlt::test::CDialogAnswer yes = mlt::test::ClickOnce(IDOK);
        EXPECT_TRUE(Editor().DeleteSelectedCanvasPicture());
    }
    ASSERT_EQ(1u, pictures.size());
    EXPECT_TRUE(imported.IsSelected());

    Click(1058);
    EXPECT_FALSE(Editor().IsToolRunning());
    ASSERT_EQ(200u, Entity().GetImage()->GetWidth());
    // The box's red in the middle of the imported picture, its blue near its corner, the bare (black) canvas
    // beside it.
    const int bottom = 149;
    EXPECT_GT(PixelOf(Entity(), 40 + 48, bottom - (20 + 36)).rgbRed, 180);
    EXPECT_GT(PixelOf(Entity(), 40 + 4, bottom - (20 + 4)).rgbBlue, 150);
    EXPECT_EQ(0, PixelOf(Entity(), 20, bottom - 100).rgbGreen);
    Click(1052);
    EXPECT_EQ(64u, Entity().GetImage()->GetWidth());
    EXPECT_FALSE(Editor().History().CanUndo());
}

// The panel's composition button opens the tool on the frame chooser's first frame with the tool column gone
// and the import button shown; the import button brings a picture chosen on disk onto the canvas, and Apply
// makes the whole composition one undoable step.
TEST_F(PictureEditorTest, TheCompositionButtonsStartTheToolAndImportAChosenPicture)
{
    ::setenv("MIRELTO_DATA_DIR", WideToUtf8(m_folder.File(u"data")).c_str(), 1);
    RecomputeProgramFolder();
    std::filesystem::create_directories(ToFsPath(CViewPhotoFrame::FrameFolder()));
    ASSERT_TRUE(
        CompositionFrame().Save(WideToUtf8(CViewPhotoFrame::FrameFolder() + u"/green.jpg").c_str(), kImageTypeJpg));
    const CString box = WriteBoxPicture(m_folder, u"box.png", 160, 120);

    Click(1432);
    ASSERT_EQ(kEditToolComposition, Editor().GetTool());
    EXPECT_EQ(200u, Editor().GetEditImageEntity()->GetImage()->GetWidth());
    EXPECT_EQ(150u, Editor().GetEditImageEntity()->GetImage()->GetHeight());
    EXPECT_EQ(1u, Editor().CanvasPictures().size());
    EXPECT_TRUE(Panel().GetFrameView()->IsWindowVisible());
    EXPECT_TRUE(Control(1433).IsWindowVisible());
    EXPECT_FALSE(Control(1054).IsWindowVisible());
    EXPECT_FALSE(Control(1052).IsWindowVisible());
    EXPECT_TRUE(Control(1058).IsWindowEnabled());

    const CString title(u"从磁盘选择图片");
    AnswerPictureDialog(CString(), title);
    Click(1433);
    EXPECT_EQ(1u, Editor().CanvasPictures().size());
    AnswerPictureDialog(box, title);
    Click(1433);
    ASSERT_EQ(2u, Editor().CanvasPictures().size());
    EXPECT_EQ(box, Editor().CanvasPictures().back()->GetPath());
    EXPECT_TRUE(Editor().CanvasPictures().back()->IsSelected());
    EXPECT_EQ(kImportPictureByPath, Panel().m_importKind);
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(Panel().GetSafeHwnd(), "edit_tool_panel_composition");

    // The catalogue's faces are the window's to offer; the camera is its webcam command.
    ASSERT_TRUE(Control(1434).IsWindowVisible());
    Click(1434);
    EXPECT_EQ(1, m_window->faceOffers);
    EXPECT_EQ(kImportFaceKind, Panel().m_importKind);
    ASSERT_TRUE(Control(1724).IsWindowVisible());
    Click(1724);
    EXPECT_EQ(std::vector<UINT>{command_ids::kWebcamCaptureCommand}, m_window->commands);

    Click(1058);
    EXPECT_FALSE(Editor().IsToolRunning());
    EXPECT_FALSE(Control(1433).IsWindowVisible());
    EXPECT_FALSE(Control(1434).IsWindowVisible());
    EXPECT_FALSE(Control(1724).IsWindowVisible());
    EXPECT_TRUE(Control(1054).IsWindowVisible());
    EXPECT_EQ(200u, Entity().GetImage()->GetWidth());
    Click(1052);
    EXPECT_EQ(64u, Entity().GetImage()->GetWidth());
    EXPECT_FALSE(Editor().History().CanUndo());
    ::unsetenv("MIRELTO_DATA_DIR");
    RecomputeProgramFolder();
}

class CanvasCutOutTest : public PictureEditorTest {
protected:
    // The box picture opened in the background tool, a rectangle drawn around the box and cut out.
    CForegroundObject& CutOutTheBox(int width, int height)
    {
        OpenBoxPicture(width, height);
        DrawAround({width / 5, height / 5, width * 4 / 5, height * 4 / 5});
        EXPECT_TRUE(Editor().ExtractForeground());
        EXPECT_TRUE(mlt::test::PumpUntil([&] { return !Editor().IsCutting(); }));
        EXPECT_EQ(1u, Editor().Foregrounds().size());
        return *Editor().Foregrounds().front();
    }
    void OpenBoxPicture(int width, int height)
    {
        m_window->path = WriteBoxPicture(m_folder, u"box.png", width, height);
        ASSERT_TRUE(Entity().LoadPicture({m_window->path, 3, TRUE, FALSE}));
        const RECT area{0, 0, kViewWidth, kViewHeight};
        Entity().FitToRect(&area);
        Click(1042);
        ASSERT_EQ(kEditToolBackground, Editor().GetTool());
    }
    // A rectangle drawn around the box by the mouse, in picture pixels.
    void DrawAround(const RECT& picturePixels)
    {
        CMltImageEntity& shown = *Editor().GetEditImageEntity();
        RECT drawn{};
        shown.GetDrawRect(&drawn);
        const float zoom = shown.GetZoom();
        const auto at = [&](LONG x, LONG y) {
            return POINT{
                static_cast<LONG>(static_cast<float>(x) * zoom), static_cast<LONG>(static_cast<float>(y) * zoom)};
        };
        using enum MouseStep;
        PlayOnCanvas(Editor(), drawn,
            {{Press, at(picturePixels.left, picturePixels.top)}, {Move, at(picturePixels.right, picturePixels.bottom)},
                {Release, {}}});
    }
};

// The cut runs on its worker and the cut-out arrives selected; on a new background Apply stamps it where it lies,
// and one undo takes the whole composition back.
TEST_F(CanvasCutOutTest, CutOutArrivesFromItsWorkerAndIsCommittedAsOneStep)
{
    OpenBoxPicture(160, 120);
    DrawAround({30, 20, 130, 100});
    ASSERT_TRUE(Editor().ExtractForeground());
    EXPECT_TRUE(Editor().IsCutting());
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return !Editor().IsCutting(); }));
    ASSERT_EQ(1u, Editor().Foregrounds().size());
    CForegroundObject* cut = Editor().FindSelectedForeground();
    ASSERT_NE(nullptr, cut);
    EXPECT_TRUE(Control(1048).IsWindowVisible());
    EXPECT_TRUE(Control(1058).IsWindowEnabled());

    // A grey background of another size: the cut-out keeps its place on the canvas.
    const CString background = m_folder.File(u"background.jpg");
    ASSERT_TRUE(KnownPicture(320, 240).Save(WideToUtf8(background).c_str(), kImageTypeJpg));
    ASSERT_TRUE(Editor().ChooseBackground(background));
    Click(1058);
    EXPECT_FALSE(Editor().IsToolRunning());
    EXPECT_TRUE(Editor().Foregrounds().empty());
    ASSERT_EQ(320u, Entity().GetImage()->GetWidth());
    // Red where the box was stamped, grey beside it.
    int red = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            red += PixelOf(Entity(), x, y).rgbRed > 180 && PixelOf(Entity(), x, y).rgbBlue < 80 ? 1 : 0;
    EXPECT_GT(red, 50 * 40);
    EXPECT_LT(red, 110 * 80);

    Click(1052);
    EXPECT_EQ(160u, Entity().GetImage()->GetWidth());
    EXPECT_FALSE(Editor().History().CanUndo());
}

// The picture put on a new background stays the edited picture: saved, and saved again after a further change, it
// goes to its own file each time and never to the background's.
TEST_F(CanvasCutOutTest, APictureOnANewBackgroundIsSavedToItsOwnFile)
{
    CutOutTheBox(160, 120);
    const CString background = m_folder.File(u"background.jpg");
    ASSERT_TRUE(KnownPicture(320, 240).Save(WideToUtf8(background).c_str(), kImageTypeJpg));
    const std::string backgroundBytes = Bytes(background);
    ASSERT_TRUE(Editor().ChooseBackground(background));
    Click(1058);
    ASSERT_EQ(1, Editor().Save());
    BrightenBy(10);
    ASSERT_EQ(1, Editor().Save());

    EXPECT_EQ(backgroundBytes, Bytes(background));
    EXPECT_EQ((std::vector<CString>{m_window->path, m_window->path}), m_window->savedPaths);
    CxImage saved;
    ASSERT_TRUE(saved.Load(WideToUtf8(m_window->path).c_str(), kImageTypePng));
    EXPECT_EQ(320u, saved.GetWidth());
    EXPECT_EQ(kGrey + 10, saved.GetPixelColor(300, 220, false).rgbRed);
}

// Over the background tool's first rectangle (the inner half of the picture) the cursor tells what a press drags.
TEST_F(CanvasCutOutTest, CursorShowsWhatAPressOnTheRectangleDrags)
{
    OpenBoxPicture(160, 120);
    const RECT rect = NormalizedRect(Editor().GetToolRect());
    const LONG midX = (rect.left + rect.right) / 2;
    const LONG midY = (rect.top + rect.bottom) / 2;
    const struct {
        POINT at;
        LPCTSTR cursor;
    } cases[] = {
        {{midX, midY}, IDC_SIZEALL},
        {{rect.left, midY}, IDC_SIZEWE},
        {{midX, rect.bottom}, IDC_SIZENS},
        {{rect.right, rect.bottom}, IDC_SIZENWSE},
        {{rect.right, rect.top}, IDC_SIZENESW},
        {{rect.left - 20, rect.top - 20}, IDC_ARROW},
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.cursor, Editor().CursorAt(test.at)) << test.at.x << ", " << test.at.y;
}

// The outline marches, its black and white runs of five points swapping on each tick of the timer, which runs
// while a cut-out lies on the canvas.
TEST_F(CanvasCutOutTest, OutlineMarchesOnTheTimerUntilTheLastCutOutGoes)
{
    const CForegroundObject& cut = CutOutTheBox(160, 120);
    ASSERT_TRUE(cut.IsSelected());
    EXPECT_TRUE(m_window->outlineTimer);
    ASSERT_GE(cut.Outline().size(), 10u);
    CMemoryView view;
    const auto shownAt = [&](std::size_t index) {
        const POINT point = cut.Outline()[index];
        return view.DC().GetPixel(static_cast<int>(cut.Scale() * static_cast<float>(point.x)) + cut.Left(),
            static_cast<int>(cut.Scale() * static_cast<float>(point.y)) + cut.Top());
    };
    constexpr COLORREF kBlack = RGB(0, 0, 0);
    constexpr COLORREF kWhite = RGB(255, 255, 255);
    // Before the first tick, then after each of two.
    for (const auto& [ticks, first, sixth] :
        {std::tuple{0, kBlack, kWhite}, {1, kWhite, kBlack}, {2, kBlack, kWhite}}) {
        if (ticks > 0)
            Editor().AdvanceOutline();
        view.Paint(Editor());
        EXPECT_EQ(first, shownAt(0)) << ticks;
        EXPECT_EQ(first, shownAt(4)) << ticks;
        EXPECT_EQ(sixth, shownAt(5)) << ticks;
    }

    {
        const mlt::test::CDialogAnswer yes = mlt::test::ClickOnce(IDOK);
        EXPECT_TRUE(Editor().DeleteSelectedForeground());
    }
    EXPECT_TRUE(Editor().Foregrounds().empty());
    EXPECT_FALSE(m_window->outlineTimer);

    // Ending the tool stops it too.
    CutOutTheBox(160, 120);
    EXPECT_TRUE(m_window->outlineTimer);
    Click(1060);
    EXPECT_FALSE(m_window->outlineTimer);
}

// A new zoom shows the cut-outs at it from their places; a zoom at which the largest would not leave 100 pixels of
// the view free is held back, the slider with it.
TEST_F(CanvasCutOutTest, CutOutsFollowTheZoomAndHoldItBackWhenTooLarge)
{
    const int savedSlider = g_zoomSliderPos;
    CForegroundObject& cut = CutOutTheBox(800, 640);
    const RECT placed = cut.Frame();
    CMltImageEntity& shown = *Editor().GetEditImageEntity();
    g_zoomSliderPos = 10;
    Editor().ZoomChanged();
    const float fit = shown.GetZoom();
    ASSERT_LT(fit, 1.0f);
    // At the picture's own size the cut-out is larger than the view less 100 pixels.
    // The cut-out fits at the picture's own size, not beyond.
    ASSERT_LE(cut.Width(), kViewWidth - 100);
    ASSERT_GT(static_cast<float>(cut.Width()) * 1.3f, static_cast<float>(kViewWidth - 100));
    const struct {
        int slider;
        bool heldBack;
    } cases[] = {{14, false}, {10, false}, {20, false}, {21, true}, {30, true}, {12, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.slider);
        g_zoomSliderPos = test.slider;
        Editor().ZoomChanged();
        const float zoom = shown.GetZoom();
        EXPECT_FLOAT_EQ(zoom, cut.Scale());
        if (test.heldBack) {
            // Back to the picture's own size, the largest zoom at which the cut-out fits.
            EXPECT_EQ(20, g_zoomSliderPos);
            EXPECT_FLOAT_EQ(1.0f, zoom);
        } else {
            EXPECT_EQ(test.slider, g_zoomSliderPos);
            EXPECT_FLOAT_EQ(fit + (1.0f - fit) * static_cast<float>(test.slider - 10) * 0.1f, zoom);
        }
        const RECT frame = cut.Frame();
        EXPECT_EQ(placed.left, frame.left);
        EXPECT_EQ(placed.top, frame.top);
        EXPECT_EQ(static_cast<LONG>(static_cast<float>(cut.Width()) * zoom + placed.left), frame.right);
        EXPECT_EQ(static_cast<LONG>(static_cast<float>(cut.Height()) * zoom + placed.top), frame.bottom);
        EXPECT_LE(frame.right - frame.left, kViewWidth - 100);
        EXPECT_LE(frame.bottom - frame.top, kViewHeight - 100);
    }
    g_zoomSliderPos = savedSlider;
}

// A new cut stops the one under way, whose result never arrives; a cancel stops it and leaves nothing.
TEST_F(CanvasCutOutTest, NewCutOrCancelStopsTheRunningCut)
{
    OpenBoxPicture(1600, 1200);
    DrawAround({300, 200, 1300, 1000});
    ASSERT_TRUE(Editor().ExtractForeground());
    Editor().CancelRectangle();
    EXPECT_FALSE(Editor().IsCutting());
    mlt::test::PumpFor(100);
    EXPECT_TRUE(Editor().Foregrounds().empty());

    DrawAround({300, 200, 1300, 1000});
    ASSERT_TRUE(Editor().ExtractForeground());
    ASSERT_TRUE(Editor().ExtractForeground());
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return !Editor().IsCutting(); }));
    mlt::test::PumpFor(100);
    EXPECT_EQ(1u, Editor().Foregrounds().size());
    Click(1060);
    EXPECT_TRUE(Editor().Foregrounds().empty());
    EXPECT_FALSE(Editor().History().CanUndo());
}

TEST(JpegMetadata, TakesTheOriginalsMetadataSegmentsUpToItsScan)
{
    // An Exif segment, a JFIF header that is not metadata, a comment, then the scan.
    const std::vector<BYTE> original = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x04, 'E', 'x', 0xFF, 0xE0, 0x00, 0x03, 'J', 0xFF,
        0xFE, 0x00, 0x03, 'c', 0xFF, 0xDA, 0x00, 0x02};
    const std::vector<JpegMarker> markers = JpegMetadataMarkers(original);
    ASSERT_EQ(2U, markers.size());
    EXPECT_EQ(0xE1, markers[0].code);
    EXPECT_EQ((std::vector<BYTE>{'E', 'x'}), markers[0].data);
    EXPECT_EQ(0xFE, markers[1].code);
    EXPECT_EQ((std::vector<BYTE>{'c'}), markers[1].data);
    // A segment that runs past the end is not taken; bytes that are no JPEG carry nothing.
    EXPECT_TRUE(JpegMetadataMarkers(std::vector<BYTE>{0xFF, 0xD8, 0xFF, 0xE1, 0x10, 0x00, 'E'}).empty());
    EXPECT_TRUE(JpegMetadataMarkers(std::vector<BYTE>{'n', 'o'}).empty());
}

} // namespace

// --- The watermark and add-text tools.

namespace {

class MarkToolsTest : public PictureEditorTest {
protected:
    static constexpr int kLargeWidth = 300;
    static constexpr int kLargeHeight = 200;

    void SetUp() override
    {
        PictureEditorTest::SetUp();
        // A picture large enough for a text, smaller than the view: drawn at zoom 1; without loss, so that its
        // ground tells what the tools changed.
        m_window->path = m_folder.File(u"large.png");
        ASSERT_TRUE(KnownPicture(kLargeWidth, kLargeHeight).Save(WideToUtf8(m_window->path).c_str(), kImageTypePng));
        ASSERT_TRUE(Entity().LoadPicture({m_window->path, 3, TRUE, FALSE}));
    }

    // Paints the editor view into the memory view; the edited picture's drawn rectangle.
    RECT PaintView() { return m_memory.Paint(Editor()); }

    // Every picture pixel after Apply equals the view's pixel of the preview at zoom 1; returns the pixels the
    // tool changed, as their bounding rectangle.
    RECT ExpectApplyKeepsThePreview(const char* name)
    {
        const RECT drawn = PaintView();
        EXPECT_FLOAT_EQ(1.0f, Editor().GetEditImageEntity()->GetZoom()) << name;
        Click(1058);
        EXPECT_FALSE(Editor().IsToolRunning()) << name;
        CRect changed(kLargeWidth, kLargeHeight, 0, 0);
        int mismatches = 0;
        for (int y = 0; y < kLargeHeight; ++y) {
            for (int x = 0; x < kLargeWidth; ++x) {
                const RGBQUAD committed = Entity().GetImage()->GetPixelColor(x, kLargeHeight - 1 - y, false);
                const COLORREF previewed = m_view.GetPixel(drawn.left + x, drawn.top + y);
                // The mark's outline and handles lie over the preview.
                const bool decoration
                    = previewed == RGB(255, 0, 0) || previewed == RGB(0, 255, 255) || previewed == RGB(128, 128, 128);
                if (!decoration && RGB(committed.rgbRed, committed.rgbGreen, committed.rgbBlue) != previewed)
                    ++mismatches;
                const bool ground = x == 10 ? committed.rgbRed == 200 && committed.rgbBlue == 10
                                            : committed.rgbRed == kGrey && committed.rgbGreen == kGrey;
                if (!ground) {
                    changed.left = std::min<LONG>(changed.left, x);
                    changed.top = std::min<LONG>(changed.top, y);
                    changed.right = std::max<LONG>(changed.right, x + 1);
                    changed.bottom = std::max<LONG>(changed.bottom, y + 1);
                }
            }
        }
        EXPECT_EQ(0, mismatches) << name;
        return changed;
    }

    // A number typed into a box and what the box shows then.
    struct BoxCase {
        int box;
        const char16_t* typed;
        const char16_t* shown;
    };
    void ExpectBoxesShow(CWnd& view, std::initializer_list<BoxCase> cases)
    {
        for (const BoxCase& test : cases) {
            view.GetDlgItem(test.box)->SetWindowText(test.typed);
            EXPECT_EQ(CString(test.shown), TextOf(view, test.box))
                << test.box << " " << WideToUtf8(CString(test.typed));
        }
    }

    CAddWordView& TextView() { return *Panel().GetAddTextView(); }
    CWaterMarkView& MarkView() { return *Panel().GetWatermarkView(); }
    CBatWaterMarkView& BatchMarkView() { return *Panel().GetBatchWatermarkView(); }
    void ClickSpin(CWnd& view, int spin, bool up)
    {
        CWnd* arrows = view.GetDlgItem(spin);
        CRect client;
        arrows->GetClientRect(&client);
        const CPoint at(client.Width() / 2, up ? client.Height() / 4 : client.Height() * 3 / 4);
        mlt::test::SendMouse(arrows->GetSafeHwnd(), mlt::test::Mouse::LeftDown, at);
        mlt::test::SendMouse(arrows->GetSafeHwnd(), mlt::test::Mouse::LeftUp, at);
    }
    // The painted view over the drawn picture, row by row.
    std::vector<COLORREF> PaintedPicture()
    {
        const RECT drawn = PaintView();
        std::vector<COLORREF> pixels;
        for (LONG y = drawn.top; y < drawn.bottom; ++y)
            for (LONG x = drawn.left; x < drawn.right; ++x)
                pixels.push_back(m_view.GetPixel(x, y));
        return pixels;
    }
    void Tick(CWnd& view, int box) { view.GetDlgItem(box)->SendMessage(BM_CLICK, 0, 0); }
    CString TextOf(CWnd& view, int box)
    {
        CString text;
        view.GetDlgItem(box)->GetWindowText(text);
        return text;
    }
    void TypeInto(CWnd& view, int box, const std::u16string& text)
    {
        view.GetDlgItem(box)->SetFocus();
        mlt::test::TypeText(view.GetDlgItem(box)->GetSafeHwnd(), text);
    }

    // A mark of 40 x 20 pixels: blue, with a white band that its transparent colour leaves out of nothing.
    CString WriteMark()
    {
        CxImage mark(40, 20, 24, kImageTypePng);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                mark.SetPixelColor(x, y, y < 5 ? RGB(255, 255, 255) : RGB(20, 40, 220));
        const CString path = m_folder.File(u"mark.png");
        EXPECT_TRUE(mark.Save(WideToUtf8(path).c_str(), kImageTypePng));
        return path;
    }

    CMemoryView m_memory;
    CDC& m_view = m_memory.DC();
};

TEST_F(MarkToolsTest, EachSideViewShowsItsControlsWhole)
{
    const auto press = [](int button) {
        return [button](CEditToolPanel& panel) { panel.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); };
    };
    struct Case {
        const char* tool;
        std::function<void(CEditToolPanel&)> open;
        std::function<CDialog*(CEditToolPanel&)> view;
        UINT templateId;
    };
    const Case cases[] = {
        {"resize", press(1032), [](CEditToolPanel& p) { return p.GetResizeView(); }, CViewResize::IDD},
        {"watermark", press(1738), [](CEditToolPanel& p) { return p.GetWatermarkView(); }, CWaterMarkView::IDD},
        {"add text", press(1745), [](CEditToolPanel& p) { return p.GetAddTextView(); }, CAddWordView::IDD},
        {"batch watermark", [](CEditToolPanel& p) { p.OnBatchWatermark(); },
            [](CEditToolPanel& p) { return p.GetBatchWatermarkView(); }, CBatWaterMarkView::IDD},
        {"batch text", [](CEditToolPanel& p) { p.OnBatchAddText(); },
            [](CEditToolPanel& p) { return p.GetBatchAddTextView(); }, CBatAddWordView::IDD},
    };
    const DialogTemplate* const none = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        PaintView();
        c.open(Panel());
        CDialog& view = *c.view(Panel());
        ASSERT_TRUE(view.IsWindowVisible());
        const DialogTemplate* form = ProgramResourceModule().FindDialog(c.templateId);
        ASSERT_NE(none, form);
        CRect room;
        view.GetClientRect(&room);
        CRect panel;
        Panel().GetClientRect(&panel);
        Panel().ClientToScreen(&panel);
        view.ScreenToClient(&panel);
        room.IntersectRect(room, panel);
        // Where each shown control is: its window, or for a label without an id the template's place.
        std::vector<std::pair<const DialogItemTemplate*, CRect>> shown;
        for (const DialogItemTemplate& item : form->items) {
            CRect place(item.x, item.y, item.x + item.cx, item.y + item.cy);
            view.MapDialogRect(&place);
            if (CWnd* control = item.id == 65535 ? nullptr : view.GetDlgItem(static_cast<int>(item.id))) {
                if (!control->IsWindowVisible())
                    continue;
                control->GetWindowRect(&place);
                view.ScreenToClient(&place);
            } else if (!(item.style & WS_VISIBLE) || item.className == u"ComboBox") {
                continue;
            }
            shown.emplace_back(&item, place);
        }
        for (const auto& [item, place] : shown) {
            const std::string what
                = std::to_string(item->id) + " " + WideToUtf8(CString(std::u16string(item->text).c_str()));
            CRect inside;
            inside.IntersectRect(place, room);
            EXPECT_EQ(place, inside) << what << " lies whole in the view";
            for (const auto& [group, frame] : shown) {
                const bool isGroup = group->className == u"Button" && (group->style & 0xF) == BS_GROUPBOX;
                if (group == item || !isGroup || !frame.PtInRect(place.TopLeft()))
                    continue;
                CRect inGroup;
                inGroup.IntersectRect(place, frame);
                EXPECT_EQ(place, inGroup) << what << " ends inside the group it begins in";
            }
        }
        Click(1060);
    }
}

TEST_F(MarkToolsTest, AddedTextLooksAfterApplyAsItsPreviewShowedIt)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<int> boxes; // ticked in this order
        const char16_t* angle;
    };
    const Case cases[] = {
        {"plain", u"Mirelto 文字", {}, nullptr},
        {"underlined", u"Ab中", {1748}, nullptr},
        {"shadow", u"影子", {1756}, nullptr},
        {"hollow", u"空心 Hollow", {1755}, nullptr},
        {"transparent", u"透明", {1754}, nullptr},
        {"turned", u"转动", {1750}, u"90"},
        {"multi-line", u"一\n二", {}, nullptr},
    };
    for (const Case& test : cases) {
        PaintView();
        Click(1745);
        ASSERT_TRUE(TextView().IsWindowVisible()) << test.name;
        EXPECT_FALSE(Control(1058).IsWindowEnabled()) << test.name;
        for (const int box : test.boxes)
            Tick(TextView(), box);
        if (test.angle)
            static_cast<CEdit*>(TextView().GetDlgItem(1753))->SetWindowText(test.angle);
        TypeInto(TextView(), 1747, test.text);
        EXPECT_TRUE(Control(1058).IsWindowEnabled()) << test.name;
        const RECT changed = ExpectApplyKeepsThePreview(test.name);
        // The text lies in the picture's lower-right quarter, from where its box begins.
        EXPECT_GE(changed.left, kLargeWidth / 2 - 3) << test.name;
        EXPECT_GE(changed.top, kLargeHeight / 2 - 1) << test.name;
        EXPECT_LT(changed.left, changed.right) << test.name;
        EXPECT_FALSE(TextView().IsWindowVisible()) << test.name;
        // One undoable step.
        Click(1052);
        EXPECT_EQ(kGrey, Entity().GetImage()->GetPixelColor(kLargeWidth - 20, 20, false).rgbRed) << test.name;
        EXPECT_FALSE(Editor().History().CanUndo()) << test.name;
    }
}

TEST_F(MarkToolsTest, TextOfAnyScriptIsInkedWithItsOwnGlyphsWhateverTheFace)
{
    // Faces the desktop lacks fall back to one that has the glyphs: two characters never come out alike, as
    // boxes for missing glyphs would.
    for (const char16_t* face : {CAddWordView::kDefaultFace, u"DejaVu Sans", u"No Such Face 123"}) {
        TextStyle style;
        style.face = face;
        std::vector<std::vector<BYTE>> inks;
        for (const char16_t* text : {u"中", u"文", u"Ж", u"ا"}) {
            style.text = text;
            const TextLayer layer = BuildTextLayer(style, 1.0);
            ASSERT_FALSE(layer.IsEmpty()) << WideToUtf8(CString(face));
            EXPECT_GT(std::count_if(layer.text.begin(), layer.text.end(), [](BYTE value) { return value > 128; }), 10);
            inks.push_back(layer.text);
        }
        EXPECT_NE(inks[0], inks[1]) << WideToUtf8(CString(face));
    }
}

TEST_F(MarkToolsTest, TheTextViewKeepsItsEffectsApartAndItsNumbersInRange)
{
    PaintView();
    Click(1745);
    CAddWordView& view = TextView();
    // Effects exclude each other; only the transparent one opens the transparency box.
    Tick(view, 1756);
    Tick(view, 1754);
    EXPECT_FALSE(view.IsDlgButtonChecked(1756));
    EXPECT_TRUE(view.GetDlgItem(1586)->IsWindowEnabled());
    Tick(view, 1755);
    EXPECT_FALSE(view.IsDlgButtonChecked(1754));
    EXPECT_FALSE(view.GetDlgItem(1586)->IsWindowEnabled());
    Tick(view, 1756);
    EXPECT_FALSE(view.IsDlgButtonChecked(1755));
    Tick(view, 1750);
    EXPECT_TRUE(view.GetDlgItem(1753)->IsWindowEnabled());

    ExpectBoxesShow(view,
        {{1593, u"0", u"1"}, {1593, u"250", u"100"}, {1593, u"40", u"40"}, {1753, u"200", u"180"},
            {1753, u"-181", u"-180"}, {1586, u"-5", u"0"}, {1586, u"101", u"100"}, {1586, u"", u""}});
    // The text alone decides Apply.
    TypeInto(view, 1747, u"x");
    EXPECT_TRUE(Control(1058).IsWindowEnabled());
    view.GetDlgItem(1747)->SetWindowText(u"");
    view.SendMessage(
        WM_COMMAND, MAKEWPARAM(1747, EN_CHANGE), reinterpret_cast<LPARAM>(view.GetDlgItem(1747)->GetSafeHwnd()));
    EXPECT_FALSE(Control(1058).IsWindowEnabled());
    // A new start puts every setting back.
    Click(1060);
    Click(1745);
    EXPECT_EQ(CString(u"28"), TextOf(view, 1593));
    EXPECT_EQ(CString(u"宋体"), TextOf(view, 1257));
    EXPECT_FALSE(view.IsDlgButtonChecked(1750));
    EXPECT_FALSE(view.GetDlgItem(1753)->IsWindowEnabled());
    TypeInto(view, 1747, u"截图 Mirelto");
    Tick(view, 1756);
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(Panel().GetSafeHwnd(), "edit_tool_panel_add_text");
}

TEST_F(MarkToolsTest, AWatermarkLooksAfterApplyAsItsPreviewShowedIt)
{
    struct Case {
        const char* name;
        const char16_t* scale;
        std::vector<int> boxes;
        const char16_t* angle;
        const char16_t* transparency;
    };
    const Case cases[] = {
        {"as chosen", nullptr, {}, nullptr, nullptr},
        {"grown", u"150", {}, nullptr, u"80"},
        {"shrunk", u"60", {}, nullptr, u"100"},
        {"mirrored", nullptr, {1741}, nullptr, nullptr},
        {"turned", u"120", {1742}, u"30", nullptr},
        {"turned back", nullptr, {1742}, u"-45", u"30"},
    };
    const CString mark = WriteMark();
    for (const Case& test : cases) {
        Click(1738);
        ASSERT_TRUE(MarkView().IsWindowVisible()) << test.name;
        PaintView();
        ASSERT_TRUE(MarkView().ChooseMark(mark)) << test.name;
        EXPECT_TRUE(Control(1058).IsWindowEnabled()) << test.name;
        for (const int box : test.boxes)
            Tick(MarkView(), box);
        if (test.angle)
            MarkView().GetDlgItem(1744)->SetWindowText(test.angle);
        if (test.scale)
            MarkView().GetDlgItem(1587)->SetWindowText(test.scale);
        if (test.transparency)
            MarkView().GetDlgItem(1586)->SetWindowText(test.transparency);
        const RECT changed = ExpectApplyKeepsThePreview(test.name);
        // Centred on the picture.
        EXPECT_LT(changed.left, kLargeWidth / 2) << test.name;
        EXPECT_GT(changed.right, kLargeWidth / 2) << test.name;
        EXPECT_LT(changed.top, kLargeHeight / 2) << test.name;
        EXPECT_GT(changed.bottom, kLargeHeight / 2) << test.name;
        Click(1052);
        EXPECT_FALSE(Editor().History().CanUndo()) << test.name;
    }
}

TEST_F(MarkToolsTest, AWatermarkIsMovedAndSizedWithTheMouseAndItsNumbersStayInRange)
{
    Click(1738);
    PaintView();
    ASSERT_TRUE(MarkView().ChooseMark(WriteMark()));
    // A quarter of the picture's width: 75 pixels of a 40-pixel mark.
    EXPECT_EQ(CString(u"188"), TextOf(MarkView(), 1587));
    const RECT before = MarkView().MarkRect();
    const POINT middle{(before.left + before.right) / 2, (before.top + before.bottom) / 2};
    ASSERT_TRUE(Editor().PressOnCanvas(middle));
    Editor().MoveOnCanvas(POINT{middle.x - 20, middle.y + 10});
    Editor().ReleaseOnCanvas();
    const RECT moved = MarkView().MarkRect();
    EXPECT_EQ(before.left - 20, moved.left);
    EXPECT_EQ(before.top + 10, moved.top);
    // The right edge sizes it.
    const POINT edge{moved.right - 1, (moved.top + moved.bottom) / 2};
    ASSERT_TRUE(Editor().PressOnCanvas(edge));
    Editor().MoveOnCanvas(POINT{edge.x + 40, edge.y});
    Editor().ReleaseOnCanvas();
    EXPECT_GT(MarkView().MarkRect().right - MarkView().MarkRect().left, moved.right - moved.left + 30);
    // A corner does nothing.
    EXPECT_FALSE(Editor().PressOnCanvas(POINT{MarkView().MarkRect().left, MarkView().MarkRect().top}));

    ExpectBoxesShow(MarkView(),
        {{1587, u"1500", u"1000"}, {1587, u"0", u"1"}, {1744, u"100", u"90"}, {1744, u"-91", u"-90"},
            {1586, u"120", u"100"}});
    MarkView().GetDlgItem(1587)->SetWindowText(u"100");
    Tick(MarkView(), 1742);
    MarkView().GetDlgItem(1744)->SetWindowText(u"20");
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(Panel().GetSafeHwnd(), "edit_tool_panel_watermark");
    // Cancel leaves the picture and lets the mark go.
    Click(1060);
    EXPECT_FALSE(MarkView().HasMark());
    EXPECT_FALSE(Editor().History().CanUndo());
}

// A picture's quarters in four colours and what a pixel shows of them: 0 none, 1 to 4 the quarters.
CString WriteQuarters(mlt::test::CTempFolder& folder, int width, int height)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypePng);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            const bool upper = y < height / 2;
            const COLORREF colour
                = upper ? (left ? RGB(220, 20, 20) : RGB(20, 220, 20)) : (left ? RGB(20, 20, 220) : RGB(220, 220, 20));
            picture.SetPixelColor(x, height - 1 - y, colour);
        }
    const CString path = folder.File(u"quarters.png");
    EXPECT_TRUE(picture.Save(WideToUtf8(path).c_str(), kImageTypePng));
    return path;
}

int QuarterOf(COLORREF colour)
{
    const int red = GetRValue(colour);
    const int green = GetGValue(colour);
    const int blue = GetBValue(colour);
    if (red > 170 && green < 70 && blue < 70)
        return 1;
    if (green > 170 && red < 70 && blue < 70)
        return 2;
    if (blue > 170 && red < 70 && green < 70)
        return 3;
    if (red > 170 && green > 170 && blue < 70)
        return 4;
    return 0;
}

TEST_F(MarkToolsTest, TheTurnedPreviewShowsWhatApplyLeaves)
{
    constexpr COLORREF kGround = RGB(249, 249, 249);
    struct Case {
        const char* name;
        SIZE picture;
        int tenths; // of a degree, by the row's buttons
        bool crop;
    };
    const Case cases[] = {
        {"a little clockwise", {300, 200}, 125, false},
        {"back, cropped", {300, 200}, -300, true},
        {"a whole eighth, cropped", {300, 200}, 450, true},
        {"a little back, cropped", {300, 200}, -25, true},
        {"larger than the view, shrunk to fit", {1500, 1000}, 200, false},
        {"larger than the view, cropped", {1000, 1500}, -150, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        m_window->path = WriteQuarters(m_folder, test.picture.cx, test.picture.cy);
        ASSERT_TRUE(Entity().LoadPicture({m_window->path, 3, TRUE, FALSE}));
        Click(1044);
        ASSERT_EQ(kEditToolAngle, Editor().GetTool());
        if (test.crop != (Panel().IsCropEdgesChecked() == TRUE))
            Tick(Panel(), 1372);
        for (int step = 0; step < std::abs(test.tenths); ++step)
            Click(test.tenths > 0 ? 1226 : 1229);
        const float degrees = static_cast<float>(test.tenths) / 10;
        ASSERT_FLOAT_EQ(degrees, Panel().m_angle);
        PaintView();
        const TurnedOutline outline = FitTurnedPicture(test.picture, degrees, {kViewWidth, kViewHeight});
        const double scale = outline.scale;
        const CRect inner(outline.inner);
        EXPECT_EQ(inner, CRect(Editor().GetToolRect()));
        // Where the turned picture lies on the view, and what of it Apply keeps.
        const auto [minX, maxX]
            = std::minmax({outline.corners[0].x, outline.corners[1].x, outline.corners[2].x, outline.corners[3].x});
        const auto [minY, maxY]
            = std::minmax({outline.corners[0].y, outline.corners[1].y, outline.corners[2].y, outline.corners[3].y});
        const CRect turned(minX, minY, maxX + 1, maxY + 1);
        const CRect kept = test.crop ? inner : turned;
        // Cropped, only the view's ground shows beyond the inner rectangle.
        for (int x = turned.left; test.crop && x < turned.right; x += 5) {
            EXPECT_EQ(kGround, m_view.GetPixel(x, inner.top - 2)) << x;
            EXPECT_EQ(kGround, m_view.GetPixel(x, inner.bottom + 1)) << x;
        }

        Click(1058);
        ASSERT_FALSE(Editor().IsToolRunning());
        const CxImage& applied = *Entity().GetImage();
        const auto appliedWidth = static_cast<int>(applied.GetWidth());
        const auto appliedHeight = static_cast<int>(applied.GetHeight());
        EXPECT_NEAR(kept.Width() / scale, appliedWidth, 2 / scale);
        EXPECT_NEAR(kept.Height() / scale, appliedHeight, 2 / scale);
        // Every pixel that clearly shows a quarter after Apply shows the same quarter where the preview showed
        // it, give or take the view pixel's neighbours; and the preview showed every quarter Apply kept.
        int compared = 0;
        int mismatches = 0;
        std::set<int> quartersKept;
        const int step = static_cast<int>(std::ceil(3 / scale));
        for (int y = 0; y < appliedHeight; y += step)
            for (int x = 0; x < appliedWidth; x += step) {
                const RGBQUAD pixel = applied.GetPixelColor(x, appliedHeight - 1 - y, false);
                const int quarter = QuarterOf(RGB(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue));
                if (quarter == 0)
                    continue;
                quartersKept.insert(quarter);
                ++compared;
                bool shown = false;
                for (int dy = -2; dy <= 2 && !shown; ++dy)
                    for (int dx = -2; dx <= 2 && !shown; ++dx)
                        shown = QuarterOf(m_view.GetPixel(kept.left + static_cast<int>(std::lround(x * scale)) + dx,
                                    kept.top + static_cast<int>(std::lround(y * scale)) + dy))
                            == quarter;
                mismatches += shown ? 0 : 1;
            }
        EXPECT_GT(compared, 100);
        EXPECT_EQ(0, mismatches);
        EXPECT_EQ(4U, quartersKept.size());
        Click(1052);
    }
}

TEST_F(MarkToolsTest, TheCompositionPreviewShowsWhatApplyLeaves)
{
    // A frame with a green band 5 pixels wide round a white window, and a canvas ground of its own colour.
    constexpr int kFrameWidth = 200;
    constexpr int kFrameHeight = 150;
    CxImage frame(kFrameWidth, kFrameHeight, 24, kImageTypeJpg);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const bool band = x < 5 || y < 5 || x >= kFrameWidth - 5 || y >= kFrameHeight - 5;
            frame.SetPixelColor(x, y, band ? RGB(0, 200, 0) : RGB(255, 255, 255));
        }
    Editor().SetFrameSource([&frame] { return &frame; });
    Panel().m_editColor = RGBQUAD{230, 160, 40, 0};
    Editor().StartTool(kEditToolComposition);
    ASSERT_EQ(kEditToolComposition, Editor().GetTool());
    const RECT canvas = PaintView();
    ASSERT_FLOAT_EQ(1.0f, Editor().GetEditImageEntity()->GetZoom());
    // The edited picture moved from its first place onto the canvas, 30 pixels in from its top-left corner.
    CCanvasPicture& placed = *Editor().CanvasPictures().front();
    const POINT grip{(placed.m_screenRect.left + placed.m_screenRect.right) / 2,
        (placed.m_screenRect.top + placed.m_screenRect.bottom) / 2};
    using enum MouseStep;
    PlayOnCanvas(Editor(), RECT{},
        {{Press, grip},
            {Move,
                {grip.x + canvas.left + 30 - placed.m_screenRect.left,
                    grip.y + canvas.top + 30 - placed.m_screenRect.top}},
            {Release, {}}});
    const CRect shown(placed.m_screenRect);
    PaintView();
    // The canvas's outline and the picture's outline and handles lie over the preview.
    const auto decoration = [&](int x, int y) {
        const CRect outerFrame(canvas);
        const bool onCanvasEdge
            = x == outerFrame.left || y == outerFrame.top || x == outerFrame.right - 1 || y == outerFrame.bottom - 1;
        CRect picture = shown;
        picture.InflateRect(5, 5);
        CRect pictureInside = shown;
        pictureInside.DeflateRect(5, 5);
        const bool onPictureEdge = picture.PtInRect(CPoint(x, y)) && !pictureInside.PtInRect(CPoint(x, y));
        return onCanvasEdge || onPictureEdge;
    };

    Click(1058);
    ASSERT_FALSE(Editor().IsToolRunning());
    ASSERT_EQ(static_cast<DWORD>(kFrameWidth), Entity().GetImage()->GetWidth());
    int mismatches = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            if (decoration(canvas.left + x, canvas.top + y))
                continue;
            const RGBQUAD committed = Entity().GetImage()->GetPixelColor(x, kFrameHeight - 1 - y, false);
            const COLORREF previewed = m_view.GetPixel(canvas.left + x, canvas.top + y);
            const bool near = std::abs(committed.rgbRed - GetRValue(previewed)) < 48
                && std::abs(committed.rgbGreen - GetGValue(previewed)) < 48
                && std::abs(committed.rgbBlue - GetBValue(previewed)) < 48;
            mismatches += near ? 0 : 1;
        }
    EXPECT_EQ(0, mismatches);
    // Ground, band and picture each where they belong.
    EXPECT_EQ(RGB(40, 160, 230), m_view.GetPixel(canvas.right - 20, canvas.bottom - 20));
    EXPECT_EQ(RGB(0, 200, 0), m_view.GetPixel(canvas.left + 2, canvas.top + 70));
    EXPECT_EQ(RGB(kGrey, kGrey, kGrey), m_view.GetPixel(shown.left + 40, shown.top + 20));
}

class BatchTextTest : public MarkToolsTest {
protected:
    void SetUp() override
    {
        MarkToolsTest::SetUp();
        PaintView();
        Panel().OnBatchAddText();
    }

    CBatAddWordView& View() { return *Panel().GetBatchAddTextView(); }
    void ChoosePosition(int position)
    {
        CWnd& list = *View().GetDlgItem(1777);
        list.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(position), 0);
        View().SendMessage(WM_COMMAND, MAKEWPARAM(1777, CBN_CLOSEUP), reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
    }
    bool Enabled(int box) { return View().GetDlgItem(box)->IsWindowEnabled() != FALSE; }
};

TEST_F(BatchTextTest, ThePositionOpensTheOffsetsItUsesAndTheOutputChoiceTheFolderButton)
{
    ASSERT_TRUE(View().IsWindowVisible());
    EXPECT_EQ(kEditToolBatchAddText, Editor().GetTool());
    // The start: the centre without offsets, the pictures written over.
    EXPECT_EQ(4, View().GetDlgItem(1777)->SendMessage(CB_GETCURSEL, 0, 0));
    EXPECT_EQ(CString(u"0"), TextOf(View(), 1780));
    EXPECT_TRUE(View().Output().overwrite);
    EXPECT_FALSE(Enabled(1416));

    const struct {
        int position;
        bool horizontal;
        bool vertical;
    } positions[] = {{0, true, true}, {1, false, true}, {2, true, true}, {3, true, false}, {4, false, false},
        {5, true, false}, {6, true, true}, {7, false, true}, {8, true, true}};
    for (const auto& test : positions) {
        ChoosePosition(test.position);
        // Each box goes with its arrows.
        EXPECT_EQ(test.horizontal, Enabled(1780)) << test.position;
        EXPECT_EQ(test.horizontal, Enabled(1757)) << test.position;
        EXPECT_EQ(test.vertical, Enabled(1789)) << test.position;
        EXPECT_EQ(test.vertical, Enabled(1759)) << test.position;
    }
    // The text's own boxes keep their limits here too.
    ExpectBoxesShow(View(),
        {{1780, u"150", u"100"}, {1789, u"-3", u"0"}, {1780, u"12", u"12"}, {1789, u"7", u"7"}, {1593, u"0", u"1"},
            {1753, u"200", u"180"}});
    const BatchPlacement placement = View().Placement();
    EXPECT_EQ(8, placement.position);
    EXPECT_EQ(12, placement.marginX);
    EXPECT_EQ(7, placement.marginY);

    Tick(View(), 1781);
    EXPECT_TRUE(Enabled(1416));
    EXPECT_FALSE(View().Output().overwrite);
    Tick(View(), 1791);
    EXPECT_FALSE(Enabled(1416));
    EXPECT_TRUE(View().Output().overwrite);

    // A new start puts the place and the output back; the text's settings too.
    Tick(View(), 1781);
    View().GetDlgItem(1758)->SetWindowText(u"/pictures/out/");
    Click(1060);
    EXPECT_FALSE(View().IsWindowVisible());
    Panel().OnBatchAddText();
    EXPECT_EQ(4, View().GetDlgItem(1777)->SendMessage(CB_GETCURSEL, 0, 0));
    EXPECT_EQ(CString(u"0"), TextOf(View(), 1789));
    EXPECT_FALSE(Enabled(1780));
    EXPECT_TRUE(View().Output().overwrite);
    EXPECT_EQ(CString(u"/pictures/out/"), View().Output().folder);
    EXPECT_EQ(CString(u"28"), TextOf(View(), 1593));

    TypeInto(View(), 1747, u"批量 Mirelto");
    EXPECT_TRUE(Control(1058).IsWindowEnabled());
    ChoosePosition(2);
    Tick(View(), 1756);
    Tick(View(), 1781);
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(Panel().GetSafeHwnd(), "edit_tool_panel_batch_text");
}

TEST_F(BatchTextTest, ThePreviewShowsTheMaskWhereTheRunWritesItOnEveryPicture)
{
    const CString out = m_folder.File(u"out");
    ASSERT_TRUE(CreateFolder(out));
    std::vector<CString> pictures{m_window->path};
    for (const auto& [name, width, height] : {std::tuple{u"b.png", 120, 90}, std::tuple{u"c.png", 240, 60}}) {
        pictures.push_back(m_folder.File(name));
        ASSERT_TRUE(KnownPicture(width, height).Save(WideToUtf8(pictures.back()).c_str(), kImageTypePng));
    }
    struct Case {
        const char* name;
        std::vector<int> boxes; // ticked in this order
        bool halfGround; // black text at 50 % keeps half the ground's colour
    };
    const Case cases[] = {{"plain", {}, false}, {"shadow", {1756}, false}, {"transparent", {1754}, true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (const CString& file : pictures)
            DeleteFile(PathJoin(out, PathFileName(file)));
        Click(1060);
        Panel().OnBatchAddText();
        for (const int box : test.boxes)
            Tick(View(), box);
        ChoosePosition(8);
        View().GetDlgItem(1780)->SetWindowText(u"10");
        View().GetDlgItem(1789)->SetWindowText(u"20");
        TypeInto(View(), 1747, u"批量 Ab");
        const RECT drawn = PaintView();
        const CxImage mask = Editor().GetTextMask();
        ASSERT_TRUE(mask.IsValid());
        const int maskWidth = static_cast<int>(mask.GetWidth());
        const int maskHeight = static_cast<int>(mask.GetHeight());
        const auto ink = [&](COLORREF ground) {
            return test.halfGround ? RGB(GetRValue(ground) / 2, GetGValue(ground) / 2, GetBValue(ground) / 2) : 0;
        };
        const auto groundAt = [](int x) { return x == 10 ? RGB(200, 40, 10) : RGB(kGrey, kGrey, kGrey); };
        const auto inMask = [&](int width, int height, int x, int y) {
            // Bottom-right, 10 pixels from the right edge and 20 from the bottom one.
            const int c = x - (width - 10 - maskWidth);
            const int r = y - (height - 20 - maskHeight);
            return c >= 0 && r >= 0 && c < maskWidth && r < maskHeight
                && mask.GetPixelColor(c, maskHeight - 1 - r, false).rgbRed == 255;
        };

        // The preview changes exactly the mask's pixels, to the text colour.
        int textPixels = 0;
        for (int y = 0; y < kLargeHeight; ++y) {
            for (int x = 0; x < kLargeWidth; ++x) {
                const COLORREF expected = inMask(kLargeWidth, kLargeHeight, x, y) ? ink(groundAt(x)) : groundAt(x);
                textPixels += inMask(kLargeWidth, kLargeHeight, x, y) ? 1 : 0;
                ASSERT_EQ(expected, m_view.GetPixel(drawn.left + x, drawn.top + y)) << x << " " << y;
            }
        }
        EXPECT_GT(textPixels, 50);

        // The run over three pictures into a new folder: each gets the same text at its own bottom-right.
        Tick(View(), 1781);
        View().GetDlgItem(1758)->SetWindowText(out + u"/");
        const BatchRunResult result = RunBatchStamp(pictures, View().StampFor(mask), View().Output(), nullptr, 1);
        EXPECT_EQ(3, result.written);
        EXPECT_TRUE(result.failures.empty());
        for (const CString& source : pictures) {
            CxImage written;
            ASSERT_TRUE(written.Load(WideToUtf8(PathJoin(out, PathFileName(source))).c_str(), kImageTypePng));
            const int width = static_cast<int>(written.GetWidth());
            const int height = static_cast<int>(written.GetHeight());
            int changed = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const RGBQUAD pixel = written.GetPixelColor(x, height - 1 - y, false);
                    const COLORREF colour = RGB(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue);
                    const bool text = inMask(width, height, x, y);
                    changed += text ? 1 : 0;
                    ASSERT_EQ(text ? ink(groundAt(x)) : groundAt(x), colour)
                        << WideToUtf8(source) << " " << x << " " << y;
                }
            }
            EXPECT_GT(changed, 20) << WideToUtf8(source);
        }
    }
}

TEST_F(MarkToolsTest, AWatermarkSpinStepsItsBoxAndThePreviewFollows)
{
    struct Case {
        const char* name;
        int tick; // a box ticked first, or 0
        int spin;
        int box;
        const char16_t* typed; // into the box first, or nothing
        bool up;
        const char16_t* shown;
        bool resizes;
    };
    // A step of the size crosses a whole pixel of the 40 x 20 mark only now and then: here it does.
    const Case cases[] = {
        {"size", 0, 1745, 1587, u"149", true, u"150", true},
        {"transparency", 0, 1739, 1586, nullptr, false, u"49", false},
        {"angle", 1742, 1743, 1744, nullptr, true, u"1", true},
    };
    const CString mark = WriteMark();
    for (const Case& test : cases) {
        Click(1738);
        EXPECT_FALSE(MarkView().GetDlgItem(1743)->IsWindowEnabled()) << test.name << ": turning is off";
        PaintView();
        ASSERT_TRUE(MarkView().ChooseMark(mark)) << test.name;
        if (test.tick)
            Tick(MarkView(), test.tick);
        if (test.typed)
            MarkView().GetDlgItem(test.box)->SetWindowText(test.typed);
        const RECT before = MarkView().MarkRect();
        const std::vector<COLORREF> shownBefore = PaintedPicture();
        ClickSpin(MarkView(), test.spin, test.up);
        EXPECT_EQ(CString(test.shown), TextOf(MarkView(), test.box)) << test.name;
        EXPECT_EQ(test.resizes, CRect(before) != CRect(MarkView().MarkRect())) << test.name;
        EXPECT_NE(shownBefore, PaintedPicture()) << test.name;
        ExpectApplyKeepsThePreview(test.name);
        Click(1052);
    }
    // The arrows stop at their ends, short of what typing allows.
    Click(1738);
    struct End {
        int spin;
        int box;
        const char16_t* top;
    };
    for (const End end : {End{1745, 1587, u"400"}, End{1739, 1586, u"100"}}) {
        MarkView().GetDlgItem(end.box)->SetWindowText(end.top);
        ClickSpin(MarkView(), end.spin, true);
        EXPECT_EQ(CString(end.top), TextOf(MarkView(), end.box)) << end.spin;
    }
    Click(1060);
}

TEST_F(MarkToolsTest, TheBatchMarkSnapsToItsPlaceAndItsOffsetsStepWithTheirSpins)
{
    Panel().OnBatchWatermark();
    CBatWaterMarkView& view = BatchMarkView();
    ASSERT_TRUE(view.IsWindowVisible());
    const RECT drawn = PaintView();
    ASSERT_TRUE(view.ChooseMark(WriteMark()));
    const auto centreOf = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    EXPECT_NEAR(centreOf(drawn).x, centreOf(view.MarkRect()).x, 1);
    EXPECT_NEAR(centreOf(drawn).y, centreOf(view.MarkRect()).y, 1);
    // Centred, the offsets mean nothing: their boxes and spins are off.
    for (const int id : {1780, 1757, 1789, 1759})
        EXPECT_FALSE(view.GetDlgItem(id)->IsWindowEnabled()) << id;

    const auto choosePosition = [&](int position) {
        auto* list = static_cast<CComboBox*>(view.GetDlgItem(1777));
        list->SetCurSel(position);
        view.SendMessage(WM_COMMAND, MAKEWPARAM(1777, CBN_CLOSEUP), reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
    };
    choosePosition(kBatchBottomRight);
    view.GetDlgItem(1780)->SetWindowText(u"10");
    view.GetDlgItem(1789)->SetWindowText(u"20");
    EXPECT_EQ(drawn.right - 10, view.MarkRect().right);
    EXPECT_EQ(drawn.bottom - 20, view.MarkRect().bottom);
    ClickSpin(view, 1757, true);
    ClickSpin(view, 1759, false);
    EXPECT_EQ(CString(u"11"), TextOf(view, 1780));
    EXPECT_EQ(CString(u"19"), TextOf(view, 1789));
    EXPECT_EQ(drawn.right - 11, view.MarkRect().right);
    EXPECT_EQ(drawn.bottom - 19, view.MarkRect().bottom);
    // A new size or turn keeps the mark at its place.
    view.GetDlgItem(1587)->SetWindowText(u"149");
    const LONG width = view.MarkRect().right - view.MarkRect().left;
    ClickSpin(view, 1745, true);
    EXPECT_GT(view.MarkRect().right - view.MarkRect().left, width);
    EXPECT_EQ(drawn.right - 11, view.MarkRect().right);
    Tick(view, 1742);
    ClickSpin(view, 1743, true);
    EXPECT_EQ(CString(u"1"), TextOf(view, 1744));
    EXPECT_EQ(drawn.bottom - 19, view.MarkRect().bottom);

    // The preview shows the mark inside its rectangle, outlined, without the sizing handles of the single tool.
    PaintView();
    const CRect mark(view.MarkRect());
    // The turned mark at the picture's pixels may reach a pixel beyond its rectangle on the view.
    const CRect near(mark.left - 1, mark.top - 1, mark.right + 2, mark.bottom + 2);
    int marked = 0;
    int handles = 0;
    for (int y = drawn.top; y < drawn.bottom; ++y) {
        for (int x = drawn.left; x < drawn.right; ++x) {
            const COLORREF pixel = m_view.GetPixel(x, y);
            handles += pixel == RGB(0, 255, 255) ? 1 : 0;
            const bool ground = GetRValue(pixel) == kGrey && GetGValue(pixel) == kGrey;
            if (!ground && x != drawn.left + 10) {
                EXPECT_TRUE(near.PtInRect(CPoint(x, y))) << x << "," << y;
                ++marked;
            }
        }
    }
    EXPECT_GT(marked, mark.Width() * mark.Height() / 2);
    EXPECT_EQ(0, handles);

    choosePosition(kBatchTopCentre);
    EXPECT_FALSE(view.GetDlgItem(1757)->IsWindowEnabled());
    EXPECT_TRUE(view.GetDlgItem(1759)->IsWindowEnabled());
    EXPECT_EQ(drawn.top + 19, view.MarkRect().top);
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(Panel().GetSafeHwnd(), "edit_tool_panel_batch_watermark");
    Click(1060);
    EXPECT_FALSE(view.HasMark());
}

TEST(WatermarkGeometry, PlacementCornersAndHits)
{
    // A 400 x 100 mark on a picture drawn 800 x 600 at zoom 0.5: a quarter of the width, 200 pixels, is 100 %.
    EXPECT_EQ(100, InitialMarkScale(MarkShape{400, 100, 100, 0, false, 0.5f}, RECT{0, 0, 800, 600}));
    // Taller pictures keep a wide mark to a quarter of their height.
    EXPECT_EQ(25, InitialMarkScale(MarkShape{100, 100, 100, 0, false, 1.0f}, RECT{0, 0, 800, 100}));

    const MarkShape upright{40, 20, 100, 0, false, 1.0f};
    const MarkPlacement centred = PlaceMark(upright, RECT{0, 0, 200, 100}, POINT{}, false);
    EXPECT_EQ(80, centred.rect.left);
    EXPECT_EQ(40, centred.rect.top);
    EXPECT_EQ(120, centred.rect.right);
    EXPECT_EQ(60, centred.rect.bottom);

    const MarkShape turned{40, 20, 100, 90, true, 1.0f};
    const MarkPlacement quarter = PlaceMark(turned, RECT{}, POINT{100, 50}, true);
    EXPECT_EQ(20, quarter.rect.right - quarter.rect.left);
    EXPECT_EQ(40, quarter.rect.bottom - quarter.rect.top);

    const MarkShape tilted{40, 20, 100, 30, true, 1.0f};
    const RECT rect = PlaceMark(tilted, RECT{}, POINT{100, 100}, true).rect;
    const std::array<POINT, 4> corners = TurnedMarkCorners(tilted, rect);
    // Each corner touches one side of the bounding rectangle.
    EXPECT_EQ(rect.top, corners[0].y);
    EXPECT_EQ(rect.right, corners[1].x);
    EXPECT_EQ(rect.bottom, corners[2].y);
    EXPECT_EQ(rect.left, corners[3].x);
    EXPECT_EQ(1, HitTestTurnedMark(tilted, rect, POINT{100, 100}));
    EXPECT_EQ(4, HitTestTurnedMark(tilted, rect, POINT{corners[0].x, corners[0].y - 3}));
    EXPECT_EQ(3, HitTestTurnedMark(tilted, rect, POINT{corners[1].x + 3, corners[1].y}));
    EXPECT_EQ(-1, HitTestTurnedMark(tilted, rect, POINT{rect.left, rect.top}));
}

} // namespace
