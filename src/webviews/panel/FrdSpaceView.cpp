/*
 * Shows one friend's web pictures page by page, leaving paging and the picture grid to
 * CFriendPictureView and supplying only the fetch and the header. SetFriend has to come before
 * LoadFirstPage, since the fetch and the header text both use m_friend.
 */
#include "FrdSpaceView.h"

#include "DC.h"
#include "StringTable.h"
#include "UiFont.h"
#include "WebServiceClient.h"
#include "WebThumbPager.h"

namespace {
constexpr UINT kSpaceCrumbText = 42255; // "的空间"
constexpr COLORREF kPlaceColor = RGB(63, 66, 75);
} // namespace

IMPLEMENT_DYNCREATE(CFrdSpaceView, CFriendPictureView)

BEGIN_MESSAGE_MAP(CFrdSpaceView, CFriendPictureView)
ON_CONTROL(CBN_SELCHANGE, CFrdSpaceView::kPageComboId, &CFrdSpaceView::OnPageSelChange)
ON_CONTROL(CBN_CLOSEUP, CFrdSpaceView::kPageComboId, &CFrdSpaceView::OnPageCloseUp)
END_MESSAGE_MAP()

CFrdSpaceView::CFrdSpaceView() : CFriendPictureView(IDD, kPageComboId, kFocusButtonId) {}

void CFrdSpaceView::OnInitialUpdate()
{
    CFriendPictureView::OnInitialUpdate();
    SetForegroundWindow();
}

void CFrdSpaceView::LoadFirstPage()
{
    ScrollToPosition(CPoint(0, 0));
    LoadPage(1);
}

CFriendPictureView::PageFetch CFrdSpaceView::MakePageFetch() const
{
    // The friend's id is copied into the fetch, so a page under way stays with its friend even if
    // SetFriend is called meanwhile.
    return [friendId = m_friend.friendId](
               CWebServiceClient& client, int page, std::vector<WebPictureInfo>& pictures, std::int32_t& total) {
        return client.GetFriendWebPictures(friendId, pictures, total, page, CWebThumbPager::kPageSize);
    };
}

bool CFrdSpaceView::OnHeaderPress(CPoint point)
{
    // A press elsewhere in the header is reported as not handled. The release does nothing in this
    // view, as the link has already acted at the press.
    if (!InFriendsCrumb(point))
        return false;
    LeaveToFriendList();
    return true;
}

void CFrdSpaceView::DrawHeader(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    DrawHeaderStart(dc, client.Width(), m_hoverFriendsCrumb);
    CFont* const old = dc.SelectObject(&g_uiFont);
    dc.SetTextColor(kPlaceColor);
    dc.TextOut(54, 3, m_friend.name + u" " + LoadStringResource(kSpaceCrumbText));
    dc.SelectObject(old);
}
