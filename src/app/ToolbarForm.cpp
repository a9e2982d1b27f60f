#include "ToolbarForm.h"

#include "BrowseState.h"
#include "CaptionDlg.h"
#include "CommandButtons.h"
#include "FaceSearchState.h"
#include "FrameWnd.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "ProgramCommandIds.h"
#include "StarSearchNoticeDlg.h"
#include "StringTable.h"
#include "ThumbnailPanel.h"
#include "WindowSystem.h"
#include "WorkQueues.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr int kPictureId = 1236;
constexpr int kFaceButtonId = 32784;
constexpr int kFullScreenButtonId = 90;
constexpr int kEditButtonId = 108;
constexpr int kStickerButtonId = 91;
constexpr int kStarButtonId = 1671;
constexpr int kCollapseButtonId = 1697;
constexpr int kSearchButtonId = 1009;
constexpr int kSearchBoxId = 1010;

constexpr UINT kSelectPictureFirstText = 30137;
constexpr int kSearchButtonMargin = 20;
constexpr int kCollapseButtonGap = 12;
constexpr int kLeastSearchBoxWidth = 100;
constexpr int kSearchFontHeight = 17;
constexpr COLORREF kBottomLineColor = RGB(222, 226, 232);
constexpr DWORD kPersonsListedExitCode = 68;

// The control's rectangle in its parent's client area.
CRect PlaceOf(const CWnd& control)
{
    CRect rect;
    control.GetWindowRect(&rect);
    control.GetParent()->ScreenToClient(&rect);
    return rect;
}

// Moves the control across so that its right edge is at x, keeping its size and height.
void MoveRightEdgeTo(CWnd& control, int x)
{
    CRect rect = PlaceOf(control);
    rect.MoveToXY(x - rect.Width(), rect.top);
    control.MoveWindow(&rect);
}

} // namespace

BEGIN_MESSAGE_MAP(CToolbarForm, CDialog)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(WM_COMBO_ENTER, &CToolbarForm::OnSearchBoxEnter)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CToolbarForm::OnIdleUpdateCmdUI)
ON_BN_CLICKED(kFaceButtonId, &CToolbarForm::OnFaceButton)
ON_BN_CLICKED(kFullScreenButtonId, &CToolbarForm::OnFullScreen)
ON_BN_CLICKED(command_ids::kPersonsButton, &CToolbarForm::OnBrowsePersons)
ON_BN_CLICKED(kEditButtonId, &CToolbarForm::OnEditPicture)
ON_BN_CLICKED(kStickerButtonId, &CToolbarForm::OnPhotoSticker)
ON_BN_CLICKED(kStarButtonId, &CToolbarForm::OnStarSearch)
ON_BN_CLICKED(kCollapseButtonId, &CToolbarForm::OnCollapsePanes)
ON_BN_CLICKED(kSearchButtonId, &CToolbarForm::OnSearch)
ON_CONTROL(CBN_SETFOCUS, kSearchBoxId, &CToolbarForm::OnSearchBoxSetFocus)
ON_CONTROL(CBN_EDITUPDATE, kSearchBoxId, &CToolbarForm::OnSearchBoxEditUpdate)
END_MESSAGE_MAP()

CToolbarForm::CToolbarForm() : CDialog(IDD) {}

CToolbarForm::~CToolbarForm()
{
    // OnDestroy saves the texts and waits for the worker, which uses this form: it must run while the whole
    // form still exists, not from the base's destructor.
    if (GetSafeHwnd())
        DestroyWindow();
}

void CToolbarForm::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kPictureId, m_picture);
    DDX_Control(dx, kFullScreenButtonId, m_fullScreenButton);
    DDX_Control(dx, command_ids::kPersonsButton, m_personsButton);
    DDX_Control(dx, kStarButtonId, m_starButton);
    DDX_Control(dx, kEditButtonId, m_editButton);
    DDX_Control(dx, kFaceButtonId, m_faceButton);
    DDX_Control(dx, kStickerButtonId, m_stickerButton);
    DDX_Control(dx, kCollapseButtonId, m_collapseButton);
    DDX_Control(dx, kSearchButtonId, m_searchButton);
    DDX_Control(dx, kSearchBoxId, m_searchBox);
}

BOOL CToolbarForm::OnInitDialog()
{
    CDialog::OnInitDialog();
    struct ButtonLook {
        CHoverButton& button;
        UINT bitmapId;
        int frameCount;
        UINT toolTipId;
    };
    const ButtonLook looks[] = {{m_faceButton, 87, 3, 30131}, {m_fullScreenButton, 88, 3, 30132},
        {m_personsButton, 735, 3, 30133}, {m_editButton, 81, 3, 41261}, {m_stickerButton, 89, 4, 41321},
        {m_starButton, 86, 3, 30134}, {m_searchButton, 222, 3, 30136}, {m_collapseButton, 229, 3, 30135}};
    for (const ButtonLook& look : looks) {
        look.button.LoadStateBitmap(look.bitmapId, look.frameCount);
        look.button.SetToolTipText(LoadStringResource(look.toolTipId), TRUE);
    }
    m_searchButtonMargin = kSearchButtonMargin;
    m_searchBox.SetWindowText(u"");
    m_searchFont.CreateFont(kSearchFontHeight, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"宋体");
    m_searchBox.SetFont(&m_searchFont);
    m_searchHistory.Load(SearchHistoryFile());
    for (const CString& text : m_searchHistory.Texts())
        m_searchBox.AddString(text);
    return TRUE;
}

CString CToolbarForm::GetSearchText() const
{
    CString text;
    m_searchBox.GetWindowText(text);
    return text;
}

BOOL CToolbarForm::IsFaceButton(HWND window) const
{
    return window && window == m_faceButton.GetSafeHwnd();
}

LRESULT CToolbarForm::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // Within the main window the buttons that hand it a command follow its handlers, as its menu does: a button
    // whose window is not there yet stays disabled.
    auto* frame = dynamic_cast<CFrameWnd*>(GetParent());
    if (!frame || !frame->m_bAutoMenuEnable)
        return 0;
    const std::pair<CHoverButton*, UINT> buttons[] = {{&m_fullScreenButton, command_ids::kFullScreenCommand},
        {&m_editButton, command_ids::kEditPictureCommand}, {&m_stickerButton, command_ids::kStickerToolCommand},
        {&m_starButton, command_ids::kStarSearchCommand}, {&m_collapseButton, command_ids::kCollapseSidePanesCommand},
        {&m_searchButton, command_ids::kSearchPicturesCommand}};
    for (const auto& [button, command] : buttons)
        UpdateCommandButton(*frame, *button, command);
    return 0;
}

IToolbarFormOwner* CToolbarForm::Owner() const
{
    return dynamic_cast<IToolbarFormOwner*>(GetParent());
}

void CToolbarForm::SendToOwner(UINT command) const
{
    if (CWnd* owner = GetParent())
        owner->SendMessage(WM_COMMAND, command, 0);
}

bool CToolbarForm::CanUseCurrentPicture() const
{
    IToolbarFormOwner* owner = Owner();
    return owner && !owner->IsEditToolActive() && !g_selectedItems.empty()
        && g_thumbnailPanel.IsPictureShown(g_thumbnailPanel.GetCurrentPictureId());
}

BOOL CToolbarForm::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kCaptionDlgBackground);
    dc->FillSolidRect(client.left, client.bottom - 1, client.Width(), 1, kBottomLineColor);
    return TRUE;
}

void CToolbarForm::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (!m_searchButton.GetSafeHwnd() || !m_collapseButton.GetSafeHwnd())
        return;
    if (m_searchBoxWidth == 0)
        m_searchBoxWidth = PlaceOf(m_searchBox).Width();
    CHoverButton* const leftButtons[]
        = {&m_faceButton, &m_fullScreenButton, &m_personsButton, &m_editButton, &m_stickerButton, &m_starButton};
    const int leftEnd = PlaceOf(*leftButtons[std::size(leftButtons) - 1]).right;

    MoveRightEdgeTo(m_searchButton, cx - m_searchButtonMargin);
    const int boxRight = PlaceOf(m_searchButton).left;
    // In a narrow window the search box gives up room down to its least width before the buttons on the left
    // are covered; those that still would be are hidden.
    const int collapseWidth = PlaceOf(m_collapseButton).Width();
    const int roomForBox = boxRight - kCollapseButtonGap - collapseWidth - kCollapseButtonGap - leftEnd;
    const int boxWidth = std::clamp(roomForBox, kLeastSearchBoxWidth, m_searchBoxWidth);
    CRect box = PlaceOf(m_searchBox);
    box.left = boxRight - boxWidth;
    box.right = boxRight;
    m_searchBox.MoveWindow(&box);
    MoveRightEdgeTo(m_picture, box.left);
    MoveRightEdgeTo(m_collapseButton, box.left - kCollapseButtonGap);
    m_searchButton.ShowWindow(SW_SHOW);
    m_collapseButton.ShowWindow(SW_SHOW);
    const int leftLimit = PlaceOf(m_collapseButton).left - kCollapseButtonGap;
    for (CHoverButton* button : leftButtons)
        button->ShowWindow(PlaceOf(*button).right <= leftLimit ? SW_SHOW : SW_HIDE);
}

void CToolbarForm::OnDestroy()
{
    // The listing polls this flag; its worker calls into the main window, so it must be over first.
    g_faceViewLoadStop = 1;
    m_personsWorker.Wait(INFINITE);
    m_searchHistory.Save(SearchHistoryFile());
    CDialog::OnDestroy();
}

void CToolbarForm::OnFaceButton()
{
    // The pop-up drops out beside the button. A press elsewhere, in the form too, reaches the main window's
    // pre-translation, which hides it.
    if (IToolbarFormOwner* owner = Owner()) {
        CRect button;
        m_faceButton.GetWindowRect(&button);
        owner->ToggleFaceActionPopup(CPoint(button.right, button.top));
    }
}

void CToolbarForm::OnFullScreen()
{
    SendToOwner(command_ids::kFullScreenCommand);
}

void CToolbarForm::OnEditPicture()
{
    SendToOwner(command_ids::kEditPictureCommand);
}

void CToolbarForm::OnCollapsePanes()
{
    if (IToolbarFormOwner* owner = Owner(); !owner || !owner->IsEditToolActive())
        SendToOwner(command_ids::kCollapseSidePanesCommand);
}

void CToolbarForm::OnPhotoSticker()
{
    if (CanUseCurrentPicture())
        SendToOwner(command_ids::kStickerToolCommand);
    else
        ShowMessageBox(LoadStringResource(kSelectPictureFirstText), 0, false);
}

void CToolbarForm::OnStarSearch()
{
    if (CanUseCurrentPicture()) {
        SendToOwner(command_ids::kStarSearchCommand);
        return;
    }
    CStarSearchNoticeDlg notice(this);
    notice.DoModal();
}

void CToolbarForm::OnBrowsePersons()
{
    g_faceViewLoadStop = 0;
    m_personsWorker.Start([this] { return BrowsePersonsWork(); });
}

DWORD CToolbarForm::BrowsePersonsWork()
{
    CPictureCatalog catalog;
    const int picturesWithFaces = catalog.CountPicturesWithFaces();
    // Posted: finding faces opens windows, and this worker needs no answer.
    if (CWnd* owner = GetParent(); picturesWithFaces == 0 && owner)
        owner->PostMessage(WM_COMMAND, command_ids::kFindFacesCommand, 0);
    if (picturesWithFaces <= 0)
        return 0;
    // Stopping a running search of the search pane waits for the search pane.
    const auto showSearchResults = [this] {
        // Checked here, where the flag is set before the form waits for this worker.
        if (IToolbarFormOwner* owner = Owner(); owner && !g_faceViewLoadStop)
            owner->ShowSearchResults();
    };
    g_pendingViewPictureIds.RemoveAll();
    mlt::gui::RunOnUiThread(showSearchResults);
    catalog.LoadFacePictureIds(g_pendingViewPictureIds, 1);
    mlt::gui::RunOnUiThread(showSearchResults);
    return kPersonsListedExitCode;
}

LRESULT CToolbarForm::OnSearchBoxEnter(WPARAM, LPARAM)
{
    OnSearch();
    return 0;
}

void CToolbarForm::OnSearch()
{
    CString text = GetSearchText();
    text.Trim(u' ');
    m_searchFromBox = 1;
    SendToOwner(command_ids::kSearchPicturesCommand);
    if (m_searchHistory.Remember(text))
        m_searchBox.AddString(text);
    m_searchFromBox = 0;
}

void CToolbarForm::OnSearchBoxSetFocus()
{
    m_searchBox.SetWindowText(u"");
}

void CToolbarForm::OnSearchBoxEditUpdate()
{
    m_searchBox.CompleteFromList();
}
