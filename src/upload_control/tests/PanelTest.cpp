#include "FileSystem.h"
#include "PanelTestSupport.h"
#include "UploadSettingsDlg.h"
#include "WindowCapture.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using mlt::test::CDialogSteps;
using mlt::test::ClickControl;
using mlt::test::UploadPanelTest;

std::string TextOf(CWnd& panel, int id)
{
    CString text;
    panel.GetDlgItem(id)->GetWindowText(text);
    return WideToUtf8(text);
}

// The count text for the pictures and their files' bytes.
std::string CountText(int pictures, std::int64_t bytes)
{
    char text[64];
    std::snprintf(text, sizeof text, "已选%d张,共%.2fM", pictures, static_cast<double>(bytes) / 1078576.0);
    return text;
}

// A double click on the item's thumbnail, as the toolkit delivers it.
void DoubleClick(CThumbListCtrl& list, int index)
{
    CRect thumbnail;
    list.GetItemRect(index, &thumbnail, LVIR_ICON);
    mlt::test::SendMouse(list, mlt::test::Mouse::Move, thumbnail.CenterPoint());
    mlt::test::SendMouse(list, mlt::test::Mouse::LeftDown, thumbnail.CenterPoint());
    mlt::test::SendMouse(list, mlt::test::Mouse::LeftUp, thumbnail.CenterPoint());
    mlt::test::SendMouse(list, mlt::test::Mouse::LeftDoubleClick, thumbnail.CenterPoint());
    mlt::test::SendMouse(list, mlt::test::Mouse::LeftUp, thumbnail.CenterPoint());
    mlt::test::PumpFor(20);
}

std::vector<int> InListMarks(const CThumbListCtrl& list)
{
    std::vector<int> marks;
    for (const ThumbItem& item : list.Items())
        marks.push_back(item.inListMark);
    return marks;
}

std::vector<std::string> Names(const CThumbListCtrl& list)
{
    std::vector<std::string> names;
    for (const ThumbItem& item : list.Items())
        names.push_back(WideToUtf8(item.name));
    return names;
}

TEST_F(UploadPanelTest, AVisitOpensWithTheCapacityAndNothingChosen)
{
    CUploadPanelDlg& panel = OpenPanel();
    EXPECT_EQ(g_activePanel, panel.GetSafeHwnd());
    EXPECT_EQ(TextOf(panel, CUploadPanelDlg::kCountTextId), "已选0张,共0.0M");
    // The account's 100 MiB as the service's pages count megabytes.
    EXPECT_EQ(TextOf(panel, CUploadPanelDlg::kCapacityTextId), "可用流量:97.2M");
    EXPECT_EQ(panel.Capacity(), 100 << 20);
    EXPECT_FALSE(panel.ProgressBar().IsWindowVisible());
    EXPECT_EQ(WideToUtf8(panel.AlbumPageAddress()), "http://7.mirelto.example/albums");
    EXPECT_NE(State("notices").find("'k': 0"), std::string::npos) << "the visit's start is announced";

    ClickControl(panel, CUploadPanelDlg::kStartId);
    EXPECT_EQ(m_boxes, (std::vector<std::string>{"请选择待上传图片!"}));
    EXPECT_TRUE(mlt::test::ShownDialogs().size() == 1) << "no settings without pictures";

    panel.SendMessage(WM_CLOSE);
    EXPECT_NE(State("notices").find("'k': 1"), std::string::npos) << "and its end";
    panel.DestroyWindow();
    EXPECT_EQ(g_activePanel, nullptr);
}

TEST_F(UploadPanelTest, PicturesMoveBetweenTheFolderAndTheUploadList)
{
    const CString a = Picture(u"a.jpg");
    const CString b = Picture(u"B.JPG", 150, 300, mlt::test::kGreen);
    Picture(u"c.jpg", 200, 200, mlt::test::kBlue);
    Picture(u"notes.txt");
    CUploadPanelDlg& panel = OpenPanel();
    CThumbListCtrl& folder = panel.FolderList();
    CThumbListCtrl& upload = panel.UploadList();

    // Everything is listed at once; adding all waits until every thumbnail is in.
    folder.ShowFolder(m_pictures.Path());
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"a.jpg", "B.JPG", "c.jpg"})) << "names keep their case";
    ClickControl(panel, CUploadPanelDlg::kAddAllId);
    EXPECT_EQ(
        m_boxes, (std::vector<std::string>{"全部添加需要等待图片全部加载完成.\n请稍后再试,或者添加选中的图片。"}));
    EXPECT_EQ(upload.GetItemCount(), 0);
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return !folder.IsLoading(); }));
    mlt::test::PumpFor(50);
    ClickControl(panel, CUploadPanelDlg::kAddAllId);
    EXPECT_EQ(Names(upload), (std::vector<std::string>{"a.jpg", "B.JPG", "c.jpg"}));
    EXPECT_EQ(InListMarks(folder), (std::vector<int>{1, 1, 1}));
    const std::int64_t all = panel.SelectedSize();
    EXPECT_EQ(all, GetFileSize(a) + GetFileSize(b) + GetFileSize(m_pictures.File(u"c.jpg")));
    EXPECT_EQ(TextOf(panel, CUploadPanelDlg::kCountTextId), CountText(3, all));
    EXPECT_EQ(upload.Items()[1].width, 150) << "the loader's measures go along";
    EXPECT_EQ(upload.Items()[1].height, 300);

    // A double click on a chosen picture takes it back; another chooses it again, at the end.
    DoubleClick(folder, 1);
    EXPECT_EQ(Names(upload), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    EXPECT_EQ(InListMarks(folder), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(TextOf(panel, CUploadPanelDlg::kCountTextId), CountText(2, all - GetFileSize(b)));
    DoubleClick(folder, 1);
    EXPECT_EQ(Names(upload), (std::vector<std::string>{"a.jpg", "c.jpg", "B.JPG"}));
    EXPECT_EQ(InListMarks(folder), (std::vector<int>{1, 1, 1}));

    // A double click in the upload list takes that one picture back, whatever else is selected there.
    upload.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    DoubleClick(upload, 0);
    EXPECT_EQ(Names(upload), (std::vector<std::string>{"c.jpg", "B.JPG"}));
    EXPECT_EQ(InListMarks(folder), (std::vector<int>{0, 1, 1}));

    // "<" takes the selected pictures back, ">" adds the selected ones not yet chosen.
    upload.SetItemState(-1, 0, LVIS_SELECTED);
    upload.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ClickControl(panel, CUploadPanelDlg::kRemoveSelectedId);
    EXPECT_EQ(Names(upload), (std::vector<std::string>{"c.jpg"}));
    EXPECT_EQ(InListMarks(folder), (std::vector<int>{0, 0, 1}));
    folder.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    ClickControl(panel, CUploadPanelDlg::kAddSelectedId);
    EXPECT_EQ(Names(upload), (std::vector<std::string>{"c.jpg", "a.jpg", "B.JPG"}));

    // "<<" takes them all back.
    ClickControl(panel, CUploadPanelDlg::kRemoveAllId);
    EXPECT_EQ(upload.GetItemCount(), 0);
    EXPECT_EQ(InListMarks(folder), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(TextOf(panel, CUploadPanelDlg::kCountTextId), "已选0张,共0.00M");
    EXPECT_EQ(panel.SelectedSize(), 0);
}

TEST_F(UploadPanelTest, TheStartWantsTheCapacityForThePicturesChosen)
{
    // 10 MiB left, 12 MiB chosen (a picture padded after its end is a picture still).
    m_double.Service("set_account", "{'name': 'ann', 'capacity': " + std::to_string(10 << 20) + "}");
    for (const char16_t* name : {u"a.jpg", u"b.jpg"}) {
        mlt::test::WriteFileBytes(
            m_pictures.File(name), mlt::test::JpegPicture(100, 100, mlt::test::kRed) + std::string(6 << 20, '\0'));
    }
    CUploadPanelDlg& panel = OpenPanel();
    ShowFolder(m_pictures.Path());
    ClickControl(panel, CUploadPanelDlg::kAddAllId);
    ASSERT_EQ(panel.UploadList().GetItemCount(), 2);

    ClickControl(panel, CUploadPanelDlg::kStartId);
    EXPECT_EQ(m_boxes.back(),
        "流量不足,您可以到商城用积分换取流量,或者购买流量.\n如果正在以最大1024尺寸方式上传图片的话,流量计算可能不准确,"
        "可以在上传完成后再试.");
    EXPECT_EQ(mlt::test::ShownDialogs().size(), 1u) << "no settings";
    EXPECT_EQ(panel.UploadList().GetItemCount(), 2);
    EXPECT_FALSE(panel.Queue().IsRunning());
}

TEST_F(UploadPanelTest, AnUploadRunsToItsEndWithTheProgressBarFollowing)
{
    m_double.Service("add_album", "{'owner': 'ann', 'name': 'Trip'}");
    Picture(u"a.jpg");
    Picture(u"b.jpg", 150, 300, mlt::test::kGreen);
    CUploadPanelDlg& panel = OpenPanel();
    std::vector<std::pair<int, int>> heard;
    panel.SetProgressListener([&heard](int total, int left) { heard.emplace_back(total, left); });
    ShowFolder(m_pictures.Path());
    ClickControl(panel, CUploadPanelDlg::kAddAllId);

    CDialogSteps settings({[](CWnd& dialog) {
        CString album;
        dialog.GetDlgItem(CUploadSettingsDlg::kAlbumComboId)->GetWindowText(album);
        EXPECT_EQ(WideToUtf8(album), "Trip");
        dialog.PostMessage(WM_COMMAND, IDOK);
    }});
    ClickControl(panel, CUploadPanelDlg::kStartId);
    EXPECT_EQ(settings.Done(), 1);
    EXPECT_TRUE(panel.ProgressBar().IsWindowVisible());
    EXPECT_FALSE(panel.GetDlgItem(CUploadPanelDlg::kStartId)->IsWindowEnabled());
    EXPECT_EQ(panel.UploadList().GetItemCount(), 0);
    EXPECT_EQ(TextOf(panel, CUploadPanelDlg::kCountTextId), "已选0张,共0.00M");
    EXPECT_EQ(g_queuedPaths.size(), 2u);
    EXPECT_EQ(InListMarks(panel.FolderList()), (std::vector<int>{1, 1})) << "queued pictures stay marked";

    ASSERT_TRUE(mlt::test::PumpUntil([&] { return !m_boxes.empty(); }));
    EXPECT_EQ(m_boxes, (std::vector<std::string>{"\n上载完毕"}));
    mlt::test::PumpFor(50);
    EXPECT_EQ(WideToUtf8(panel.ProgressBar().PercentText()), "100.0%");
    CRect bar;
    panel.ProgressBar().GetClientRect(&bar);
    EXPECT_EQ(panel.ProgressBar().BarWidth(), bar.Width());
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), std::make_pair(2, 0));
    EXPECT_FALSE(panel.GetDlgItem(CUploadPanelDlg::kStartId)->IsWindowEnabled()) << "until pictures are chosen again";
    const std::string pictures = State("pictures");
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), '{'), 2) << pictures;
    EXPECT_NE(State("albums").find("'webids': ['W"), std::string::npos) << "both went into the album";
    EXPECT_EQ(WideToUtf8(panel.AlbumPageAddress()).rfind("http://www.mirelto.example/album/A", 0), 0u);
}

TEST_F(UploadPanelTest, TheProgressBarShowsThePartDone)
{
    CUploadPanelDlg& panel = OpenPanel();
    CUploadProgressBar& bar = panel.ProgressBar();
    bar.ShowWindow(SW_SHOW);
    CRect client;
    bar.GetClientRect(&client);
    ASSERT_EQ(client.Width(), 231);
    ASSERT_EQ(client.Height(), 22) << "as high as its picture";
    const struct {
        float percent;
        const char* text;
        int width;
    } cases[] = {
        {0, "0.00%", 0},
        {50, "50.00%", 115},
        {99.5F, "99.50%", 229},
        {100, "100.0%", 231},
    };
    for (const auto& [percent, text, width] : cases) {
        bar.SetPercent(percent);
        bar.SetSpeed(12.5F);
        EXPECT_EQ(WideToUtf8(bar.PercentText()), text);
        EXPECT_EQ(bar.BarWidth(), width) << percent;
        EXPECT_EQ(WideToUtf8(bar.Text()), std::string(text) + " (12.5kB/s)");
        const CWindowImage image = CaptureWindow(bar);
        const auto isDone
            = [&](int x) { return GetBValue(image.GetPixel(x, 3)) > GetRValue(image.GetPixel(x, 3)) + 40; };
        if (width > 0) {
            EXPECT_TRUE(isDone(width - 1)) << percent;
        }
        if (width < client.Width()) {
            EXPECT_FALSE(isDone(width + 1)) << percent;
        }
    }
    mlt::test::SaveScreenshot(bar, "upload_progress_bar");
}

TEST_F(UploadPanelTest, ClosingDuringAnUploadStopsIt)
{
    m_double.Service("add_album", "{'owner': 'ann', 'name': 'Trip'}");
    mlt::test::WriteFileBytes(
        m_pictures.File(u"big.jpg"), mlt::test::JpegPicture(100, 100, mlt::test::kRed) + std::string(5000000, '\0'));
    CUploadPanelDlg& panel = OpenPanel();
    ShowFolder(m_pictures.Path());
    ClickControl(panel, CUploadPanelDlg::kAddAllId);
    // Seconds of sending at the rate the service reads.
    m_double.ReadSlowly(200000);
    CDialogSteps settings({[](CWnd& dialog) { dialog.PostMessage(WM_COMMAND, IDOK); }});
    ClickControl(panel, CUploadPanelDlg::kStartId);
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return panel.Queue().GetSpeed() > 0.0; })) << "the picture is on its way";

    // A close that waited for the upload instead of cutting it would let the picture reach the service whole.
    panel.SendMessage(WM_CLOSE);
    EXPECT_FALSE(panel.Queue().IsRunning());
    m_double.ReadSlowly(0);
    mlt::test::PumpFor(100);
    EXPECT_TRUE(m_boxes.empty()) << "a stop is not announced as a finished upload";
    EXPECT_EQ(State("pictures"), "[]");
    EXPECT_NE(State("notices").find("'k': 1"), std::string::npos) << "the visit's end is announced";
}

TEST_F(UploadPanelTest, APictureOfThePanel)
{
    Picture(u"harbour.jpg", 300, 200, mlt::test::kRed);
    Picture(u"lighthouse.jpg", 150, 300, mlt::test::kGreen);
    Picture(u"sea.jpg", 200, 200, mlt::test::kBlue);
    Picture(u"a very long name of a picture taken on the way.jpg", 400, 300, mlt::test::kGreen);
    CUploadPanelDlg& panel = OpenPanel();
    ShowFolder(m_pictures.Path());
    CThumbListCtrl& folder = panel.FolderList();
    folder.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    folder.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    ClickControl(panel, CUploadPanelDlg::kAddSelectedId);
    folder.Item(1).uploadMark = 3;
    folder.Item(3).uploadMark = 1;
    // The pointer over the second picture's preview button.
    CRect thumbnail;
    folder.GetItemRect(1, &thumbnail, LVIR_ICON);
    mlt::test::SendMouse(folder, mlt::test::Mouse::Move, thumbnail.TopLeft() + CPoint(50, 80));
    panel.ProgressBar().ShowWindow(SW_SHOW);
    panel.ProgressBar().SetPercent(37.5F);
    panel.ProgressBar().SetSpeed(81.3F);
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(panel, "upload_panel");
    EXPECT_EQ(folder.HoverItem(), 1);
}

} // namespace
