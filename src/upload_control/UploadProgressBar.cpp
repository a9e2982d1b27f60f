/*
 * Draws the progress bar from stored state: the setters keep a pixel width, a percent text and a
 * speed, then repaint at once, and painting only reads them. SetBarBitmap has to come first, since
 * nothing is drawn without a picture, and both it and SetPercent measure the window, so it must
 * already exist.
 */
#include "UploadProgressBar.h"

#include "DC.h"
#include "StringTable.h"

#include <cmath>

namespace {

constexpr UINT kFontFaceString = 278;
constexpr int kTextHeight = 12;
constexpr int kTrackColumn = 0;
constexpr int kDoneColumn = 20;
constexpr double kFullTolerance = 1e-8;

} // namespace

bool IsFullPercent(float percent)
{
    return std::fabs(percent - 100.0) < kFullTolerance;
}

BEGIN_MESSAGE_MAP(CUploadProgressBar, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CUploadProgressBar::CUploadProgressBar()
{
    CreateTextFont();
}

void CUploadProgressBar::CreateTextFont()
{
    LOGFONT font{};
    font.lfHeight = kTextHeight;
    const CString face = UploadControlStringTable().Load(kFontFaceString);
    // Copies at most 31 characters; the zeroed structure supplies the terminator.
    std::copy_n(face.GetString(), std::min<int>(face.GetLength(), LF_FACESIZE - 1), font.lfFaceName);
    m_textFont.CreateFontIndirect(&font);
}

void CUploadProgressBar::SetBarBitmap(CBitmap& bitmap)
{
    BITMAP info{};
    bitmap.GetBitmap(&info);
    m_barBitmapSize = CSize(info.bmWidth, info.bmHeight);
    CDC source;
    CDC copy;
    source.CreateCompatibleDC(nullptr);
    copy.CreateCompatibleDC(nullptr);
    m_barBitmap.DeleteObject();
    m_barBitmap.CreateCompatibleBitmap(&copy, info.bmWidth, info.bmHeight);
    CBitmap* oldSource = source.SelectObject(&bitmap);
    CBitmap* oldCopy = copy.SelectObject(&m_barBitmap);
    copy.BitBlt(0, 0, info.bmWidth, info.bmHeight, &source, 0, 0, SRCCOPY);
    // Both bitmaps leave their contexts here because a bitmap can be selected into only one at a
    // time, and OnPaint selects the copy again.
    copy.SelectObject(oldCopy);
    source.SelectObject(oldSource);

    // MoveWindow expects parent coordinates for a child, hence the conversion from screen ones.
    GetWindowRect(&m_barRect);
    GetParent()->ScreenToClient(&m_barRect);
    MoveWindow(m_barRect.left, m_barRect.top, m_barRect.Width(), info.bmHeight);
}

void CUploadProgressBar::SetPercent(float percent)
{
    CRect client;
    GetClientRect(&client);
    if (IsFullPercent(percent)) {
        m_barWidth = client.Width();
        m_percentText = u"100.0%";
    } else {
        // The fraction is cut off: 33.33 percent of a 200 pixel bar gives 66 pixels.
        m_barWidth = static_cast<int>(percent * client.Width() * 0.01);
        m_percentText.Format(u"%.2f%%", static_cast<double>(percent));
    }
    RedrawNow();
}

void CUploadProgressBar::SetSpeed(float speed)
{
    m_speed = speed;
    RedrawNow();
}

void CUploadProgressBar::RedrawNow()
{
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

CString CUploadProgressBar::Text() const
{
    CString speed;
    speed.Format(u" (%.1fkB/s)", static_cast<double>(m_speed));
    return m_percentText + speed;
}

BOOL CUploadProgressBar::OnEraseBkgnd(CDC*)
{
    // Claims the erasing is done, which avoids flicker, as OnPaint's track covers the whole client
    // area.
    return TRUE;
}

void CUploadProgressBar::OnPaint()
{
    CPaintDC dc(this);
    if (!m_barBitmap.GetSafeHandle())
        return;
    CRect client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(&m_barBitmap);
    const int height = m_barBitmapSize.cy;
    dc.StretchBlt(0, 0, client.Width(), client.Height(), &memory, kTrackColumn, 0, 1, height, SRCCOPY);
    // Goes over the track, so the order of the two stretches matters.
    dc.StretchBlt(0, 0, m_barWidth, client.Height(), &memory, kDoneColumn, 0, 1, height, SRCCOPY);
    memory.SelectObject(old);
    CFont* oldFont = dc.SelectObject(&m_textFont);
    dc.SetBkMode(TRANSPARENT);
    // Fixed offsets put the text near the middle: a 200 by 20 bar starts it at 60, 5.
    dc.TextOut(static_cast<int>(client.Width() * 0.5 - 40), static_cast<int>(client.Height() * 0.5 - 5), Text());
    dc.SelectObject(oldFont);
}
