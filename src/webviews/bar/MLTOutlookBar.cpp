#include "MLTOutlookBar.h"

#include "DC.h"
#include "MessageMap.h"

namespace {

// The folders' bitmaps in folder order.
constexpr std::array<UINT, 4> kFolderBitmapIds = {791, 790, 789, 788};
// Each bitmap holds four strips stacked: the selected folder's look and the other folders'.
constexpr int kFolderStrips = 4;
constexpr int kSelectedStrip = 0;
constexpr int kOtherStrip = 2;
// A strip is a left part, one column that is stretched across the header, and a right part.
constexpr int kStripLeftWidth = 100;
constexpr int kStripRightWidth = 60;

} // namespace

IMPLEMENT_DYNCREATE(CMLTOutlookBar, CXTOutBarCtrl)

BEGIN_MESSAGE_MAP(CMLTOutlookBar, CXTOutBarCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CMLTOutlookBar::CMLTOutlookBar()
{
    LoadFolderBitmaps();
}

BOOL CMLTOutlookBar::LoadFolderBitmaps()
{
    for (std::size_t i = 0; i < kFolderBitmapIds.size(); ++i) {
        if (!m_folderBitmaps[i].LoadBitmap(kFolderBitmapIds[i]))
            return FALSE;
    }
    return TRUE;
}

void CMLTOutlookBar::PaintFolderHeader(CDC* dc, int index, CRect rect, XTMouseState)
{
    if (GetFolderCount() == 0)
        return;
    const int saved = dc->SaveDC();
    dc->FillSolidRect(&rect, GetFolderBackColor());
    // A folder without a bitmap of its own keeps the plain background.
    CBitmap* bitmap
        = index >= 0 && index < static_cast<int>(m_folderBitmaps.size()) ? &m_folderBitmaps[index] : nullptr;
    BITMAP info{};
    if (bitmap && bitmap->GetSafeHandle() && bitmap->GetBitmap(&info)) {
        // The header under the mouse looks like the others.
        const int stripHeight = info.bmHeight / kFolderStrips;
        const int y = (index == m_selectedFolder ? kSelectedStrip : kOtherStrip) * stripHeight;
        const int height = rect.Height();
        CDC memory;
        memory.CreateCompatibleDC(dc);
        CBitmap* previous = memory.SelectObject(bitmap);
        dc->BitBlt(rect.left, rect.top, kStripLeftWidth, height, &memory, 0, y, SRCCOPY);
        dc->StretchBlt(rect.left + kStripLeftWidth, rect.top, rect.Width() - kStripLeftWidth - kStripRightWidth, height,
            &memory, kStripLeftWidth, y, 1, stripHeight, SRCCOPY);
        dc->BitBlt(rect.right - kStripRightWidth, rect.top, kStripRightWidth, height, &memory,
            info.bmWidth - kStripRightWidth, y, SRCCOPY);
        memory.SelectObject(previous);
    }
    dc->RestoreDC(saved);
}

void CMLTOutlookBar::OnLButtonDown(UINT flags, CPoint point)
{
    int index = -1;
    if (HitTestEx(point, index) == htFolder) {
        if (CWnd* parent = GetParent())
            parent->PostMessage(kFolderClickedMessage, 0, index);
        m_selectedFolder = index;
        Invalidate();
    }
    CXTOutBarCtrl::OnLButtonDown(flags, point);
}

void CMLTOutlookBar::OnLButtonUp(UINT, CPoint)
{
    // Only the window's default: the parent switches pages when it hears of the click.
    Default();
}
