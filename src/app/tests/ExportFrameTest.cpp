// The export frame and its options page: what OK hands on for each choice of the page, the sizes the page works
// out while the user types, and its convert-only look.

#include "ExportFrameDlg.h"

#include "GuiTestSupport.h"
#include "UiTestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using mlt::test::CDialogDriver;
using mlt::test::ClickOf;
using mlt::test::ControlText;
using Page = CBatchConvertPage;

// Goes through the control's own SetWindowText, so the page hears of the new text as it would of
// typing; the tests that read sizes back right afterwards depend on that. The id has to name a
// control of the page, as the pointer is used unchecked.
void SetItemText(CWnd& page, int id, const char16_t* text)
{
    page.GetDlgItem(id)->SetWindowText(text);
}

// The tests share g_lastExportFolder with the program code, so it is filled before each test and
// emptied after it, and no test sees the folder another one left.
class ExportFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        // The page's folder starts from this value: the cases that leave the folder box alone
        // expect "/pictures/out" back.
        g_lastExportFolder = u"/pictures/out";
    }
    void TearDown() override { g_lastExportFolder.Empty(); }

    // Runs the frame: drive works on the page on the user-interface thread, then the message ends the frame.
    INT_PTR Run(CExportFrameDlg& frame, const std::function<void(CBatchConvertPage&)>& drive,
        mlt::test::PostedMessage end = ClickOf(IDOK))
    {
        // The driver has to exist before DoModal, which returns only once the frame has been
        // ended, and it stays alive until then. The end message is posted, so without it the modal
        // loop would keep the test waiting.
        const CDialogDriver driver({end}, [&](CWnd&) { drive(frame.Page()); });
        return frame.DoModal();
    }
};

// One row of the table: choose acts on the open page, expected holds the settings that OK should
// then give. The name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
struct OptionsCase {
    const char* name;
    std::function<void(CBatchConvertPage&)> choose;
    ExportSettings expected;
};

class ExportFrameOptions : public ExportFrame, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(ExportFrameOptions, OkHandsOnWhatThePageSays)
{
    CExportFrameDlg frame;
    frame.SetOperation(kExportMove);
    // The 4:3 size gives the aspect that turns a typed width of 100 into a height of 75.
    frame.SetSourceSize(640, 480);
    ASSERT_EQ(IDOK, Run(frame, GetParam().choose));
    const ExportSettings& got = frame.Settings();
    const ExportSettings& want = GetParam().expected;
    EXPECT_EQ(WideToUtf8(want.path), WideToUtf8(got.path));
    EXPECT_EQ(want.convertFormat, got.convertFormat);
    EXPECT_EQ(want.formatRow, got.formatRow);
    EXPECT_EQ(want.sizeMode, got.sizeMode);
    EXPECT_EQ(want.percent, got.percent);
    // Width and height count only when a size is set (mode 0). The percentage cases carry zeros
    // there, which are not compared.
    if (want.sizeMode == 0) {
        EXPECT_EQ(want.width, got.width);
        EXPECT_EQ(want.height, got.height);
    }
    EXPECT_EQ(kExportMove, got.operation);
    // OK also remembers the folder for the next export, written exactly as typed: "/elsewhere/"
    // keeps its closing slash.
    EXPECT_EQ(WideToUtf8(want.path), WideToUtf8(g_lastExportFolder));
}

ExportSettings Expected(const char16_t* path, int convert, int row, int sizeMode, int percent, int width, int height)
{
    ExportSettings settings;
    settings.path = path;
    settings.convertFormat = convert;
    settings.formatRow = row;
    settings.sizeMode = sizeMode;
    settings.percent = percent;
    settings.width = width;
    settings.height = height;
    settings.operation = kExportMove;
    return settings;
}

INSTANTIATE_TEST_SUITE_P(Choices, ExportFrameOptions,
    ::testing::Values(OptionsCase{"AsOpened", [](Page&) {}, Expected(u"/pictures/out", 0, 0, 1, 100, 0, 0)},
        OptionsCase{"PngAtHalfSize",
            [](Page& page) {
                // CheckDlgButton changes just the one button, so the other radio of the pair has
                // to be cleared by hand.
                page.CheckDlgButton(Page::kKeepFormatRadio, BST_UNCHECKED);
                page.CheckDlgButton(Page::kConvertFormatRadio, BST_CHECKED);
                auto* list = static_cast<CListCtrl*>(page.GetDlgItem(Page::kTypeList));
                // Rows count from zero, so this is the fourth format, and formatRow is expected to
                // be 3.
                list->SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
                SetItemText(page, Page::kPercentEdit, u"50");
                SetItemText(page, Page::kFolderEdit, u"/elsewhere/");
            },
            Expected(u"/elsewhere/", 1, 3, 1, 50, 0, 0)},
        OptionsCase{"SetSizeKeepingTheAspect",
            [](Page& page) {
                page.CheckRadioButton(Page::kByPercentRadio, Page::kBySizeRadio, Page::kBySizeRadio);
                // CheckRadioButton only moves the mark and sends no click, so the page is told by
                // this message to switch to the set size.
                page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::kBySizeRadio, BN_CLICKED), 0);
                // With the aspect kept, the height follows: 100 * 480 / 640 = 75. The percentage
                // stays at its initial 100.
                SetItemText(page, Page::kWidthEdit, u"100");
            },
            Expected(u"/pictures/out", 0, 0, 0, 100, 100, 75)}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

TEST_F(ExportFrame, ThePageWorksOutSizesAsTheUserTypes)
{
    CExportFrameDlg frame;
    frame.SetSourceSize(640, 480);
    Run(
        frame,
        [](Page& page) {
            SetItemText(page, Page::kPercentEdit, u"50");
            EXPECT_EQ("320 像素", WideToUtf8(ControlText(page, Page::kNewWidthText)));
            EXPECT_EQ("240 像素", WideToUtf8(ControlText(page, Page::kNewHeightText)));
            // The spin's up arrow steps the percentage, and the new size follows.
            CWnd* spin = page.GetDlgItem(Page::kPercentSpin);
            CRect arrows;
            spin->GetClientRect(&arrows);
            // A quarter of the way down lies in the upper half of the control, where the up arrow
            // is.
            const CPoint upArrow(arrows.Width() / 2, arrows.Height() / 4);
            mlt::test::SendMouse(spin->GetSafeHwnd(), mlt::test::Mouse::LeftDown, upArrow);
            mlt::test::SendMouse(spin->GetSafeHwnd(), mlt::test::Mouse::LeftUp, upArrow);
            EXPECT_EQ("51", WideToUtf8(ControlText(page, Page::kPercentEdit)));
            // 640 * 51 / 100 is 326.4, shown without its fraction.
            EXPECT_EQ("326 像素", WideToUtf8(ControlText(page, Page::kNewWidthText)));
            // Too large a value is replaced in the box itself, and the size follows the replaced
            // one: 640 * 1000 / 100 = 6400.
            SetItemText(page, Page::kPercentEdit, u"2500");
            EXPECT_EQ("1000", WideToUtf8(ControlText(page, Page::kPercentEdit))) << "the largest percentage";
            EXPECT_EQ("6400 像素", WideToUtf8(ControlText(page, Page::kNewWidthText)));
            SetItemText(page, Page::kPercentEdit, u"");
            EXPECT_EQ("", WideToUtf8(ControlText(page, Page::kNewWidthText)));

            page.CheckRadioButton(Page::kByPercentRadio, Page::kBySizeRadio, Page::kBySizeRadio);
            page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::kBySizeRadio, BN_CLICKED), 0);
            EXPECT_FALSE(spin->IsWindowEnabled()) << "the percentage and its spin rest";
            // The aspect works from either box: 240 * 640 / 480 = 320. Emptying one box then
            // empties the other.
            SetItemText(page, Page::kHeightEdit, u"240");
            EXPECT_EQ("320", WideToUtf8(ControlText(page, Page::kWidthEdit)));
            SetItemText(page, Page::kWidthEdit, u"");
            EXPECT_EQ("", WideToUtf8(ControlText(page, Page::kHeightEdit)));
            EXPECT_FALSE(page.GetDlgItem(Page::kTrashNotice)->IsWindowVisible()) << "a copy gives up nothing";
            mlt::test::SaveScreenshot(page.GetParent()->GetSafeHwnd(), "export_frame_set_size");
        },
        ClickOf(IDCANCEL));
}

TEST_F(ExportFrame, WithoutAKnownSizeTheLockIsHiddenAndTypingDoesNotFollow)
{
    CExportFrameDlg frame;
    // Minus one stands for a size that isn't known, leaving no aspect to work from.
    frame.SetSourceSize(-1, -1);
    Run(
        frame,
        [](Page& page) {
            EXPECT_EQ("", WideToUtf8(ControlText(page, Page::kSourceWidthText)));
            page.CheckRadioButton(Page::kByPercentRadio, Page::kBySizeRadio, Page::kBySizeRadio);
            page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::kBySizeRadio, BN_CLICKED), 0);
            EXPECT_FALSE(page.GetDlgItem(Page::kLockAspectBox)->IsWindowVisible());
            SetItemText(page, Page::kWidthEdit, u"100");
            EXPECT_EQ("", WideToUtf8(ControlText(page, Page::kHeightEdit)));
        },
        ClickOf(IDCANCEL));
}

TEST_F(ExportFrame, TheBatchConvertHasNoFolderAndConvertsInPlace)
{
    CExportFrameDlg frame;
    frame.SetConvertInPlace(u"/pictures/2024");
    frame.SetSourceSize(640, 480);
    ASSERT_EQ(IDOK, Run(frame, [](Page& page) {
        EXPECT_FALSE(page.GetDlgItem(Page::kFolderEdit)->IsWindowVisible());
        EXPECT_FALSE(page.GetDlgItem(Page::kBrowseButton)->IsWindowVisible());
        // Said before anything is converted.
        EXPECT_TRUE(page.GetDlgItem(Page::kTrashNotice)->IsWindowVisible());
        EXPECT_NE(ControlText(page, Page::kTrashNotice).Find(u"回收站"), -1);
        SetItemText(page, Page::kPercentEdit, u"25");
        mlt::test::SaveScreenshot(page.GetParent()->GetSafeHwnd(), "export_frame_convert_only");
    }));
    EXPECT_EQ(kExportConvertInPlace, frame.Settings().operation);
    EXPECT_EQ("/pictures/2024", WideToUtf8(frame.Settings().path));
    EXPECT_EQ(25, frame.Settings().percent);
    // Converting in place uses its own folder and leaves the remembered one alone, unlike an
    // export ended with OK.
    EXPECT_EQ("/pictures/out", WideToUtf8(g_lastExportFolder));
}

} // namespace
