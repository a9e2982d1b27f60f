#include "TipsDlg.h"

#include "CaptionDlg.h"
#include "ConfigSettings.h"
#include "DesktopOpen.h"
#include "FirstRunDlg.h"
#include "OffscreenDC.h"
#include "ProfileFile.h"
#include "ProgramFolder.h"
#include "StringTable.h"
#include "Unicode.h"
#include "WebServiceEndpoints.h"

namespace {

constexpr UINT kTipsTemplate = 116;
constexpr int kTipTextId = 1003;
constexpr int kStartupBoxId = 715;
constexpr int kSiteLinkId = 1348;
constexpr int kHelpLinkId = 1350;
constexpr int kSitePictureId = 1347;
constexpr int kHelpPictureId = 1349;
constexpr int kCaptionCloseId = 1346;
constexpr int kNextTipId = 1000;

constexpr UINT kCaptionBitmap = 703;
constexpr UINT kCaptionRightBitmap = 702;
constexpr UINT kCaptionBulbBitmap = 705;
constexpr UINT kCaptionCloseBitmap = 704;
constexpr UINT kNextTipBitmap = 708;
constexpr UINT kCloseBitmap = 720;
constexpr UINT kHandCursor = 137;
constexpr UINT kTipsSiteAddress = 41359;

constexpr const char16_t* kSection = u"Tip";
// A tip's text is read into a buffer of 1000 characters.
constexpr int kTipBuffer = 1000;

constexpr COLORREF kFrameColour = RGB(17, 69, 142);
constexpr COLORREF kTitleShadow = RGB(19, 45, 82);
constexpr int kRuleLeft = 16;
constexpr int kRuleRight = 550;
constexpr int kUpperRuleY = 90;
constexpr int kLowerRuleY = 365;

CString ProfileNumber(int value)
{
    CString text;
    text.Format(u"%d", value);
    return text;
}

CSize BitmapSize(UINT id)
{
    CBitmap bitmap;
    return bitmap.LoadBitmap(id) ? bitmap.GetBitmapDimension() : CSize(0, 0);
}

// Draws a bitmap resource into the rectangle, stretched to it.
void DrawBitmap(CDC& dc, UINT id, const CRect& target)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(id))
        return;
    const CSize size = bitmap.GetBitmapDimension();
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* old = source.SelectObject(&bitmap);
    dc.StretchBlt(target.left, target.top, target.Width(), target.Height(), &source, 0, 0, size.cx, size.cy, SRCCOPY);
    source.SelectObject(old);
}

void MakeBoldFont(CFont& font, int height)
{
    font.CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"宋体");
}

} // namespace

BEGIN_MESSAGE_MAP(CTipsDlg, CDialog)
ON_BN_CLICKED(kNextTipId, &CTipsDlg::OnNextTip)
ON_BN_CLICKED(kCaptionCloseId, &CTipsDlg::OnOK)
ON_BN_CLICKED(kStartupBoxId, &CTipsDlg::OnStartupClicked)
ON_WM_PAINT()
ON_WM_NCHITTEST()
ON_WM_CTLCOLOR()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CTipsDlg::CTipsDlg(CWnd* parent) : CDialog(kTipsTemplate, parent), m_tipsFile(ProgramFile(u"tips.ini"))
{
    m_showAtStartup = GetPrivateProfileInt(kSection, u"StartUp", 0, m_tipsFile) == 0 ? 1 : 0;
    m_tipNumber = GetPrivateProfileInt(kSection, u"FilePos", 1, m_tipsFile);
}

CTipsDlg::~CTipsDlg()
{
    WritePrivateProfileString(kSection, u"FilePos", ProfileNumber(m_tipNumber), m_tipsFile);
    if (m_handCursor)
        DestroyCursor(m_handCursor);
}

void CTipsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kHelpLinkId, m_helpLink);
    DDX_Check(dx, kStartupBoxId, m_showAtStartup);
    DDX_Text(dx, kTipTextId, m_tipText);
    DDX_Control(dx, kSiteLinkId, m_siteLink);
    DDX_Control(dx, kCaptionCloseId, m_captionCloseButton);
    DDX_Control(dx, IDOK, m_closeButton);
    DDX_Control(dx, kNextTipId, m_nextButton);
}

BOOL CTipsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The strips first: a hover button placed before it has its frame would stretch its edge over the whole
    // button.
    m_nextButton.LoadStateBitmap(kNextTipBitmap, 3);
    m_nextButton.SetToolTipText(u"下一提示", TRUE);
    m_captionCloseButton.LoadStateBitmap(kCaptionCloseBitmap, 3);
    m_captionCloseButton.SetToolTipText(u"退出", TRUE);
    m_closeButton.LoadStateBitmap(kCloseBitmap, 3);
    m_closeButton.SetToolTipText(u"关闭", TRUE);
    PlaceControls();
    m_backBrush.CreateSolidBrush(kBackground);
    m_siteLink.SetLink(LoadStringResource(kTipsSiteAddress));
    if (!m_handCursor)
        m_handCursor = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kHandCursor));
    OnNextTip();
    m_nextButton.SetFocus();
    return FALSE;
}

void CTipsDlg::PlaceControls()
{
    MoveWindow(
        (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2, (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2, kWidth, kHeight);
    struct Place {
        int id;
        CRect rect;
    };
    const Place places[] = {
        {kCaptionCloseId, CRect(CPoint(541, 6), CSize(19, 19))},
        {kNextTipId, CRect(CPoint(398, 390), CSize(76, 23))},
        {IDOK, CRect(CPoint(492, 390), CSize(50, 23))},
        {kStartupBoxId, CRect(CPoint(20, 390), CSize(150, 23))},
        // The site link is wider than the 60 pixels its shorter name once needed, and its picture moves left by
        // as much.
        {kSitePictureId, CRect(CPoint(377, 328), CSize(16, 16))},
        {kSiteLinkId, CRect(CPoint(397, 330), CSize(70, 16))},
        {kHelpPictureId, CRect(CPoint(470, 328), CSize(16, 16))},
        {kHelpLinkId, CRect(CPoint(490, 330), CSize(60, 16))},
    };
    for (const Place& place : places) {
        if (CWnd* control = GetDlgItem(place.id))
            control->MoveWindow(place.rect);
    }
}

void CTipsDlg::OnNextTip()
{
    const int count = GetPrivateProfileInt(kSection, u"Number", 0, m_tipsFile);
    CString key;
    key.Format(u"TIP%d", m_tipNumber);
    const CString tip = GetPrivateProfileString(kSection, key, u"", m_tipsFile, kTipBuffer);
    // Compared before it is raised: a position the file holds at the largest number cannot step past it.
    m_tipNumber = m_tipNumber >= count ? 1 : m_tipNumber + 1;
    m_tipText = tip;
    UpdateData(FALSE);
}

void CTipsDlg::OnStartupClicked()
{
    const int stored = GetPrivateProfileInt(kSection, u"StartUp", 0, m_tipsFile);
    WritePrivateProfileString(kSection, u"StartUp", stored == 0 ? u"1" : u"0", m_tipsFile);
    // Keeps the member in step with the box, so that the next tip's refresh of the controls leaves the box as
    // the user set it.
    m_showAtStartup = static_cast<int>(IsDlgButtonChecked(kStartupBoxId));
}

void CTipsDlg::OnOK()
{
    CDialog::OnOK();
    WritePrivateProfileString(kSection, u"StartUp", m_showAtStartup == 0 ? u"1" : u"0", m_tipsFile);
    if (ReadFirstRunFlag() == 0) {
        CFirstRunDlg welcome;
        welcome.DoModal();
        WriteFirstRunFlag(1);
    }
}

void CTipsDlg::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    COffscreenDC dc(&paint, client);
    PaintFace(dc, client);
}

void CTipsDlg::PaintFace(CDC& dc, const CRect& client)
{
    dc.FillSolidRect(&client, kBackground);

    const CSize caption = BitmapSize(kCaptionBitmap);
    DrawBitmap(dc, kCaptionBitmap, CRect(CPoint(2, 0), CSize(535, caption.cy)));
    DrawBitmap(dc, kCaptionRightBitmap, CRect(CPoint(537, 0), CSize(27, BitmapSize(kCaptionRightBitmap).cy)));
    DrawBitmap(dc, kCaptionBulbBitmap, CRect(CPoint(10, 0), CSize(16, 29)));

    CFont titleFont;
    MakeBoldFont(titleFont, 13);
    CFont* oldFont = dc.SelectObject(&titleFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kTitleShadow);
    dc.TextOut(30, 8, u"Mirelto每日提示");
    dc.SetTextColor(RGB(255, 255, 255));
    dc.TextOut(30, 7, u"Mirelto每日提示");
    CFont questionFont;
    MakeBoldFont(questionFont, 17);
    dc.SelectObject(&questionFont);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(66, 56, u"您知道吗?");
    dc.SelectObject(oldFont);

    CPen framePen(PS_SOLID, 2, kFrameColour);
    CPen* oldPen = dc.SelectObject(&framePen);
    dc.MoveTo(1, 0);
    dc.LineTo(1, client.bottom - 1);
    dc.LineTo(client.right - 1, client.bottom - 1);
    dc.LineTo(client.right - 1, 0);
    CPen whitePen(PS_SOLID, 1, RGB(255, 255, 255));
    dc.SelectObject(&whitePen);
    for (const int y : {kUpperRuleY, kLowerRuleY}) {
        DrawDialogRule(&dc, kRuleLeft, kRuleRight, y);
        dc.MoveTo(kRuleLeft, y + 1);
        dc.LineTo(kRuleRight, y + 1);
    }
    dc.SelectObject(oldPen);
}

LRESULT CTipsDlg::OnNcHitTest(CPoint point)
{
    // The dialog is dragged by its painted caption.
    CRect caption;
    GetClientRect(&caption);
    ClientToScreen(&caption);
    caption.bottom = caption.top + BitmapSize(kCaptionBitmap).cy;
    if (caption.PtInRect(point))
        return HTCAPTION;
    return CDialog::OnNcHitTest(point);
}

HBRUSH CTipsDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    // The base lets the site link choose its colour first.
    const HBRUSH brush = CDialog::OnCtlColor(dc, window, ctlColor);
    const int id = window ? window->GetDlgCtrlID() : 0;
    if (id == kHelpLinkId)
        dc->SetTextColor(CStaticLink::kUnvisitedColor);
    if (id == kTipTextId || id == kStartupBoxId || id == kSiteLinkId || id == kHelpLinkId) {
        dc->SetBkMode(TRANSPARENT);
        return m_backBrush;
    }
    return brush;
}

bool CTipsDlg::PointToHelpLink(CPoint point)
{
    CRect link;
    m_helpLink.GetWindowRect(&link);
    ScreenToClient(&link);
    if (!link.PtInRect(point))
        return false;
    if (m_handCursor)
        SetCursor(m_handCursor);
    return true;
}

void CTipsDlg::OnMouseMove(UINT flags, CPoint point)
{
    PointToHelpLink(point);
    CDialog::OnMouseMove(flags, point);
}

void CTipsDlg::OnLButtonDown(UINT flags, CPoint point)
{
    PointToHelpLink(point);
    CDialog::OnLButtonDown(flags, point);
}

void CTipsDlg::OnLButtonUp(UINT flags, CPoint point)
{
    if (PointToHelpLink(point))
        OpenWithDesktop(Utf8ToCString("http://" + g_serviceWebHost + "/softhelp"));
    CDialog::OnLButtonUp(flags, point);
}
