// The face commands over a stand-in for the main window: which commands and messages each family takes, what
// the face boxes' toggle, the face mark and the action pop-up do, and when the face items are offered.

#include "FaceCommands.h"
#include "FaceNameCommands.h"
#include "StarSearchCommand.h"

#include "AppState.h"
#include "CatalogWindows.h"
#include "CmdUI.h"
#include "FaceActionPopupDlg.h"
#include "FaceNameBoxDlg.h"
#include "MainFrameView.h"
#include "MltImageEntity.h"
#include "PictureCatalog.h"
#include "ProgramCommandIds.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the main window on both host interfaces. The rectangle getters count their calls
// because the commands ask for a rectangle when they repaint, so the counts tell how many repaints
// were requested.
class CFakeFaceHost : public IFaceCommandsHost, public IFaceNameCommandsHost {
public:
    RECT* GetThumbnailRect(RECT* out) const override
    {
        ++thumbnailRepaints;
        *out = CRect(0, 0, 10, 10);
        return out;
    }
    bool IsSignedInToWebSpace() const override { return false; }
    int GetViewMode() const override { return kSinglePictureView; }
    RECT* GetViewRect(RECT* out) const override
    {
        ++viewRepaints;
        *out = CRect(0, 0, 10, 10);
        return out;
    }

    mutable int thumbnailRepaints = 0;
    mutable int viewRepaints = 0;
};

// What an update handler answers for one command.
class CCheckState : public CCmdUI {
public:
    void SetCheck(int check) override { checked = check; }
    // Starts at -1, so a handler that never sets the check differs from one that answers 0.
    int checked = -1;
};

int CheckOf(CCmdTarget& target, UINT id)
{
    CCheckState state;
    state.m_nID = id;
    state.DoUpdate(&target, FALSE);
    return state.checked;
}

class FaceCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Swapping with the empty pointer leaves the tests without a catalogue; TearDown swaps the
        // real one back, together with the face box setting, so no test changes what the next one
        // sees.
        m_savedCatalog.swap(g_mainCatalog);
        m_savedFaceBoxes = g_showFaceBoxes;
    }
    void TearDown() override
    {
        m_savedCatalog.swap(g_mainCatalog);
        g_showFaceBoxes = m_savedFaceBoxes;
    }

    CFakeFaceHost m_host;
    CWnd m_window;
    CWnd m_leftPanel;
    CFaceCommands m_faces{m_host, m_window, m_leftPanel};

private:
    std::unique_ptr<CPictureCatalog> m_savedCatalog;
    int m_savedFaceBoxes = 0;
};

} // namespace

TEST_F(FaceCommands, EachFamilyTakesItsOwnCommands)
{
    // Given a handler-info block, OnCmdMsg reports whether a handler exists instead of running it,
    // as in MFC, so no face search starts here.
    AFX_CMDHANDLERINFO info{};
    for (const UINT id : {command_ids::kFindFacesCommand, command_ids::kFindFacesInSelectionCommand,
             command_ids::kGetRecognitionResultsCommand, command_ids::kNameFacesCommand,
             command_ids::kFaceFolderSettingsCommand, command_ids::kToggleHandDrawnFacesCommand})
        EXPECT_TRUE(m_faces.OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id;
    // The face commands must leave the star search's id alone, since it belongs to the other
    // command target.
    EXPECT_FALSE(m_faces.OnCmdMsg(command_ids::kStarSearchCommand, CN_COMMAND, nullptr, &info));

    // A named variable, because the command keeps a reference to the pointer and its constructor
    // for temporaries is deleted.
    const std::shared_ptr<CEvent> noGate;
    CStarSearchCommand starSearch{noGate};
    for (const UINT id : {command_ids::kStarSearchCommand, command_ids::kStarSearchContextCommand})
        EXPECT_TRUE(starSearch.OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id;
}

TEST_F(FaceCommands, WithoutACatalogueNamingAndResultsAreGreyed)
{
    EXPECT_FALSE(IsCommandEnabled(m_faces, command_ids::kNameFacesCommand));
    EXPECT_FALSE(IsCommandEnabled(m_faces, command_ids::kGetRecognitionResultsCommand));
}

TEST_F(FaceCommands, TheToggleShowsOrHidesTheFaceBoxesAndTheGridRepaints)
{
    // The flag goes 0, 1, 0 over two toggles, and the repaint count goes up by one each time.
    g_showFaceBoxes = 0;
    EXPECT_EQ(0, CheckOf(m_faces, command_ids::kToggleHandDrawnFacesCommand));
    ASSERT_TRUE(m_faces.OnCmdMsg(command_ids::kToggleHandDrawnFacesCommand, CN_COMMAND));
    EXPECT_EQ(1, g_showFaceBoxes);
    EXPECT_EQ(1, CheckOf(m_faces, command_ids::kToggleHandDrawnFacesCommand));
    EXPECT_EQ(1, m_host.thumbnailRepaints);
    ASSERT_TRUE(m_faces.OnCmdMsg(command_ids::kToggleHandDrawnFacesCommand, CN_COMMAND));
    EXPECT_EQ(0, g_showFaceBoxes);
    EXPECT_EQ(2, m_host.thumbnailRepaints);
}

TEST_F(FaceCommands, ASearchThatStartsShowsTheFaceBoxesOnlyWhenTheyWereHidden)
{
    // From 0 the message must set the flag and repaint once; from 1 the flag stays and the repaint
    // count stays 0.
    for (const int shown : {0, 1}) {
        g_showFaceBoxes = shown;
        m_host.thumbnailRepaints = 0;
        LRESULT result = -1;
        ASSERT_TRUE(m_faces.OnTargetMessage(WM_FACE_SEARCH_STARTED, 0, 0, &result));
        EXPECT_EQ(0, result);
        EXPECT_EQ(1, g_showFaceBoxes);
        EXPECT_EQ(shown ? 0 : 1, m_host.thumbnailRepaints) << shown;
    }
}

TEST_F(FaceCommands, AStarSearchWaitsForTheWindowsStartGate)
{
    const std::shared_ptr<CEvent> noGate;
    CStarSearchCommand starSearch{noGate};
    g_showFaceBoxes = 0;
    // The command counts as handled although the null gate makes the handler return at once,
    // before it touches the face box flag.
    EXPECT_TRUE(starSearch.OnCmdMsg(command_ids::kStarSearchCommand, CN_COMMAND));
    EXPECT_EQ(0, g_showFaceBoxes) << "no search, no pop-up and no face boxes before the window is ready";
    // Stop must also return when no worker was ever started.
    starSearch.Stop();
}

namespace {

class FaceNameCommands : public FaceCommands {
protected:
    CFaceNameBoxDlg m_nameBox;
    CFaceActionPopupDlg m_actionPopup;
    CMltImageEntity m_picture{FALSE};
    CFaceNameCommands m_names{m_host, m_window, m_nameBox, m_actionPopup, m_picture};
};

} // namespace

TEST_F(FaceNameCommands, AFaceMarkSpansItsCornersWhicheverWayItIsDrawnAndAnEmptyOneStoresNothing)
{
    // The second move is measured from the start (10,20), not from the previous rectangle: (15,5)
    // gives left 10, top 5, right 15, bottom 20.
    m_names.BeginFaceMark(CPoint(10, 20));
    EXPECT_TRUE(m_names.IsMarkingFace());
    EXPECT_TRUE(m_names.FaceMark().IsRectEmpty());
    m_names.TrackFaceMark(CPoint(4, 30));
    EXPECT_EQ(CRect(4, 20, 10, 30), m_names.FaceMark());
    m_names.TrackFaceMark(CPoint(15, 5));
    EXPECT_EQ(CRect(10, 5, 15, 20), m_names.FaceMark());
    m_names.AbandonFaceMark();
    EXPECT_FALSE(m_names.IsMarkingFace());

    // Without a catalogue a mark that covers nothing must reach no face chain and no catalogue.
    m_names.BeginFaceMark(CPoint(3, 3));
    m_names.EndFaceMark();
    EXPECT_FALSE(m_names.IsMarkingFace());
    EXPECT_TRUE(m_names.FaceMark().IsRectEmpty());
    // The one count comes from the repaint in EndFaceMark; beginning, tracking and abandoning a
    // mark do not ask for the view rectangle.
    EXPECT_EQ(1, m_host.viewRepaints);
}

TEST_F(FaceNameCommands, APressHidesTheActionPopUpUnlessItIsTheFaceButtonsOwnClick)
{
    // The pop-up needs a real window here, since the code under test asks for its handle and
    // visibility.
    ASSERT_TRUE(m_actionPopup.Create(CFaceActionPopupDlg::IDD, nullptr));
    struct PressCase {
        UINT message;
        bool onFaceButton;
        bool hides;
    };
    // Only a left press on the face button is spared; a right press there still hides the pop-up.
    // The mouse move comes last and leaves the pop-up showing, which the toggle after the loop
    // relies on.
    for (const PressCase& c : {PressCase{WM_LBUTTONDOWN, true, false}, PressCase{WM_LBUTTONDOWN, false, true},
             PressCase{WM_RBUTTONDOWN, true, true}, PressCase{WM_NCLBUTTONDOWN, false, true},
             PressCase{WM_MOUSEMOVE, false, false}}) {
        // Shown again for each case, as the one before may have hidden it.
        m_actionPopup.ShowWindow(SW_SHOW);
        MSG msg{};
        msg.message = c.message;
        m_names.HideFaceActionPopupOnPress(msg, c.onFaceButton);
        EXPECT_EQ(!c.hides, m_actionPopup.IsWindowVisible() != FALSE) << c.message << " " << c.onFaceButton;
    }
    m_names.ToggleFaceActionPopup(CPoint(0, 0));
    EXPECT_FALSE(m_actionPopup.IsWindowVisible()) << "the face button's click hides the pop-up that shows";
    m_actionPopup.DestroyWindow();
}

TEST_F(FaceNameCommands, TheDropOfAFaceWaitsForTheNameBoxToShow)
{
    // Starts at -1, so the 0 expected below proves that the handler answered.
    LRESULT result = -1;
    ASSERT_TRUE(m_names.OnTargetMessage(CFaceNameBoxDlg::kDropFaceMessage, 0, 0, &result));
    EXPECT_EQ(0, result);
    // The name box was never created, so the handler returns before it looks up a face or
    // repaints.
    EXPECT_EQ(0, m_host.viewRepaints);
}
