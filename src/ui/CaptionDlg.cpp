/*
 * Paints a dialog's frame in its background erase and makes the painted strip behave like a real
 * caption. The window is created without the system border, gets its close button in OnCreate and
 * has it sized and placed in OnInitDialog. The erase records the height of the strip it painted,
 * and the hit test reads that height to decide where dragging works, so there is no drag area
 * before the first erase. The free functions paint into whatever context they are given.
 */
#include "CaptionDlg.h"

#include "OffscreenDC.h"
#include "RoundedCorners.h"
#include "StringTable.h"
#include "WinApp.h"

#include <initializer_list>

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kRuleColour = RGB(187, 192, 199);

} // namespace

BEGIN_MESSAGE_MAP(CCaptionDlg, CDialog)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_NCHITTEST()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_COMMAND(kCloseButtonId, &CCaptionDlg::OnCaptionClose)
END_MESSAGE_MAP()

CCaptionDlg::CCaptionDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

void CCaptionDlg::SetCaption(const CString& text)
{
    m_caption = text;
}

void CCaptionDlg::OnCaptionClose()
{
    SendMessage(WM_CLOSE);
}

BOOL CCaptionDlg::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~static_cast<LONG>(WS_BORDER | WS_SYSMENU);
    // Clipping the children keeps the background erase, which paints the whole client area, from
    // wiping over the controls.
    cs.style |= static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    return CDialog::PreCreateWindow(cs);
}

int CCaptionDlg::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CDialog::OnCreate(createStruct) == -1)
        return -1;
    if (!m_closeButton.Create(u"", BS_OWNERDRAW | WS_TABSTOP | WS_CHILD, CRect(), this, kCloseButtonId))
        return -1;
    return 0;
}

BOOL CCaptionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The system caption has to go first: SWP_FRAMECHANGED recalculates the client area that the
    // button's position is taken from.
    ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    RoundClientCorners(*this, 12, 60);
    CRect client;
    GetClientRect(&client);
    if (m_closeButton.GetSafeHwnd()) {
        m_closeButton.LoadStateBitmap(673, 3);
        m_closeButton.SetToolTipText(LoadStringResource(41303), TRUE);
        CBitmap strip;
        strip.LoadBitmap(673);
        const CSize size = strip.GetBitmapDimension();
        // The strip holds three pictures side by side. If it is 60 wide, the button is 20 wide,
        // and in a client area of 400 it starts at 400 - 12 - 20 = 368.
        const int width = size.cx / 3;
        m_closeButton.MoveWindow(client.right - 12 - width, client.top + 6, width, size.cy);
        m_closeButton.ShowWindow(SW_SHOW);
    }
    return TRUE;
}

BOOL CCaptionDlg::OnEraseBkgnd(CDC* dc)
{
    m_captionHeight = PaintCaptionedBackground(*this, dc, m_caption);
    return TRUE;
}

LRESULT CCaptionDlg::OnNcHitTest(CPoint point)
{
    // Hit-test points arrive in screen coordinates, so the rectangle is converted to match.
    // Answering HTCAPTION makes Windows move the window as if a real title bar were held.
    CRect caption;
    GetClientRect(&caption);
    ClientToScreen(&caption);
    caption.bottom = caption.top + m_captionHeight;
    if (caption.PtInRect(point))
        return HTCAPTION;
    return CDialog::OnNcHitTest(point);
}

void CCaptionDlg::OnPaint()
{
    CPaintDC dc(this);
}

void CCaptionDlg::OnDestroy()
{
    CDialog::OnDestroy();
    if (m_closeButton.GetSafeHwnd())
        m_closeButton.DestroyWindow();
}

void PlaceAtMainWindowCorner(CWnd& popup)
{
    CWnd* const mainWindow = AfxGetMainWnd();
    if (!mainWindow || !mainWindow->GetSafeHwnd())
        return;
    CRect mainClient;
    mainWindow->GetClientRect(&mainClient);
    mainWindow->ClientToScreen(&mainClient);
    CRect own;
    popup.GetWindowRect(&own);
    // With the client area's corner at 1000, 700 and a popup of 200 by 150, the popup goes to 800,
    // 550.
    popup.SetWindowPos(nullptr, mainClient.right - own.Width(), mainClient.bottom - own.Height(), 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}

void DrawDialogRule(CDC* dc, int left, int right, int y)
{
    CPen rule(PS_SOLID, 1, kRuleColour);
    CPen* oldPen = dc->SelectObject(&rule);
    dc->MoveTo(left, y);
    dc->LineTo(right, y);
    dc->SelectObject(oldPen);
}

int PaintCaptionStrip(CDC& dc, int width, const CaptionStripLook& look, const CString& title)
{
    CBitmap left;
    CBitmap middle;
    CBitmap right;
    left.LoadBitmap(look.leftBitmap);
    middle.LoadBitmap(look.middleBitmap);
    right.LoadBitmap(look.rightBitmap);
    const CSize cap = left.GetBitmapDimension();
    const CSize rightSize = right.GetBitmapDimension();
    CDC bitmaps;
    bitmaps.CreateCompatibleDC(&dc);
    CBitmap* old = bitmaps.SelectObject(&left);
    dc.TransparentBlt(0, 0, cap.cx, cap.cy, &bitmaps, 0, 0, cap.cx, cap.cy, kMagenta);
    bitmaps.SelectObject(&middle);
    // One column is stretched from the left cap to the far edge, running under the right cap so
    // that the strip shows through its magenta pixels. With width 400 and a cap of 12 it covers 12
    // to 399, and the right cap lands on 387 to 398.
    dc.StretchBlt(cap.cx, 0, width - cap.cx, cap.cy, &bitmaps, 0, 0, 1, cap.cy, SRCCOPY);
    // The right cap takes the left cap's size, whatever its own.
    bitmaps.SelectObject(&right);
    dc.TransparentBlt(width - cap.cx - 1, 0, cap.cx, cap.cy, &bitmaps, 0, 0, rightSize.cx, rightSize.cy, kMagenta);
    bitmaps.SelectObject(old);

    CFont font;
    font.CreateFont(look.fontHeight, 0, 0, 0, look.fontWeight, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"宋体");
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(look.titleAt.x + 1, look.titleAt.y + 1, title);
    dc.SetTextColor(RGB(242, 242, 242));
    dc.TextOut(look.titleAt.x, look.titleAt.y, title);
    dc.SelectObject(oldFont);
    return cap.cy;
}

int PaintCaptionedBackground(CWnd& window, CDC* dc, const CString& title)
{
    CRect client;
    window.GetClientRect(&client);
    int captionHeight = 0;
    {
        // The inner block ends the buffer's life, which copies it to the window; a copy made later
        // would overwrite the border painted below.
        COffscreenDC offscreen(dc, client);
        offscreen.FillSolidRect(&client, kCaptionDlgBackground);
        captionHeight = PaintCaptionStrip(offscreen, client.Width(), kCaptionedDialogStrip, title);
    }

    CRect windowRect;
    window.GetWindowRect(&windowRect);
    const int w = windowRect.Width();
    const int h = windowRect.Height();
    const int cx = GetSystemMetrics(SM_CXFRAME);
    const int cy = GetSystemMetrics(SM_CYFRAME);
    const int top = captionHeight;
    // The border goes straight onto the window with pattern fills, after the copy.
    struct Band {
        int x, y, width, height;
    };
    const auto fill = [dc](COLORREF colour, std::initializer_list<Band> bands) {
        CBrush brush(colour);
        CBrush* old = dc->SelectObject(&brush);
        for (const Band& band : bands)
            dc->PatBlt(band.x, band.y, band.width, band.height, PATCOPY);
        dc->SelectObject(old);
    };
    // The order matters where bands overlap. With a height of 300 and cy of 4 this fill covers
    // rows 294 to 298 at the bottom, and the light line then repaints row 294 between the sides.
    fill(RGB(84, 84, 84),
        {{0, top, cx + 1, h - top - 1}, {0, h - cy - 2, w, cy + 1}, {w - cx - 2, top, cx, h - top - 1}});
    fill(RGB(198, 198, 198),
        {{cx + 1, top, w - 2 * cx - 3, 1}, {cx + 1, top + 1, 1, h - top - cy - 2},
            {cx + 2, h - cy - 2, w - 2 * cx - 4, 1}, {w - cx - 3, top, 1, h - top - cy - 1}});
    fill(RGB(51, 51, 51), {{0, top, 1, h - top - 1}, {0, h - 1, w, 1}, {w - 2, top, 1, h - top - 1}});
    return captionHeight;
}

CString& FormatThousands(CString& number)
{
    const int length = number.GetLength();
    if (length <= 3)
        return number;
    // The cut grows by 4 because each finished group carries its comma: 1234567 becomes 1234,567
    // and then 1,234,567. The (length - 1) / 3 keeps a six-character number from getting a leading
    // comma.
    for (int k = 1; k <= (length - 1) / 3; ++k) {
        const int cut = 3 + 4 * (k - 1);
        const CString tail = number.Right(cut);
        number = number.Left(number.GetLength() - cut) + u"," + tail;
    }
    return number;
}
