// The web commands over a stand-in for the main window: which commands they take, when the upload and sign-out
// commands are offered, and where an upload of the grid's selection goes.

#include "WebCommands.h"

#include "BrowseState.h"
#include "CmdUI.h"
#include "FolderTreePane.h"
#include "LeftPanelDlg.h"
#include "NodeTreePanes.h"
#include "PaneTabCtrl.h"
#include "ProgramCommandIds.h"
#include "SecretStore.h"
#include "SideSplitter.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// One object plays both the main window for the commands and the caption edges for the splitter.
// Its panes and left panel are real objects, while its other answers are fixed: the disk page,
// empty texts and zero rectangles.
class CFakeWebHost : public IWebCommandsHost, public ICaptionEdges {
public:
    CWnd& FrameWindow() override { return window; }
    CLeftPanelDlg& LeftPanel() override { return leftPanel; }
    CFolderTreePane& FolderPane() override { return folderPane; }
    CAlbumTreePane& AlbumPane() override { return albumPane; }
    CPersonTreePane& PersonPane() override { return personPane; }
    int LeftPage() const override { return kDiskPage; }
    int GetViewMode() const override { return 0; }
    RECT* GetThumbnailRect(RECT* out) const override
    {
        *out = RECT{};
        return out;
    }
    CString ViewKey() override { return {}; }
    const std::vector<CString>& RemovableDrives() const override { return drives; }
    CString FavouriteFolderOf(HTREEITEM) override { return {}; }
    void AbandonMouseDrags() override {}
    int GetCaptionEdge(int) override { return 0; }

    // The order of these members matters: leftPanel is built from window and the secret store, and
    // members are built in declaration order and destroyed in reverse, so both must stand above
    // it.
    std::unique_ptr<ISecretStore> secrets = MakeNullSecretStore();
    CWnd window;
    CLeftPanelDlg leftPanel{&window, *secrets};
    CFolderTreePane folderPane;
    CAlbumTreePane albumPane;
    CPersonTreePane personPane;
    std::vector<CString> drives;
};

// The web panel as the commands see it: the albums it answers and the jobs it is given.
class CRecordingWebUploads final : public IWebUploads {
public:
    int QueueUploads(std::vector<UploadJob> jobs) override
    {
        // No album is recorded as nullopt, which keeps this call apart from QueueUploadsToAlbum
        // with an empty album id.
        queued.push_back({std::nullopt, std::move(jobs)});
        return 1;
    }
    int QueueUploadsToAlbum(std::vector<UploadJob> jobs, const CString& album) override
    {
        queued.push_back({WideToUtf8(album), std::move(jobs)});
        return 1;
    }
    CString GetHoverAlbumId() override { return hoverAlbum; }
    CString ChooseAlbum(const CString&) override
    {
        // Counted whatever the answer, so a chooser that returns an empty album, as a cancelled
        // one does, still shows up in the test.
        ++choices;
        return chosenAlbum;
    }
    DropTarget DropTargetAt(CPoint) override { return kNoWebPage; }

    struct Queued {
        std::optional<std::string> album; // set for QueueUploadsToAlbum
        std::vector<UploadJob> jobs;
    };
    CString hoverAlbum;
    CString chosenAlbum;
    int choices = 0;
    std::vector<Queued> queued;
};

// Gives the commands the recorder in place of the web panel. The selection is a global shared by
// the whole process, so it is emptied before and after each test. The host, the splitter and the
// commands are declared in the order in which they need one another.
class WebCommands : public testing::Test {
protected:
    void SetUp() override
    {
        g_selectedItems.clear();
        m_commands.UseWebUploads(&m_web);
    }
    void TearDown() override { g_selectedItems.clear(); }

    CFakeWebHost m_host;
    CSideSplitter m_rightSplitter{m_host};
    CWebCommands m_commands{m_host, m_rightSplitter};
    CRecordingWebUploads m_web;
};

TEST_F(WebCommands, TakeTheWebMenuItemsAndNoOthers)
{
    for (const UINT command : {command_ids::kUploadSelectionNoAlbumCommand, command_ids::kUploadSelectionCommand,
             command_ids::kUploadNodeNoAlbumCommand, command_ids::kUploadNodeCommand,
             command_ids::kShowTransferWindowCommand, command_ids::kLogoutCommand, command_ids::kVisitWebSiteCommand,
             command_ids::kRegisterCommand, command_ids::kLostPasswordCommand, command_ids::kWebHelpCommand,
             command_ids::kRecognitionHelpCommand, command_ids::kOnlineHelpCommand,
             command_ids::kUploadSettingsCommand}) {
        // With a handler record passed, OnCmdMsg reports that a handler exists instead of running
        // it, so this loop starts no upload, sign-out or browser.
        AFX_CMDHANDLERINFO handler{};
        EXPECT_TRUE(m_commands.OnCmdMsg(command, CN_COMMAND, nullptr, &handler)) << command;
    }
    AFX_CMDHANDLERINFO handler{};
    // A command that is not taken must return false, so that the routing can offer it to the next
    // target.
    EXPECT_FALSE(m_commands.OnCmdMsg(command_ids::kRotateLeftCommand, CN_COMMAND, nullptr, &handler));
}

TEST_F(WebCommands, UploadsAndTheSignOutWaitForASignIn)
{
    constexpr UINT kSignedInCommands[]
        = {command_ids::kUploadSelectionCommand, command_ids::kUploadNodeCommand, command_ids::kLogoutCommand};
    // Checked first while signed out, then again after SetSignedIn, so the test sees the same
    // commands change state and not merely their final one.
    for (const UINT command : kSignedInCommands)
        EXPECT_FALSE(IsCommandEnabled(m_commands, command)) << command;
    m_host.leftPanel.SetSignedIn(true);
    for (const UINT command : kSignedInCommands)
        EXPECT_TRUE(IsCommandEnabled(m_commands, command)) << command;
    m_host.leftPanel.SetSignedIn(false);
}

TEST_F(WebCommands, ASelectionGoesWhereItsTargetSaysOnceItHasAnAlbum)
{
    using Target = CWebCommands::UploadTarget;
    struct Case {
        Target target;
        const char16_t* hoverAlbum;
        const char16_t* chosenAlbum;
        std::optional<std::string> queuedAlbum; // nullopt: no album; "-": nothing queued
        int choices;
    };
    // An empty hover album makes ToHoverAlbum fall back to the chooser, hence one choice and
    // "chosen" in the third row. ToChosenAlbum asks even when a hover album is there, and an empty
    // answer in the last row means that nothing may be queued.
    const Case cases[] = {
        {Target::WithoutAlbum, u"", u"chosen", std::nullopt, 0},
        {Target::ToHoverAlbum, u"hover", u"chosen", "hover", 0},
        {Target::ToHoverAlbum, u"", u"chosen", "chosen", 1},
        {Target::ToChosenAlbum, u"hover", u"chosen", "chosen", 1},
        {Target::ToChosenAlbum, u"hover", u"", "-", 1},
    };
    // Two pictures are the least that can show both the order of the jobs and the difference
    // between the first job and the later ones.
    g_selectedItems = {{5, 0}, {9, 0}};
    for (const Case& c : cases) {
        // Assigning a fresh recorder clears the counts and the queue but keeps the object's
        // address, so the pointer handed over in SetUp stays good.
        m_web = {};
        m_web.hoverAlbum = c.hoverAlbum;
        m_web.chosenAlbum = c.chosenAlbum;
        m_commands.UploadSelection(c.target);
        EXPECT_EQ(c.choices, m_web.choices) << static_cast<int>(c.target);
        // A nullopt never equals "-", so the row without an album goes on to the full checks
        // below.
        if (c.queuedAlbum == "-") {
            EXPECT_TRUE(m_web.queued.empty()) << "a cancelled chooser sends nothing";
            continue;
        }
        // ASSERT leaves the test here if the count is wrong, before queued[0] is read.
        ASSERT_EQ(1u, m_web.queued.size());
        EXPECT_EQ(c.queuedAlbum, m_web.queued[0].album);
        const std::vector<UploadJob>& jobs = m_web.queued[0].jobs;
        ASSERT_EQ(2u, jobs.size());
        EXPECT_EQ(5, jobs[0].pictureId);
        EXPECT_EQ(9, jobs[1].pictureId);
        // The first job asks about pictures already on the service; the rest keep its answer.
        EXPECT_EQ(0, jobs[0].keepAnswer);
        EXPECT_EQ(1, jobs[1].keepAnswer);
        // The last job is checked because the album id has to be on the jobs after the first too.
        // Without an album it must be empty.
        EXPECT_EQ(c.queuedAlbum.value_or(""), WideToUtf8(jobs[1].albumId));
    }
}

TEST_F(WebCommands, AnEmptySelectionAsksForNoAlbumAndSendsNothing)
{
    // The chooser has a usable answer ready, so if it were asked by mistake, the count below would
    // show it.
    m_web.chosenAlbum = u"chosen";
    // No handler record is passed, so the command really runs. It still counts as handled although
    // there is nothing to send.
    EXPECT_TRUE(m_commands.OnCmdMsg(command_ids::kUploadSelectionCommand, CN_COMMAND));
    EXPECT_EQ(0, m_web.choices);
    EXPECT_TRUE(m_web.queued.empty());
}

} // namespace
