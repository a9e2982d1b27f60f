#include "StarSearchNoticeDlg.h"

#include "Unicode.h"
#include "WebServiceEndpoints.h"

namespace {

constexpr UINT kNoticeTemplate = 51;
constexpr int kNoticeSiteLinkId = 1426;
constexpr UINT kNoticeCloseBitmap = 720;
constexpr int kNoticeCloseFrames = 3;
constexpr char16_t kNoticeCaption[] = u"明星搜 我们都是大明星";
constexpr char16_t kNoticeCloseTooltip[] = u"我知道了,关闭本窗口";

} // namespace

CStarSearchNoticeDlg::CStarSearchNoticeDlg(CWnd* parent) : CCaptionDlg(kNoticeTemplate, parent) {}

void CStarSearchNoticeDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, kNoticeSiteLinkId, m_siteLink);
    DDX_Control(dx, IDOK, m_closeButton);
}

BOOL CStarSearchNoticeDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    SetCaption(kNoticeCaption);
    m_siteLink.SetLink(Utf8ToCString("http://" + g_starSearchHost + "/"));
    m_closeButton.LoadStateBitmap(kNoticeCloseBitmap, kNoticeCloseFrames);
    m_closeButton.SetToolTipText(kNoticeCloseTooltip, TRUE);
    return TRUE;
}
