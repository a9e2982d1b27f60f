#include "View.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CView::OnInitialUpdate()
{
    Invalidate(TRUE);
}

void CView::OnPrepareDC(CDC*) {}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::PostNcDestroy()
{
    delete this; // NOLINT(cppcoreguidelines-owning-memory): views own themselves, as the framework's do
}
