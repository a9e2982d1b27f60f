// The web pictures page as a window: the signed-in page of thumbnails loaded from the service double, its
// selection by the keys through the grid, and the downloads it queues.

#include "OutBarSpaceDlg.h"
#include "GuiTestSupport.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "VirtualKeys.h"
#include "WebServiceTestSupport.h"
#include "WebThumbGrid.h"
#include "WebThumbPager.h"

using namespace mlt::test;

namespace {

class OutBarSpaceDlgTest : public WebServiceTest {
protected:
    void SetUp() override
    {
        SetUpProgramLook();
        ASSERT_TRUE(
            m_leftPanel.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 420), nullptr, 0));
        ASSERT_TRUE(m_bar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 420), &m_leftPanel, 1106));
        m_page = new COutBarSpaceDlg; // deletes itself with its window
        ASSERT_TRUE(m_page->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 420), &m_bar, 0xE901));
        static_cast<CView*>(m_page)->OnInitialUpdate();
        COutBarSpaceDlg::SetDownloadQueue([this](std::vector<DownloadJob> jobs) { m_queued = std::move(jobs); });
    }
    void TearDown() override
    {
        COutBarSpaceDlg::SetDownloadQueue({});
        COutBarSpaceDlg::SetDefaultDownloadFolder({}, false);
        m_leftPanel.DestroyWindow();
    }

    CWnd m_leftPanel;
    CWnd m_bar;
    COutBarSpaceDlg* m_page = nullptr;
    std::vector<DownloadJob> m_queued;
};

TEST_F(OutBarSpaceDlgTest, SignedInPageShowsTheFirstPageAndMovesTheSelectionByKeys)
{
    SaveScreenshot(m_leftPanel.GetSafeHwnd(), "space_page_signed_out");
    SignIn();
    std::vector<CString> webIds;
    for (int index = 0; index < 60; ++index) {
        webIds.push_back(Utf8ToCString(Unquote(m_double.Service("add_picture",
            "{'owner': 'ann', 'title': 't" + std::to_string(index) + "', 'gid': " + std::to_string(index + 1) + "}"))));
    }
    m_page->LoadWebPictures();
    m_page->SetLoginState(1);
    PumpFor(200);
    EXPECT_EQ(50, m_page->Pager().CountOnPage());
    EXPECT_EQ(2, m_page->Pager().GetPageCount());
    EXPECT_EQ(webIds[0], m_page->PageWebIds().at(0));
    EXPECT_EQ(std::optional<std::int32_t>(5), m_page->FindItemByName(webIds[4]));
    EXPECT_EQ(std::optional<CString>(webIds[59]), m_page->FindItemById(60));

    SendKey(m_page->GetSafeHwnd(), VK_HOME);
    SendKey(m_page->GetSafeHwnd(), VK_RIGHT);
    SendKey(m_page->GetSafeHwnd(), VK_DOWN);
    PumpFor(50);
    const int columns = m_page->Grid().Columns();
    EXPECT_EQ(std::vector<int>{1 + columns}, m_page->Grid().Selection());
    m_page->SendMessage(WM_COMMAND, COutBarSpaceDlg::kDownloadCommand, 0);
    EXPECT_TRUE(m_queued.empty()) << "no picture folder is known";
    COutBarSpaceDlg::SetDefaultDownloadFolder(u"/nonexistent/folder", false);
    m_page->SendMessage(WM_COMMAND, COutBarSpaceDlg::kDownloadCommand, 0);
    ASSERT_EQ(1u, m_queued.size());
    EXPECT_EQ(webIds[1 + columns], m_queued[0].webId);
    SaveScreenshot(m_leftPanel.GetSafeHwnd(), "space_page_signed_in");
}

} // namespace
