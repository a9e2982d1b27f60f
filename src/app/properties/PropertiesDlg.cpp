/*
 * Builds the window with its four child pages and its buttons, then shows the page that fits by
 * placing it under the tabs and hiding the others. OnCreate makes the pages together with the
 * window, so they can be filled before they are seen. m_pageKind is the shared state: OnGeneralTab
 * picks the page by it, so the kind has to be set first. FollowItem refills pages for a new item
 * and changes the kind just when another page must come up.
 */
#include "PropertiesDlg.h"

#include "FileSystem.h"
#include "StringTable.h"

#include <optional>

namespace {

constexpr UINT kPropertiesCaptionText = 42362; // "属性"
constexpr UINT kPropertiesOkTip = 41293;
constexpr UINT kPropertiesCancelTip = 41294;
constexpr UINT kPropertiesOkBitmap = 608;
constexpr UINT kPropertiesCancelBitmap = 589;
constexpr UINT kGeneralTabBitmap = 759;
constexpr UINT kExifTabBitmap = 805;
constexpr int kStripFrames = 3;

// The main window's selection kinds that the multiple-selection page shows.
constexpr int kSeveralPicturesSelected = 1;
// These numbers differ from the header's PageKind: a mixture is 2 here but kMixedSelection is 5
// there, so the two sets cannot stand in for each other.
constexpr int kPicturesAndFoldersSelected = 2;
constexpr int kSeveralFoldersSelected = 4;

// The window's layout, in pixels: the tabs under the caption, the page area under them, OK at the bottom right.
constexpr int kMargin = 14;
constexpr int kTabTop = 40;
constexpr int kTabWidth = 42;
constexpr int kTabHeight = 22;
constexpr int kTabStep = 45;
constexpr int kButtonWidth = 68;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 12;

} // namespace

BEGIN_MESSAGE_MAP(CPropertiesDlg, CCaptionDlg)
ON_WM_CREATE()
ON_BN_CLICKED(kGeneralTabId, &CPropertiesDlg::OnGeneralTab)
ON_BN_CLICKED(kExifTabId, &CPropertiesDlg::OnExifTab)
END_MESSAGE_MAP()

CPropertiesDlg::CPropertiesDlg() : CCaptionDlg(kTemplate) {}

BOOL CPropertiesDlg::Create(CWnd* owner)
{
    return CCaptionDlg::Create(kTemplate, owner);
}

BOOL CPropertiesDlg::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CCaptionDlg::PreCreateWindow(cs))
        return FALSE;
    // Hidden until the properties command shows it.
    cs.style &= ~static_cast<LONG>(WS_VISIBLE);
    return TRUE;
}

int CPropertiesDlg::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CCaptionDlg::OnCreate(createStruct) == -1)
        return -1;
    for (CPropertiesPage* page :
        std::initializer_list<CPropertiesPage*>{&m_filePage, &m_pictureInfoPage, &m_folderPage, &m_selectionPage}) {
        // Returning -1 from the create handler makes the window's creation fail, so the window
        // does not exist with some of its pages missing.
        if (!page->Create(this))
            return -1;
    }
    return 0;
}

void CPropertiesDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, kGeneralTabId, m_generalTab);
    DDX_Control(dx, kExifTabId, m_exifTab);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
}

BOOL CPropertiesDlg::OnInitDialog()
{
    // The size is set before the base class initialises, so that code already meets the final
    // client area.
    MoveWindow(0, 0, kWidth, kHeight);
    CCaptionDlg::OnInitDialog();
    SetCaption(LoadStringResource(kPropertiesCaptionText));
    SetWindowText(LoadStringResource(kPropertiesCaptionText));
    // The strips first: a hover button placed before it has its frames would stretch its edge over the button.
    m_okButton.LoadStateBitmap(kPropertiesOkBitmap, kStripFrames);
    m_okButton.SetToolTipText(LoadStringResource(kPropertiesOkTip), TRUE);
    m_cancelButton.LoadStateBitmap(kPropertiesCancelBitmap, kStripFrames);
    m_cancelButton.SetToolTipText(LoadStringResource(kPropertiesCancelTip), TRUE);
    m_generalTab.LoadStateBitmap(kGeneralTabBitmap, kStripFrames);
    m_exifTab.LoadStateBitmap(kExifTabBitmap, kStripFrames);
    m_generalTab.SetChecked(TRUE);
    m_exifTab.SetChecked(TRUE);
    m_generalTab.MoveWindow(kMargin, kTabTop, kTabWidth, kTabHeight);
    m_exifTab.MoveWindow(kMargin + kTabStep, kTabTop, kTabWidth, kTabHeight);
    // 40 + 22 + 360 + 12 puts the buttons at 434; with their height of 24 they end at 458, kMargin
    // above the bottom at 472.
    const int buttonTop = kTabTop + kTabHeight + CPropertiesPage::kHeight + kButtonGap;
    m_okButton.MoveWindow(kWidth - kMargin - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    // Cancel starts at 368 - 14 - 136 - 12 = 206 and ends at 274, one gap before OK at 286.
    m_cancelButton.MoveWindow(kWidth - kMargin - 2 * kButtonWidth - kButtonGap, buttonTop, kButtonWidth, kButtonHeight);
    m_generalTab.SetFocus();
    // FALSE keeps the focus just set on the tab; TRUE would let the dialog manager move it to its
    // default control.
    return FALSE;
}

void CPropertiesDlg::OnOK()
{
    // The base class is not called, as it would end the dialog; hiding keeps the pages and
    // m_pageKind for the next use.
    ShowWindow(SW_HIDE);
}

void CPropertiesDlg::OnCancel()
{
    ShowWindow(SW_HIDE);
}

void CPropertiesDlg::PlacePage(CPropertiesPage& page)
{
    CRect tab;
    m_generalTab.GetWindowRect(&tab);
    // The tab's rectangle comes in screen coordinates, while a child window is placed in its
    // parent's client coordinates.
    ScreenToClient(&tab);
    page.SetWindowPos(nullptr, tab.left, tab.bottom, CPropertiesPage::kWidth, CPropertiesPage::kHeight,
        SWP_NOZORDER | SWP_NOACTIVATE);
    page.ShowWindow(SW_SHOW);
}

void CPropertiesDlg::ShowExifTab(bool show)
{
    m_exifTab.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CPropertiesDlg::ShowSelection(int selectionKind)
{
    // For a kind outside these three the page keeps its contents.
    if (selectionKind == kSeveralPicturesSelected || selectionKind == kPicturesAndFoldersSelected
        || selectionKind == kSeveralFoldersSelected)
        m_selectionPage.ShowSelection();
}

void CPropertiesDlg::FollowItem(const CString& path)
{
    // A child of a hidden window does not count as visible, so a hidden properties window, or one
    // on the multiple-selection page, is left alone. The answer is taken before anything below
    // switches pages.
    const bool filePages = m_filePage.IsWindowVisible() || m_pictureInfoPage.IsWindowVisible();
    if (!filePages && !m_folderPage.IsWindowVisible())
        return;
    const CString item = PathWithoutTrailingSeparator(path);
    if (IsFolder(item)) {
        m_folderPage.ShowFolder(item);
        if (filePages) {
            // The kind comes first because OnGeneralTab reads it. With the folder page already up,
            // the refill above is enough.
            m_pageKind = kFolderPage;
            OnGeneralTab();
        }
        return;
    }
    // Both pages, whichever shows: the other one is a tab away.
    const std::optional<ExifInfo> exif = ReadPictureExif(item);
    m_filePage.ShowFile(item);
    // The pointer leads into the local exif, which is gone when this method returns; null stands
    // for a file without such data.
    m_pictureInfoPage.ShowExif(exif ? &*exif : nullptr);
    // When the file or the picture information page is up, the tab the user is on stays; the
    // switch is needed just when coming from the folder page.
    if (!filePages) {
        m_pageKind = kFilePage;
        OnGeneralTab();
    }
}

void CPropertiesDlg::OnGeneralTab()
{
    // Kinds other than file and folder change nothing here. The multiple-selection page is not
    // touched either; HideSelectionPage takes it away.
    if (m_pageKind == kFilePage) {
        PlacePage(m_filePage);
        m_pictureInfoPage.ShowWindow(SW_HIDE);
        m_folderPage.ShowWindow(SW_HIDE);
        ShowExifTab(true);
    } else if (m_pageKind == kFolderPage) {
        PlacePage(m_folderPage);
        m_filePage.ShowWindow(SW_HIDE);
        m_pictureInfoPage.ShowWindow(SW_HIDE);
        ShowExifTab(false);
    }
}

void CPropertiesDlg::OnExifTab()
{
    // The folder page needs no hiding, as the tab that leads here is itself hidden while a folder
    // shows.
    m_filePage.ShowWindow(SW_HIDE);
    PlacePage(m_pictureInfoPage);
}

void CPropertiesDlg::HideSelectionPage()
{
    m_selectionPage.ShowWindow(SW_HIDE);
}

void CPropertiesDlg::ShowSelectionPage()
{
    // m_pageKind stays as it was; SetPageKind changes it separately.
    ShowExifTab(false);
    m_filePage.ShowWindow(SW_HIDE);
    m_pictureInfoPage.ShowWindow(SW_HIDE);
    m_folderPage.ShowWindow(SW_HIDE);
    PlacePage(m_selectionPage);
}
