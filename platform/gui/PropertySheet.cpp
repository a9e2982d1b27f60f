/*
 * Runs a dialog that holds several child dialogs on a tab control and shows one at a time. AddPage
 * only records a page until the sheet has a window; OnInitDialog then creates the pages, adds
 * their tabs and calls Layout, which needs their windows to measure them. The index m_active ties
 * the page list to the tab: a switch first asks the page being left through OnKillActive, which
 * can refuse, and ShowPage makes the new one current. Pages report changes to PageModified, which
 * decides whether Apply is enabled, and Apply and OK walk the pages through OnApply.
 */
#include "PropertySheet.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

namespace {

constexpr UINT kTabId = 0x3020;
constexpr UINT kApplyId = 0x3021;
// In pixels, not dialog units, since Layout passes them to MoveWindow.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

} // namespace

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), m_captionId(captionId) {}

CPropertyPage::CPropertyPage(const DialogTemplate* dialog, UINT captionId) : m_captionId(captionId)
{
    m_lpDialogTemplate = dialog;
}

BOOL CPropertyPage::CreatePage(CPropertySheet* sheet)
{
    m_sheet = sheet;
    // A page made from an id has no template pointer; m_nIDHelp then gives the template id, here
    // as in Title.
    return m_lpDialogTemplate ? CreateIndirect(m_lpDialogTemplate, sheet) : Create(m_nIDHelp, sheet);
}

CString CPropertyPage::Title() const
{
    const HINSTANCE module = AfxGetResourceHandle();
    if (m_captionId && module)
        return module->Strings().Load(m_captionId);
    const DialogTemplate* dialog = m_lpDialogTemplate;
    if (!dialog && module)
        dialog = module->FindDialog(m_nIDHelp);
    return dialog ? CString(dialog->caption) : CString();
}

void CPropertyPage::SetModified(BOOL changed)
{
    // The flag is stored before the sheet is told, because PageModified reads the flags of all the
    // pages.
    m_modified = changed != FALSE;
    if (m_sheet)
        m_sheet->PageModified(m_modified);
}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    OnOK();
    m_modified = false;
    return TRUE;
}

void CPropertyPage::OnReset() {}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel()
{
    OnReset();
}

BOOL CPropertyPage::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CPropertyPage::PreCreateWindow(CREATESTRUCT& cs)
{
    // The template may describe a window with a frame of its own. Clearing WS_VISIBLE keeps the
    // page hidden until ShowPage, and WS_CHILD ties it to the sheet.
    cs.style = (cs.style
                   & ~static_cast<LONG>(
                       WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE))
        | static_cast<LONG>(WS_CHILD | WS_TABSTOP);
    cs.dwExStyle &= ~WS_EX_DLGMODALFRAME;
    cs.x = 0;
    cs.y = 0;
    return CDialog::PreCreateWindow(cs);
}

BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
ON_COMMAND(kApplyId, &CPropertySheet::OnApplyNow)
ON_NOTIFY(TCN_SELCHANGING, kTabId, &CPropertySheet::OnTabChanging)
ON_NOTIFY(TCN_SELCHANGE, kTabId, &CPropertySheet::OnTabChanged)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage) : m_active(static_cast<int>(selectPage))
{
    m_pParentWnd = parent;
    if (const HINSTANCE module = AfxGetResourceHandle())
        m_caption = module->Strings().Load(captionId);
}

CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage)
    : m_active(static_cast<int>(selectPage)),
      m_caption(caption ? caption : u"")
{
    m_pParentWnd = parent;
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page)
        return;
    m_pages.push_back(page);
    if (m_hWnd && page->CreatePage(this)) {
        m_tab.InsertItem(GetPageCount() - 1, page->Title());
        Layout();
    }
}

void CPropertySheet::RemovePage(CPropertyPage* page)
{
    const int index = GetPageIndex(page);
    if (index < 0)
        return;
    if (page->GetSafeHwnd())
        page->DestroyWindow();
    m_pages.erase(m_pages.begin() + index);
    if (m_tab.GetSafeHwnd())
        m_tab.DeleteItem(index);
    // With page 2 active, removing page 1 makes the index 1, which is still the same page;
    // removing page 2 itself selects page 1. Removing page 0 while it is active keeps index 0, now
    // the page that followed.
    if (index <= m_active)
        m_active = std::max(0, m_active - 1);
    if (m_hWnd)
        ShowPage(m_active);
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    const auto found = std::find(m_pages.begin(), m_pages.end(), page);
    return found != m_pages.end() ? static_cast<int>(found - m_pages.begin()) : -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(m_active);
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return FALSE;
    if (!m_hWnd) {
        m_active = index;
        return TRUE;
    }
    CPropertyPage* current = GetActivePage();
    // Choosing the page already shown does not ask it whether it may be left.
    if (current && index != m_active && current->GetSafeHwnd() && !current->OnKillActive())
        return FALSE;
    m_tab.SetCurSel(index);
    ShowPage(index);
    return TRUE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page)
{
    return SetActivePage(GetPageIndex(page));
}

void CPropertySheet::SetTitle(LPCTSTR title)
{
    m_caption = title ? title : u"";
    if (m_hWnd)
        SetWindowText(m_caption);
}

void CPropertySheet::BuildTemplate(DWORD style)
{
    // Placed and sized once the pages exist (Layout); here only what the sheet is made of.
    m_items = {
        DialogItemTemplate{kTabId, u"SysTabControl32", u"", 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 1, 1},
        DialogItemTemplate{
            IDOK, u"Button", u"确定", 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 1, 1},
        DialogItemTemplate{IDCANCEL, u"Button", u"取消", 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 1, 1},
        DialogItemTemplate{
            kApplyId, u"Button", u"应用(&A)", 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 0, 0, 0, 1, 1},
    };
    m_template = DialogTemplate{0, style, 0, 0, 0, 200, 150, m_caption.View(), u"宋体", 9, m_items};
}

INT_PTR CPropertySheet::DoModal()
{
    BuildTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    // m_template is a member, so the address stays valid for as long as the sheet does.
    InitModalIndirect(&m_template, m_pParentWnd);
    return CDialog::DoModal();
}

BOOL CPropertySheet::Create(CWnd* parent)
{
    BuildTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE);
    return CreateIndirect(&m_template, parent);
}

BOOL CPropertySheet::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_tab.SubclassDlgItem(kTabId, this);
    for (int index = 0; index < GetPageCount(); ++index) {
        CPropertyPage* page = m_pages[static_cast<size_t>(index)];
        if (!page->GetSafeHwnd())
            page->CreatePage(this);
        m_tab.InsertItem(index, page->Title());
    }
    Layout();
    // The constructors take the start page unchecked: 5 with three pages becomes 2. The inner max
    // keeps the upper bound at 0 when there are no pages, as clamp needs its bounds in order.
    m_active = std::clamp(m_active, 0, std::max(GetPageCount() - 1, 0));
    m_tab.SetCurSel(m_active);
    ShowPage(m_active);
    // Centred last, because Layout has only now given the sheet its size.
    CenterWindow(m_pParentWnd);
    return TRUE;
}

// The tab control holds the largest page, the buttons sit below it on the right.
void CPropertySheet::Layout()
{
    CSize page(0, 0);
    for (CPropertyPage* each : m_pages) {
        CRect rect;
        if (each->GetSafeHwnd())
            each->GetWindowRect(&rect);
        page = CSize(std::max<LONG>(page.cx, rect.Width()), std::max<LONG>(page.cy, rect.Height()));
    }
    CRect tab(0, 0, page.cx, page.cy);
    // TRUE grows the page area to the tab control's outer rectangle, and the shift puts its top
    // left corner at the margin. The later call with FALSE goes the other way and yields the area
    // left for the pages.
    m_tab.AdjustRect(TRUE, &tab);
    tab.OffsetRect(kMargin - tab.left, kMargin - tab.top);
    m_tab.MoveWindow(&tab);
    CRect display = tab;
    m_tab.AdjustRect(FALSE, &display);
    for (CPropertyPage* each : m_pages) {
        if (each->GetSafeHwnd())
            each->SetWindowPos(
                nullptr, display.left, display.top, display.Width(), display.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const int width = tab.right + kMargin;
    const int buttons = tab.bottom + kMargin;
    // Buttons are placed from right to left. With tab.right at 407 the sheet is 414 wide, Apply
    // starts at 332, Cancel at 251 and OK at 170.
    int x = width - kMargin - kButtonWidth;
    for (const int id : {static_cast<int>(kApplyId), IDCANCEL, IDOK}) {
        if (CWnd* button = GetDlgItem(id))
            button->MoveWindow(x, buttons, kButtonWidth, kButtonHeight);
        x -= kButtonWidth + kButtonGap;
    }
    // What was laid out is the client area; the caption and borders come around it.
    CRect window(0, 0, width, buttons + kButtonHeight + kMargin);
    AdjustWindowRectEx(&window, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPropertySheet::ShowPage(int index)
{
    for (int each = 0; each < GetPageCount(); ++each) {
        if (each != index && m_pages[static_cast<size_t>(each)]->GetSafeHwnd())
            m_pages[static_cast<size_t>(each)]->ShowWindow(SW_HIDE);
    }
    m_active = index;
    CPropertyPage* page = GetActivePage();
    if (!page || !page->GetSafeHwnd())
        return;
    // OnSetActive comes before showing, so the page can fill its controls before they are seen.
    page->OnSetActive();
    page->ShowWindow(SW_SHOW);
}

void CPropertySheet::PageModified(bool modified)
{
    // Starting from the argument and adding every page's flag means that one page clearing its own
    // flag does not disable Apply while another still has changes.
    bool any = modified;
    for (const CPropertyPage* page : m_pages)
        any = any || page->m_modified;
    if (CWnd* apply = GetDlgItem(kApplyId))
        apply->EnableWindow(any);
}

void CPropertySheet::OnTabChanging(NMHDR*, LRESULT* result)
{
    // m_active still names the page being left. A nonzero result makes the tab control refuse the
    // change.
    CPropertyPage* page = GetActivePage();
    *result = page && page->GetSafeHwnd() && !page->OnKillActive();
}

void CPropertySheet::OnTabChanged(NMHDR*, LRESULT* result)
{
    ShowPage(m_tab.GetCurSel());
    *result = 0;
}

void CPropertySheet::OnApplyNow()
{
    CPropertyPage* active = GetActivePage();
    if (active && !active->OnKillActive())
        return;
    // Only changed pages are applied. A refusal ends the loop, but the pages before it have
    // already been applied.
    for (CPropertyPage* page : m_pages) {
        if (page->GetSafeHwnd() && page->m_modified && !page->OnApply())
            return;
    }
    PageModified(false);
}

void CPropertySheet::OnOK()
{
    CPropertyPage* active = GetActivePage();
    if (active && active->GetSafeHwnd() && !active->OnKillActive())
        return;
    // Unlike Apply, this calls OnApply on unchanged pages too, if they have a window. One refusal
    // keeps the sheet open.
    for (CPropertyPage* page : m_pages) {
        if (page->GetSafeHwnd() && !page->OnApply())
            return;
    }
    EndDialog(IDOK);
}

void CPropertySheet::OnCancel()
{
    for (CPropertyPage* page : m_pages) {
        if (page->GetSafeHwnd())
            page->OnCancel();
    }
    EndDialog(IDCANCEL);
}
