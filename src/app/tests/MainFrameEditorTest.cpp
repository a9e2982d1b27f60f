// The picture editor inside the main window: an edit stays with the file it began from while the list moves on
// under it, the program's own delete of that file asks about the edit first, and closing the window with an
// unsaved edit asks as every other way out of the editor does.

#include "CommandsFrameFixture.h"

#include "ComTestSupport.h"
#include "FileSystem.h"
#include "ProgramCommandIds.h"
#include "WindowSystem.h"

#include <map>

namespace {

constexpr int kBrightnessTool = 1054;
constexpr int kBrightnessPlus = 1226;
constexpr int kApply = 1058;
constexpr int kUndo = 1052;
constexpr char kSaveQuestion[] = "\n图像已经改动，是否要保存图像?";

// The files of a folder by name, with a digest of their bytes.
std::map<std::string, std::size_t> FilesWithBytes(const CString& folder)
{
    std::map<std::string, std::size_t> files;
    for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(folder))) {
        if (!entry.is_regular_file())
            continue;
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(FromFsPath(entry.path()), bytes));
        files[entry.path().filename().string()] = std::hash<std::string>{}(bytes);
    }
    return files;
}

class MainFrameEditor : public CommandsFrameFixture {
protected:
    // Opens the folder (a.jpg and b.jpg), takes a.jpg into the editor and applies `changes` brightenings to it.
    CCommandsTestFrame& EditFirstPicture(int changes)
    {
        CCommandsTestFrame& frame = Open();
        EXPECT_TRUE(ShowFolder(m_folder));
        g_thumbnailPanel.SelectIndex(0);
        Command(command_ids::kEditPictureCommand);
        EXPECT_EQ(m_edited, frame.m_pictureEntity.m_path);
        for (int change = 0; change < changes; ++change) {
            Click(kBrightnessTool);
            for (int step = 0; step < 20; ++step)
                Click(kBrightnessPlus);
            Click(kApply);
        }
        EXPECT_TRUE(frame.m_editor.History().CanUndo());
        return frame;
    }
    void Click(int id)
    {
        m_frame->m_editToolPanel.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
    }
    std::vector<std::string> Trashed() const
    {
        const CString files = m_home.Path() + u"/Trash/files";
        std::vector<std::string> names;
        if (IsFolder(files)) {
            for (const auto& [name, bytes] : FilesWithBytes(files))
                names.push_back(name);
        }
        return names;
    }

    // The history's files and the trash in folders of the test's own.
    mlt::test::CTempFolder m_home;
    mlt::test::CScopedEnvironment m_cache{"XDG_CACHE_HOME", WideToUtf8(m_home.File(u"cache"))};
    mlt::test::CScopedEnvironment m_data{"XDG_DATA_HOME", WideToUtf8(m_home.Path())};
    const CString m_folder = MakeFolder(u"pictures", {u"a.jpg", u"b.jpg"});
    const CString m_edited = m_folder + u"/a.jpg";
    const CString m_other = m_folder + u"/b.jpg";
};

// The list is read again, then another program takes the edited picture out of the folder and the grid's current
// picture becomes another one: the editor keeps showing the edit, and Save, finding the file gone, asks for a name
// instead of writing over the picture that took its place.
TEST_F(MainFrameEditor, AnEditStaysWithItsFileWhenTheListMovesOnAndNeverReachesAnotherPicture)
{
    CCommandsTestFrame& frame = EditFirstPicture(2);
    const RGBQUAD edited = frame.m_pictureEntity.GetImage()->GetPixelColor(4, 4, false);

    Command(command_ids::kRefreshViewCommand);
    ASSERT_TRUE(ReloadEnds());
    // The reload hands the list's current item to the views by a task of its own, which runs before this one.
    bool drained = false;
    mlt::gui::PostToUiThread([&drained] { drained = true; });
    ASSERT_TRUE(mlt::test::PumpUntil([&drained] { return drained; }));
    EXPECT_EQ(edited.rgbRed, frame.m_pictureEntity.GetImage()->GetPixelColor(4, 4, false).rgbRed)
        << "the edit is still on view";

    const CString moved = m_pictures.File(u"a moved away.jpg");
    std::filesystem::rename(ToFsPath(m_edited), ToFsPath(moved));
    const auto before = FilesWithBytes(m_folder);
    std::string movedBytes;
    ASSERT_TRUE(ReadWholeFile(moved, movedBytes));

    // The folder monitor's report reaches the window: the grid's current picture is now the next one.
    frame.DiskChanges().OnFileRemoved(m_edited);
    ASSERT_EQ(m_other, g_thumbnailPanel.GetCurrentPath());
    EXPECT_EQ(m_edited, frame.m_pictureEntity.m_path) << "the editor shows the edited picture still";

    Click(kUndo);
    {
        // The message that the file is gone, then the save dialog, cancelled.
        const mlt::test::CDialogAnswer answers = mlt::test::ClickInTurn({IDOK, IDCANCEL});
        Command(command_ids::kSaveEditedPictureCommand);
        EXPECT_EQ(2, answers.AnsweredCount());
    }
    EXPECT_EQ(before, FilesWithBytes(m_folder)) << "no file of the folder was written";
    std::string movedNow;
    ASSERT_TRUE(ReadWholeFile(moved, movedNow));
    EXPECT_EQ(movedBytes, movedNow);
    EXPECT_TRUE(frame.m_editor.History().CanUndo()) << "the edit is kept";
}

// File ▸ delete from disk of the edited picture ends the edit through the usual question: Cancel keeps both the
// picture and the edit; No drops the edit, the picture goes to the trash as it was on disk, and the editor goes
// on with the picture that takes its place, no other file touched.
TEST_F(MainFrameEditor, DeletingTheEditedPictureAsksAboutTheEditFirst)
{
    CCommandsTestFrame& frame = EditFirstPicture(2);
    const auto before = FilesWithBytes(m_folder);

    LogMessageBoxes();
    Command(command_ids::kDeleteFromDiskCommand);
    EXPECT_EQ(std::vector<std::string>{kSaveQuestion}, LoggedMessages());
    EXPECT_EQ(before, FilesWithBytes(m_folder));
    EXPECT_TRUE(Trashed().empty());
    EXPECT_TRUE(frame.m_editor.History().CanUndo());

    ::unsetenv("MLT_MESSAGE_BOX_LOG");
    {
        const mlt::test::CDialogAnswer no = mlt::test::ClickOnce(IDNO);
        Command(command_ids::kDeleteFromDiskCommand);
        EXPECT_NE(nullptr, no.Dialog());
    }
    EXPECT_EQ(std::vector<std::string>{"a.jpg"}, Trashed());
    std::string trashed;
    ASSERT_TRUE(ReadWholeFile(m_home.Path() + u"/Trash/files/a.jpg", trashed));
    EXPECT_EQ(before.at("a.jpg"), std::hash<std::string>{}(trashed)) << "the edit was dropped, not saved";
    auto after = before;
    after.erase("a.jpg");
    EXPECT_EQ(after, FilesWithBytes(m_folder));
    EXPECT_EQ(m_other, frame.m_pictureEntity.m_path);
    EXPECT_FALSE(frame.m_editor.History().CanUndo());
}

// Closing the window with an applied, unsaved change asks as leaving the editor does: Cancel keeps the window
// and the edit, No quits without writing, Yes saves and quits, and a save that cannot be made keeps the window
// open after telling why.
TEST_F(MainFrameEditor, ClosingWithAnUnsavedEditAsksAndQuitsOnlyWhenTheEditIsSavedOrDropped)
{
    struct Case {
        const char* name;
        bool fileGone;
        std::vector<int> answers;
        bool closes;
        bool saved;
    };
    const Case cases[] = {
        {"cancel", false, {IDCANCEL}, false, false},
        {"no", false, {IDNO}, true, false},
        {"yes", false, {IDYES}, true, true},
        // The file is gone: told so, then no name given in the save dialog.
        {"yes without a file to save to", true, {IDYES, IDOK, IDCANCEL}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string original;
        ASSERT_TRUE(ReadWholeFile(m_edited, original));
        CCommandsTestFrame& frame = EditFirstPicture(1);
        if (c.fileGone)
            std::filesystem::remove(ToFsPath(m_edited));
        const auto before = FilesWithBytes(m_folder);
        bool closed = false;
        {
            const mlt::test::CDialogAnswer answers = mlt::test::ClickInTurn(c.answers);
            closed = Close();
            EXPECT_EQ(static_cast<int>(c.answers.size()), answers.AnsweredCount());
        }
        EXPECT_EQ(c.closes, closed);
        if (c.saved) {
            std::string saved;
            ASSERT_TRUE(ReadWholeFile(m_edited, saved));
            EXPECT_NE(original, saved) << "the edit was saved";
            auto after = FilesWithBytes(m_folder);
            after.erase("a.jpg");
            auto others = before;
            others.erase("a.jpg");
            EXPECT_EQ(others, after);
        } else {
            EXPECT_EQ(before, FilesWithBytes(m_folder));
        }
        if (!closed) {
            EXPECT_TRUE(frame.m_editor.History().CanUndo()) << "the edit is still there";
            CloseFrame();
        }
        if (c.fileGone) {
            ASSERT_TRUE(WriteWholeFileAtomically(m_edited, original));
        }
    }
}

} // namespace
