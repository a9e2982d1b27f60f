#include "FileSystem.h"
#include "NewWebAlbumDlg.h"
#include "PanelTestSupport.h"
#include "PicturePreviewDlg.h"
#include "UploadSettingsDlg.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::CDialogSteps;
using mlt::test::ClickControl;
using mlt::test::UploadPanelTest;

std::vector<std::string> ComboTexts(CWnd& dialog, int id)
{
    auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(id));
    std::vector<std::string> texts;
    for (int i = 0; i < combo->GetCount(); ++i) {
        CString text;
        combo->GetLBText(i, text);
        texts.push_back(WideToUtf8(text));
    }
    return texts;
}

TEST_F(UploadPanelTest, TheSettingsStartWithAPublicUploadAt1024AndTellTheRadioButtons)
{
    m_double.Service("add_album", "{'owner': 'ann', 'name': 'Trip'}");
    m_double.Service("add_album", "{'owner': 'ann', 'name': 'Home'}");
    CUploadPanelDlg& panel = OpenPanel();
    CUploadSettingsDlg settings(panel);
    ASSERT_TRUE(settings.Create(CUploadSettingsDlg::IDD, &panel));
    settings.ShowWindow(SW_SHOW);
    EXPECT_EQ(ComboTexts(settings, CUploadSettingsDlg::kAlbumComboId), (std::vector<std::string>{"Trip", "Home"}));
    EXPECT_EQ(static_cast<CComboBox*>(settings.GetDlgItem(CUploadSettingsDlg::kAlbumComboId))->GetCurSel(), 0);
    EXPECT_EQ(ComboTexts(settings, CUploadSettingsDlg::kCategoryComboId),
        (std::vector<std::string>{
            "生活随拍", "旅游风光", "摄影艺术", "杂七杂八", "性感美女", "娱乐明星", "卡通动漫", "爆笑趣图"}));
    EXPECT_EQ(settings.GetShareMode(), kSharePublic);
    EXPECT_EQ(settings.IsSize1024(), kSizeLimit1024);
    mlt::test::SaveScreenshot(settings, "upload_settings");

    const struct {
        int permission;
        int size;
        int shareMode;
        int sizeOption;
    } cases[] = {
        {CUploadSettingsDlg::kFriendsId, CUploadSettingsDlg::kOriginalSizeId, kShareFriends, kSizeOriginal},
        {CUploadSettingsDlg::kPrivateId, CUploadSettingsDlg::kSize1024Id, kSharePrivate, kSizeLimit1024},
        {CUploadSettingsDlg::kPublicId, CUploadSettingsDlg::kOriginalSizeId, kSharePublic, kSizeOriginal},
    };
    for (const auto& [permission, size, shareMode, sizeOption] : cases) {
        settings.GetDlgItem(permission)->SendMessage(BM_CLICK);
        settings.GetDlgItem(size)->SendMessage(BM_CLICK);
        EXPECT_EQ(settings.GetShareMode(), shareMode) << permission;
        EXPECT_EQ(settings.IsSize1024(), sizeOption) << size;
    }
    settings.DestroyWindow();
}

TEST_F(UploadPanelTest, TheChosenSettingsGoWithTheUploadedPictures)
{
    m_double.Service("add_album", "{'owner': 'ann', 'name': 'Trip'}");
    // Longer than 1024 pixels: at its original size it is sent as it is.
    const CString wide = Picture(u"wide.jpg", 1300, 100, mlt::test::kBlue);
    CUploadPanelDlg& panel = OpenPanel();
    ShowFolder(m_pictures.Path());
    ClickControl(panel, CUploadPanelDlg::kAddAllId);
    CDialogSteps steps({[](CWnd& settings) {
        static_cast<CComboBox*>(settings.GetDlgItem(CUploadSettingsDlg::kCategoryComboId))->SetCurSel(3);
        settings.GetDlgItem(CUploadSettingsDlg::kFriendsId)->SendMessage(BM_CLICK);
        settings.GetDlgItem(CUploadSettingsDlg::kOriginalSizeId)->SendMessage(BM_CLICK);
        settings.GetDlgItem(CUploadSettingsDlg::kTagsEditId)->SetWindowText(u"sea sun");
        settings.PostMessage(WM_COMMAND, IDOK);
    }});
    ClickControl(panel, CUploadPanelDlg::kStartId);
    ASSERT_EQ(steps.Done(), 1);
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return !m_boxes.empty(); }));

    const std::string pictures = State("pictures");
    EXPECT_NE(pictures.find("'sharemode': 6"), std::string::npos) << pictures;
    EXPECT_NE(pictures.find("'classify': 3"), std::string::npos);
    EXPECT_NE(pictures.find("'tags': 'sea sun'"), std::string::npos);
    EXPECT_NE(pictures.find("'image': " + std::to_string(GetFileSize(wide))), std::string::npos) << "the original file";
}

TEST_F(UploadPanelTest, ANewAlbumNeedsANameAndJoinsTheSettingsChoices)
{
    m_double.Service("add_album", "{'owner': 'ann', 'name': 'Trip'}");
    CUploadPanelDlg& panel = OpenPanel();

    // Without a name the dialog asks for one and stays.
    UploadAlbumRecord unnamed;
    CNewWebAlbumDlg empty(unnamed, panel, &panel);
    ASSERT_TRUE(empty.Create(CNewWebAlbumDlg::IDD, &panel));
    empty.ShowWindow(SW_SHOW);
    ClickControl(empty, IDOK);
    EXPECT_EQ(m_boxes, (std::vector<std::string>{"请输入相册名"}));
    EXPECT_TRUE(empty.IsWindowVisible());
    empty.DestroyWindow();

    CUploadSettingsDlg settings(panel);
    ASSERT_TRUE(settings.Create(CUploadSettingsDlg::IDD, &panel));
    settings.ShowWindow(SW_SHOW);
    const auto makeAlbum = [&](const char16_t* name) {
        CDialogSteps steps({[name](CWnd& album) {
            album.GetDlgItem(CNewWebAlbumDlg::kNameEditId)->SetWindowText(name);
            album.GetDlgItem(CNewWebAlbumDlg::kDescriptionEditId)->SetWindowText(u"the summer's\r\npictures");
            mlt::test::SaveScreenshot(album, "upload_new_album");
            album.PostMessage(WM_COMMAND, IDOK);
        }});
        ClickControl(settings, CUploadSettingsDlg::kCreateAlbumId);
        EXPECT_EQ(steps.Done(), 1);
    };
    makeAlbum(u"Summer");
    EXPECT_EQ(ComboTexts(settings, CUploadSettingsDlg::kAlbumComboId), (std::vector<std::string>{"Trip", "Summer"}));
    EXPECT_EQ(static_cast<CComboBox*>(settings.GetDlgItem(CUploadSettingsDlg::kAlbumComboId))->GetCurSel(), 1)
        << "and is chosen";
    ASSERT_EQ(settings.Albums().size(), 2u);
    EXPECT_FALSE(settings.Albums()[1].id.IsEmpty());
    const std::string albums = State("albums");
    // The line break travels as the edit gives it ("\r\n"); the service's XML reader reads it as "\n".
    EXPECT_NE(albums.find("'name': 'Summer', 'description': \"the summer's\\npictures\""), std::string::npos) << albums;

    // A name the service refuses makes no album; its fault is shown.
    m_boxes.clear();
    makeAlbum(u"Trip");
    EXPECT_EQ(ComboTexts(settings, CUploadSettingsDlg::kAlbumComboId), (std::vector<std::string>{"Trip", "Summer"}));
    EXPECT_EQ(m_boxes, (std::vector<std::string>{"同名相册已经存在"}));
    settings.DestroyWindow();
}

TEST_F(UploadPanelTest, ThePreviewFitsThePictureAndTurnsIt)
{
    const CString path = Picture(u"wide.jpg", 3000, 2000, mlt::test::kGreen);
    CUploadPanelDlg& panel = OpenPanel();
    const struct {
        int rotation;
        CRect place;
    } cases[] = {
        {0, CRect(20, 107, 360, 333)},
        {1, CRect(57, 20, 322, 420)},
        {2, CRect(20, 107, 360, 333)},
        {3, CRect(57, 20, 322, 420)},
    };
    for (const auto& [rotation, place] : cases) {
        CPicturePreviewDlg preview(&panel);
        preview.LoadPicture(path);
        preview.Rotate(rotation);
        EXPECT_EQ(preview.PictureRect(), place) << rotation;
    }

    CPicturePreviewDlg preview(&panel);
    preview.LoadPicture(path);
    preview.SetTitle(u"图片预览 -- wide.jpg");
    preview.Rotate(1);
    ASSERT_TRUE(preview.Create(CPicturePreviewDlg::IDD, &panel));
    preview.ShowWindow(SW_SHOW);
    mlt::test::PumpFor(30);
    CString title;
    preview.GetWindowText(title);
    EXPECT_EQ(WideToUtf8(title), "图片预览 -- wide.jpg");
    const CWindowImage image = CaptureWindow(preview);
    // The decoded and resampled green may be a step off the one written.
    const auto isPictureGreen = [](COLORREF c) { return GetGValue(c) > 150 && GetRValue(c) < 40 && GetBValue(c) < 40; };
    EXPECT_TRUE(isPictureGreen(image.GetPixel(190, 220))) << "the picture in its place";
    EXPECT_FALSE(isPictureGreen(image.GetPixel(40, 220))) << "and nothing beside it";
    mlt::test::SaveScreenshot(preview, "upload_preview");

    // A picture that cannot be loaded leaves the dialog empty.
    CPicturePreviewDlg broken(&panel);
    mlt::test::WriteFileBytes(m_pictures.File(u"broken.jpg"), "not a picture");
    broken.LoadPicture(m_pictures.File(u"broken.jpg"));
    EXPECT_FALSE(broken.Picture().IsValid());
    EXPECT_TRUE(broken.PictureRect().IsRectEmpty());
    preview.DestroyWindow();
}

} // namespace
