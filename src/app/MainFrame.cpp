/*
 * Builds the main window, routes its messages and ends its workers. OnCreate first makes the
 * panes, bars and left pages, without which the window fails, then the buttons and thumbnail
 * controls, which it can do without. Commands, and messages from WM_USER up, are offered to the
 * command families in turn before the base class sees them. The destructor stops the threads that
 * still use the frame while its members are alive. The slider position, cell size and view load
 * flags are globals, not members, so code outside the frame can share them.
 */
#include "MainFrame.h"

#include "BarDialogClass.h"
#include "BrowseState.h"
#include "CatalogStopFlags.h"
#include "MainFrameGeometry.h"
#include "MainWindowLinks.h"
#include "MessageMap.h"
#include "PictureScanProgressDlg.h"
#include "ProgramCommandIds.h"
#include "StatusSettings.h"
#include "StringTable.h"
#include "UiFont.h"
#include "VirtualKeys.h"

#include <cstdlib>
#include <ctime>

std::atomic<int> g_viewLoaded{1};

namespace {

// The upper end of the range PreTranslateMessage takes for keyboard messages; WM_KEYDOWN is the
// lower end.
constexpr UINT kLastKeyMessage = 0x0108;

// The keys that still reach the base class's translation while an edit has the focus; see
// PreTranslateMessage.
bool IsDialogKey(WPARAM key)
{
    return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
}

constexpr UINT kMainTitleString = 125;
constexpr LPCTSTR kMainWindowClass = u"Mirelto";
constexpr LPCTSTR kDialogClass = u"#32770";

constexpr UINT kThumbScrollBarId = 109;
constexpr UINT kThumbSliderId = 1220;
constexpr UINT kPaneImagesBitmap = 30051;
constexpr int kPaneImageCount = 14;
constexpr UINT kButtonCursor = 137;
constexpr UINT kLoadingAnimation = 811;
constexpr CSize kLoadingAnimationSize{219, 65};
constexpr int kPictureButtonSide = 46;
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A bitmap button of the frame: its command, its state strip and the string of its tooltip.
struct ButtonSpec {
    UINT command;
    UINT bitmap;
    int frames;
    UINT tooltip;
};

constexpr ButtonSpec kUpButton{command_ids::kFolderUpCommand, 224, 4, 42366};
constexpr ButtonSpec kBackButton{command_ids::kHistoryBackCommand, 223, 4, 42365};
constexpr ButtonSpec kForwardButton{command_ids::kHistoryForwardCommand, 225, 4, 42364};
constexpr ButtonSpec kThumbViewButton{command_ids::kShowThumbnailsCommand, 561, 3, 41259};
constexpr ButtonSpec kSingleViewButton{command_ids::kShowSinglePictureCommand, 562, 3, 41260};
constexpr ButtonSpec kEditButton{command_ids::kReturnFromEditorCommand, 831, 3, 41261};
constexpr ButtonSpec kPreviousButton{command_ids::kPreviousPictureCommand, 574, 4, 41249};
constexpr ButtonSpec kNextButton{command_ids::kNextPictureCommand, 573, 4, 41250};
constexpr ButtonSpec kActualSizeButton{command_ids::kActualSizeButtonCommand, 761, 4, 140};
constexpr ButtonSpec kFitButton{command_ids::kFitToViewButtonCommand, 763, 4, 145};
constexpr ButtonSpec kOpenFolderButton{command_ids::kLocateOnDiskButtonCommand, 765, 3, 129};
constexpr ButtonSpec kSortButton{command_ids::kSortButtonCommand, 38, 3, 41428};
constexpr ButtonSpec kZoomInButton{command_ids::kZoomInCommand, 660, 4, 41265};
constexpr ButtonSpec kZoomOutButton{command_ids::kZoomOutCommand, 659, 4, 41264};

// The dialog templates of the panes and pop-ups.
constexpr int kStickerButtonId = 91;
constexpr UINT kFolderPaneDialog = 142;
constexpr UINT kAlbumPaneDialog = 227;
constexpr UINT kPersonPaneDialog = 1714;
constexpr UINT kDatePaneDialog = 433;
constexpr UINT kTagPaneDialog = 1716;

// Keeps a window's painting out of its children and overlapping siblings, which it would otherwise
// draw over.
constexpr DWORD kClipStyles = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

// Makes the button with an empty rectangle, so it has no size until it is placed. Only a failed
// window creation gives FALSE; the results of loading the bitmap and the tooltip are not looked
// at. The last argument is WS_VISIBLE or 0.
BOOL CreateButton(CHoverButton& button, const ButtonSpec& spec, CWnd* parent, DWORD visible)
{
    if (!button.Create(u"", WS_CHILD | BS_OWNERDRAW | visible, CRect(), parent, spec.command))
        return FALSE;
    button.LoadStateBitmap(spec.bitmap, spec.frames);
    button.SetToolTipText(LoadStringResource(spec.tooltip), TRUE);
    return TRUE;
}

} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CMltClientFrame)

CMainFrame::CMainFrame() : m_thumbAreaPainter(g_thumbnailPanel.AreaCells())
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    g_sortDirection = 1;
    // A photograph shown fitted keeps only its copy at the view's size; 100 % reads the file's pixels again.
    m_pictureEntity.SetLetsGoWhenFitted(true);
}

// The order counts: new reloads are barred first, then the edit, star search and sort workers end,
// then the running reload, and last the thumbnail loaders. C++ destroys the members right after
// this body, so a thread that uses them has to be finished by then.
CMainFrame::~CMainFrame()
{
    // The waits below let queued work run, some of which would start a reload.
    m_reloadsEnded = true;
    if (m_faceNameBox.GetSafeHwnd())
        m_faceNameBox.DestroyWindow();
    m_editWorkerThread.Wait(INFINITE);
    m_starSearchCommand.Stop();
    // A reload still running must not outlive the frame it refills.
    g_viewLoadStop = 1;
    m_sortCommands.Stop();
    // The local copy of the shared pointer keeps the thread object alive through the wait, even if
    // the member is replaced or reset meanwhile.
    if (const std::shared_ptr<CWorkerThread> reload = m_viewReloadThread)
        reload->Wait(INFINITE);
    // The paints of this window start the loaders, which store thumbnails through the catalogue's blob files:
    // they end with the window, before the program's exit closes those files.
    g_thumbnailPanel.StopLoaders();
    // The panel is no member of the frame and still holds the host given to it in OnCreate, so
    // that pointer is taken back before the frame goes.
    g_thumbnailPanel.SetHost(nullptr);
    m_webCommands.Transfers().ForgetTransferWindows();
}

// Changes the window class only when the window's name equals the main title, ignoring case. A
// window with no name or another one keeps the class the base chose and loses just its sunken
// client edge.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMltClientFrame::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    if (!cs.lpszName || CString(cs.lpszName).CompareNoCase(LoadStringResource(kMainTitleString)) != 0)
        return TRUE;
    // The main window's own class, so that a second copy of the program can find it.
    WNDCLASS mainClass{};
    // A class name can be registered only once per module, so a later call finds the class and
    // skips this block. The new class is a copy of the one the base chose: window procedure, icon
    // and cursor stay the same and only the name differs.
    if (!GetClassInfo(AfxGetResourceHandle(), kMainWindowClass, &mainClass)) {
        if (!GetClassInfo(AfxGetResourceHandle(), cs.lpszClass, &mainClass))
            return FALSE;
        mainClass.lpszClassName = kMainWindowClass;
        if (!AfxRegisterClass(&mainClass))
            return FALSE;
    }
    cs.lpszClass = kMainWindowClass;
    return TRUE;
}

BOOL CMainFrame::CreatePendingWindow(CWnd& window, LPCTSTR className, UINT id, DWORD style, CWnd* parent)
{
    return window.CreateEx(0, className, u"", style, CRect(), parent, id);
}

// Returning -1 makes the window's creation fail. That happens for the base class, the panes and
// bars, and the left pages; failures further down still end in 0.
int CMainFrame::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CMltClientFrame::OnCreate(createStruct) == -1)
        return -1;
    // Modeless windows whose creation nobody checks.
    GetPropertiesWindow().Create(this);
    g_pictureScanProgressDlg.Create(this);
    m_faceCommands.CreateProgressWindows();
    m_webCommands.Transfers().CreateTransferWindow();
    if (!CreatePanesAndBars() || !CreateLeftPages())
        return -1;
    g_thumbnailPanel.SetHost(this);
    // Needs the window handle, so it cannot run before the window exists. The drives present now
    // become the baseline, so one that is already mounted raises no arrival.
    m_driveArrivals.Follow(GetSafeHwnd());
    // The controls below may fail without ending the window; the later ones are then left out.
    if (CreateHistoryControls() && CreateViewButtons() && CreateThumbnailControls()) {
        // Made only when all three groups of controls succeeded, so code that uses the events has
        // to reckon with their being missing, as CFrameClosing does with its start gate.
        m_copyDeleteExportEvent = CreateNamedEvent(u"ThreadCopyDeleteExport", false, false);
        m_canEnterThreadEvent = CreateNamedEvent(u"CanEnterThread", false, false);
    }
    return 0;
}

// Creates the parts one after another and stops at the first failure, which makes OnCreate fail as
// well.
BOOL CMainFrame::CreatePanesAndBars()
{
    if (!m_toolbarForm.Create(CToolbarForm::IDD, this))
        return FALSE;
    m_toolbarForm.ModifyStyle(0, kClipStyles);
    if (!m_infoBar.Create(CPictureInfoBar::IDD, this) || !m_leftPanel.Create(CLeftPanelDlg::IDD, this))
        return FALSE;
    m_infoBar.ShowWindow(SW_SHOW);
    // Only the address is handed over here; the editing panel gets its own window further down.
    m_infoBar.SetEditingPanel(&m_editToolPanel);
    m_infoBar.SetMenuHost(this);
    // One callback passes a sign-in or sign-out to both the window links and the web commands. It
    // captures the frame, which is valid because the left panel is a member of it.
    m_leftPanel.SetSignInFollower([this](bool signedIn) {
        MainWindowLinks().SetSignedIn(signedIn);
        m_webCommands.FollowSignIn(signedIn);
    });
    m_leftPanel.SetDropTargets(&m_webCommands.DropSites());
    m_leftPanel.ShowWindow(SW_SHOW);
    m_leftPanel.GetLoginPanel().ShowWindow(SW_SHOW);
    // This popup and the face name box are created now and kept hidden, so showing them later
    // needs no creation that could fail.
    if (!m_faceActionPopup.Create(CFaceActionPopupDlg::IDD, this))
        return FALSE;
    m_faceActionPopup.ShowWindow(SW_HIDE);
    m_faceActionPopup.SetFont(&g_uiFont);
    if (!m_faceNameBox.Create(CFaceNameBoxDlg::IDD, this))
        return FALSE;
    m_faceNameBox.ShowWindow(SW_HIDE);

    const COLORREF buttonFace = GetSysColor(COLOR_BTNFACE);
    if (!m_leftSplitter.Create(this, buttonFace, FALSE) || !m_rightSplitter.Create(this, buttonFace, FALSE))
        return FALSE;
    m_leftSplitter.ShowWindow(SW_SHOW);
    m_rightSplitter.ShowWindow(SW_SHOW);
    m_rightSplitter.SetSide(1);
    m_rightSplitter.SetLocked(TRUE);
    if (!m_bottomBar.Create(this, buttonFace, TRUE))
        return FALSE;
    m_bottomBar.ShowWindow(SW_SHOW);
    if (!m_editToolPanel.Create(CEditToolPanel::IDD, this))
        return FALSE;
    m_editToolPanel.ShowWindow(SW_HIDE);
    // The button is looked up in the toolbar form, which therefore has to be created before this
    // point.
    m_editToolPanel.SetStickerButton(m_toolbarForm.GetDlgItem(kStickerButtonId));
    return TRUE;
}

// The five panes are children of the tab control and become its pages only after all of them, and
// the search pane, have been created. The search pane is a child of the frame itself and is not a
// page.
BOOL CMainFrame::CreateLeftPages()
{
    if (!m_leftTab.Create(WS_CHILD | WS_VISIBLE | kClipStyles, CRect(), this, kLeftTabId))
        return FALSE;
    m_leftTab.SetFont(&g_uiFont);

    m_paneImages.Create(16, 16, ILC_MASK | ILC_COLOR8, 4, 4);
    CBitmap paneImages;
    // A bitmap that does not load is no error: the image list stays empty and the panes are
    // created all the same.
    if (paneImages.LoadBitmap(kPaneImagesBitmap))
        m_paneImages.Add(&paneImages, kMagenta);
    m_datePane.SetImageList(&m_paneImages);
    m_tagPane.SetImageList(&m_paneImages);

    struct Page {
        CWnd& pane;
        LPCTSTR className;
        UINT dialog;
        UINT caption;
    };
    // The position in this table is the tab's index, the index into g_tabBitmaps and the value of
    // g_showMode, so the three must be reordered together. With g_showMode at 3, for example, the
    // date pane is selected, under caption string 41207.
    const Page pages[kLeftPageCount] = {
        {m_folderPane, kBarDialogClass, kFolderPaneDialog, 41205},
        {m_albumPane, kDialogClass, kAlbumPaneDialog, 41206},
        {m_personPane, kDialogClass, kPersonPaneDialog, 41208},
        {m_datePane, kDialogClass, kDatePaneDialog, 41207},
        {m_tagPane, kDialogClass, kTagPaneDialog, 41216},
    };
    for (const Page& page : pages) {
        BOOL created = FALSE;
        // The table holds the panes as plain CWnd references, so the address tells which class's
        // Create applies. The comparison is also what makes the static casts in the branches below
        // valid.
        if (&page.pane == &m_folderPane) {
            created = m_folderPane.Create(CFolderTreePane::IDD, &m_leftTab);
        } else if (&page.pane == &m_albumPane || &page.pane == &m_personPane) {
            auto& pane = static_cast<CNodeTreePane&>(page.pane);
            pane.SetTreeImageList(&m_paneImages);
            created = pane.Create(page.dialog, &m_leftTab);
        } else if (&page.pane == &m_datePane || &page.pane == &m_tagPane) {
            created = static_cast<CDialog&>(page.pane).Create(page.dialog, &m_leftTab);
        } else {
            created = CreatePendingWindow(page.pane, page.className, page.dialog, WS_CHILD, &m_leftTab);
        }
        if (!created)
            return FALSE;
        page.pane.SetFont(&g_uiFont);
    }
    m_searchPane.SetTreeImageList(&m_paneImages);
    m_searchPane.SetFolderPane(&m_folderPane);
    if (!m_searchPane.Create(CSearchPane::IDD, this))
        return FALSE;
    m_searchPane.ShowWindow(SW_HIDE);
    m_searchPane.SetFont(&g_uiFont);

    for (int index = 0; index < kLeftPageCount; ++index)
        m_leftTab.InsertPage(index, LoadStringResource(pages[index].caption), pages[index].pane, g_tabBitmaps[index]);
    // The mode is checked because it comes from a global; a value outside 0 to 4 leaves the
    // selection as the tab control has it.
    if (g_showMode >= 0 && g_showMode < kLeftPageCount)
        m_leftTab.SelectPage(g_showMode);
    // Raised last, when the pages and the first selection are in place; an early return above
    // leaves it down.
    m_tabsReady = TRUE;
    return TRUE;
}

// The height of 200 in the combo box's rectangle sets the reach of its dropped list, not that of
// the closed box, which follows the font.
BOOL CMainFrame::CreateHistoryControls()
{
    if (!CreateButton(m_upButton, kUpButton, this, WS_VISIBLE)
        || !CreateButton(m_backButton, kBackButton, this, WS_VISIBLE)
        || !CreateButton(m_forwardButton, kForwardButton, this, WS_VISIBLE))
        return FALSE;
    // No WS_VSCROLL: the dropped list scrolls by itself, and the style would give the box a scroll bar of its own
    // beside its face.
    if (!m_pathCombo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 0, 200), this, kPathComboId))
        return FALSE;
    m_pathCombo.SetFont(&g_uiFont);
    return TRUE;
}

BOOL CMainFrame::CreateViewButtons()
{
    for (auto [button, spec] : {std::pair{&m_thumbViewButton, kThumbViewButton},
             std::pair{&m_singleViewButton, kSingleViewButton}, std::pair{&m_editButton, kEditButton}}) {
        // The window opens on the grid: only the button to the single picture shows.
        const DWORD visible = spec.command == kSingleViewButton.command ? WS_VISIBLE : 0;
        if (!CreateButton(*button, spec, this, visible))
            return FALSE;
        button->ModifyStyle(0, kClipStyles);
        button->SetFont(&g_uiFont);
    }
    for (auto [button, spec] : {std::pair{&m_previousButton, kPreviousButton}, std::pair{&m_nextButton, kNextButton},
             std::pair{&m_actualSizeButton, kActualSizeButton}, std::pair{&m_fitButton, kFitButton},
             std::pair{&m_openFolderButton, kOpenFolderButton}}) {
        // Created without WS_VISIBLE, so these five stay hidden until they are shown explicitly.
        if (!CreateButton(*button, spec, this, 0))
            return FALSE;
        // Unlike the frame's other buttons these get their size here, 46 by 46. SWP_NOMOVE and
        // SWP_NOZORDER make the call ignore its position and its null insert-after window.
        button->SetWindowPos(nullptr, 0, 0, kPictureButtonSide, kPictureButtonSide, SWP_NOMOVE | SWP_NOZORDER);
        button->SetCursorId(kButtonCursor);
    }
    return TRUE;
}

BOOL CMainFrame::CreateThumbnailControls()
{
    if (!m_thumbScrollBar.Create(WS_CHILD | SBS_VERT, CRect(), this, kThumbScrollBarId))
        return FALSE;
    m_thumbScrollBar.ShowScrollBar(FALSE);
    if (!CreateButton(m_sortButton, kSortButton, this, WS_VISIBLE))
        return FALSE;

    // The slider is optional: if it cannot be created, the remaining controls are still made and
    // g_cellSize keeps the value it had.
    if (m_thumbSlider.Create(u"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(), this, kThumbSliderId)) {
        m_thumbSlider.SetChannelBitmaps(632, 0, FALSE, 0, 0, 0);
        m_thumbSlider.SetThumbBitmaps(633, 0, TRUE, kMagenta, 0, 0);
        m_thumbSlider.m_topMargin = 7;
        // The range of 10 to 30 is set before the position, so that the position is applied
        // against the final limits.
        m_thumbSlider.SetRangeMin(10);
        m_thumbSlider.SetRangeMax(30);
        m_thumbSlider.SetPos(g_thumbSliderPos);
        // Worked out from the same global that positions the slider, so that the cells and the
        // slider agree from the start.
        g_cellSize = CellSizeOfSlider(g_thumbSliderPos);
    }

    if (!CreateButton(m_zoomInButton, kZoomInButton, this, WS_VISIBLE)
        || !CreateButton(m_zoomOutButton, kZoomOutButton, this, WS_VISIBLE))
        return FALSE;

    if (!m_loadingAnimation.Create(u"", WS_CHILD, CRect(CPoint(), kLoadingAnimationSize), this))
        return FALSE;
    m_loadingAnimation.LoadGif(kLoadingAnimation);
    // The animation already plays while its window is hidden, so making it visible is all that is
    // needed to show it.
    m_loadingAnimation.Play();

    // The rename edit comes last, and its result stands for the whole group: FALSE here also keeps
    // OnCreate from making the two events.
    return m_renameCommands.CreateEdit();
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // During the full-screen show no menu item, accelerator or button of the main window acts.
    if (m_slideShow.GetSafeHwnd())
        return FALSE;
    // The first family that handles the command ends the search, so the order of the list decides
    // when two families know the same one. The framework asks for the enabled state of menu items
    // through this method too, so the same order applies there.
    for (CCmdTarget* family : m_commandFamilies) {
        if (family->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    }
    return CMltClientFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Sees messages for the frame's child windows as well, before they are dispatched. That is how a
// press anywhere can hide the face popup or end a rename, whichever window it was meant for.
BOOL CMainFrame::PreTranslateMessage(MSG* msg)
{
    m_faceNameCommands.HideFaceActionPopupOnPress(*msg, m_toolbarForm.IsFaceButton(msg->hwnd));
    m_renameCommands.EndOnPressElsewhere(*msg);
    // While a CFlatStyleEdit has the focus, its keys skip the base class, where an accelerator
    // could take them: Delete then removes a character instead of running a command. FALSE means
    // the message is dispatched as usual. The range also covers WM_SYSKEYDOWN (0x0104), so Alt
    // combinations are left to the edit too. With no focus window the cast gives null and the base
    // class decides.
    if (msg->message >= WM_KEYDOWN && msg->message <= kLastKeyMessage && !IsDialogKey(msg->wParam)
        && dynamic_cast<CFlatStyleEdit*>(CWnd::GetFocus()))
        return FALSE;
    return CMltClientFrame::PreTranslateMessage(msg);
}

BOOL CMainFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Messages below WM_USER (0x0400) skip the families: WM_DEVICECHANGE (0x0219), for one, goes
    // straight to the frame's own handling. Menu and button commands reach the families through
    // OnCmdMsg instead. Nothing is held back here during the full-screen show, unlike there.
    if (message >= WM_USER) {
        for (CCmdTarget* family : m_commandFamilies) {
            if (family->OnTargetMessage(message, wParam, lParam, result))
                return TRUE;
        }
    }
    return CMltClientFrame::OnWndMsg(message, wParam, lParam, result);
}

void CMainFrame::OnTimer(UINT_PTR id)
{
    // The editor is asked first, and only a timer it does not take goes on to the rename commands.
    // The base class gets the timer in either case.
    if (!m_editorCommands.TakeTimer(id))
        m_renameCommands.OnTimer(id);
    CMltClientFrame::OnTimer(id);
}

// Gives the screen x of the edge where a splitter borders the middle area: for 0 the right edge of
// the left splitter, for 1 the left edge of the right one. A left splitter from 200 to 206 thus
// gives 206. Any other number, or a splitter without a window, gives 0.
int CMainFrame::GetCaptionEdge(int which)
{
    CSideSplitter* splitter = which == 0 ? &m_leftSplitter : which == 1 ? &m_rightSplitter : nullptr;
    if (!splitter || !splitter->GetSafeHwnd())
        return 0;
    CRect rect;
    splitter->GetWindowRect(&rect);
    return which == 0 ? rect.right : rect.left;
}
