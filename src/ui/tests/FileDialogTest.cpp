/*
 * Drives the file dialog from inside its own modal loop and checks the preview, the returned paths
 * and multiple selection. DoModal blocks its caller, so each test hands its steps to a
 * CDrivenFileDlg, which posts them to the UI thread during initialisation. The steps type names,
 * look at the dialog and finish by sending IDOK or IDCANCEL, which is what lets DoModal return.
 * The chosen paths are then read from the closed dialog object.
 */
#include "FileChooserTestSupport.h"
#include "FileDlgEx.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using mlt::test::PumpFor;
using mlt::test::PumpUntil;

constexpr COLORREF kRed = RGB(220, 30, 30);
constexpr COLORREF kBlue = RGB(30, 40, 210);
// Labels and patterns alternate between bars, and a double bar ends the list. The pairs count from
// 1, so the picture filter is index 1.
constexpr const char16_t* kFilter = u"图片文件(*.jpg;*.png)|*.jpg;*.png|所有文件(*.*)|*.*||";

// A picture twice as wide as high, its left half red and its right half blue.
void WriteWidePicture(const CString& path)
{
    CxImage picture(200, 50, 24);
    for (long y = 0; y < 50; ++y)
        for (long x = 0; x < 200; ++x)
            picture.SetPixelColor(x, y, x < 100 ? kRed : kBlue);
    // Encode allocates the buffer, so it goes back through CxImage::FreeMemory once the bytes have
    // been copied into the string.
    BYTE* buffer = nullptr;
    long size = 0;
    ASSERT_TRUE(picture.Encode(buffer, size, kImageTypePng));
    mlt::test::WriteFileBytes(path, std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size)));
    CxImage::FreeMemory(buffer);
}

// Runs the steps inside the dialog's modal loop once the chooser has listed its folder.
class CDrivenFileDlg : public CFileDlgEx {
public:
    CDrivenFileDlg(DWORD flags, const CString& folder, std::function<void(CDrivenFileDlg&)> steps)
        : CFileDlgEx(TRUE, u"png", nullptr, flags, kFilter),
          m_folder(folder),
          m_steps(std::move(steps))
    {
        // The structure keeps only a pointer to the characters. Pointing at the member copy keeps
        // them valid for as long as the dialog object lives.
        m_ofn.lpstrInitialDir = m_folder.GetString();
    }

    BOOL OnInitDialog() override
    {
        CFileDlgEx::OnInitDialog();
        // The steps are posted, not called, because they pump messages and close the dialog, which
        // must wait until initialisation is over.
        mlt::gui::PostToUiThread([this] {
            // The chooser reads its folder in the background: a name typed before it has, selects nothing. The
            // preview is drawn straight onto its static, which a first paint still to come would wipe.
            EXPECT_TRUE(PumpUntil([this] {
                return mlt::test::ChooserHasListed(GetSafeHwnd()) && mlt::test::IsPainted(GetSafeHwnd());
            })) << "the chooser never listed its folder";
            // The wait is checked with EXPECT, so after a timeout the steps still run and can
            // close the dialog. Returning early would leave DoModal waiting.
            m_steps(*this);
        });
        return TRUE;
    }

    void TypeFileName(const char16_t* text) { SendMessage(CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(text)); }

    // Reads the pixels shown on the static, so scaling and drawing are tested along with loading.
    CWindowImage Preview() const { return CaptureWindow(*m_child.GetDlgItem(kPreviewStatic)); }

private:
    CString m_folder;
    std::function<void(CDrivenFileDlg&)> m_steps;
};

class FileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        WriteWidePicture(m_folder.File(u"wide.png"));
        mlt::test::WriteFileBytes(m_folder.File(u"notes.txt"), "not a picture");
        // The name matches the picture filter but the file is empty, so a choice made by extension
        // alone would take it for a picture.
        mlt::test::WriteFileBytes(m_folder.File(u"second.png"), "");
    }

    mlt::test::CTempFolder m_folder;
};

TEST_F(FileDialog, ASelectedPictureFillsThePreviewAndStaysWhenTheSelectionIsNoPicture)
{
    CDrivenFileDlg dialog(OFN_FILEMUSTEXIST, m_folder.Path(), [](CDrivenFileDlg& shown) {
        shown.TypeFileName(u"wide.png");
        // The size is zero until a preview exists, so a positive width marks its arrival.
        ASSERT_TRUE(PumpUntil([&] { return shown.GetPreviewSize().cx > 0; })) << "no preview came";
        const CWindowImage preview = shown.Preview();
        const int width = preview.Width();
        const int height = preview.Height();
        EXPECT_EQ(CSize(width, height), shown.GetPreviewSize());
        // The source is 200 by 50. A preview that kept those proportions would leave bare rows at
        // the top and bottom of a static of another shape, which rows 1 and height - 2 would
        // reveal. The columns keep 3 pixels off the seam, where scaling may blend the colours: for
        // a width of 200 they are 2, 97, 103 and 198.
        for (const int y : {1, height / 2, height - 2}) {
            EXPECT_EQ(kRed, preview.GetPixel(2, y)) << "stretched over the whole static, row " << y;
            EXPECT_EQ(kRed, preview.GetPixel(width / 2 - 3, y));
            EXPECT_EQ(kBlue, preview.GetPixel(width / 2 + 3, y));
            EXPECT_EQ(kBlue, preview.GetPixel(width - 2, y));
        }
        mlt::test::SaveScreenshot(shown, "file_dialog_preview");

        for (const char16_t* other : {u"notes.txt", u"second.png"}) {
            shown.TypeFileName(other);
            // An unchanged preview gives no event to wait for, so the test lets a fixed time pass.
            PumpFor(100);
            EXPECT_EQ(kBlue, shown.Preview().GetPixel(width - 2, height / 2)) << "the last preview stays";
        }
        // The last name typed was second.png, so the picture is named again before OK for the path
        // checks below.
        shown.TypeFileName(u"wide.png");
        PumpFor(50);
        shown.SendMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(dialog.GetPathName(), m_folder.File(u"wide.png"));
    EXPECT_EQ(u"wide.png", dialog.GetFileName());
    EXPECT_EQ(u"png", dialog.GetFileExt());
    EXPECT_EQ(1U, dialog.m_ofn.nFilterIndex);
}

TEST_F(FileDialog, AnswersTheSelectedPathOnlyIntoABufferThatHoldsIt)
{
    CDrivenFileDlg dialog(OFN_FILEMUSTEXIST, m_folder.Path(), [this](CDrivenFileDlg& shown) {
        shown.TypeFileName(u"wide.png");
        PumpFor(100);
        const CString expected = m_folder.File(u"wide.png");
        // The message returns the length needed including the terminator, so a path of 20
        // characters gives 21 even when nothing is copied. The x would be overwritten by any
        // partial copy.
        char16_t small[4] = {u'x', 0, 0, 0};
        EXPECT_EQ(expected.GetLength() + 1,
            shown.SendMessage(CDM_GETFILEPATH, std::size(small), reinterpret_cast<LPARAM>(small)));
        EXPECT_EQ(u'x', small[0]) << "nothing written into a buffer too small";
        std::u16string large(600, u'?');
        shown.SendMessage(CDM_GETFILEPATH, large.size(), reinterpret_cast<LPARAM>(large.data()));
        EXPECT_EQ(expected, CString(large.c_str()));
        shown.SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_TRUE(dialog.GetPathName().IsEmpty());
    EXPECT_EQ(nullptr, dialog.GetStartPosition());
}

TEST_F(FileDialog, TakesSeveralFilesWithMultipleSelection)
{
    CDrivenFileDlg dialog(OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT, m_folder.Path(), [](CDrivenFileDlg& shown) {
        // Several names go into the one field, each in quotes and parted by a space.
        shown.TypeFileName(u"\"wide.png\" \"second.png\"");
        PumpFor(100);
        shown.SendMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    std::vector<CString> chosen;
    // GetNextPathName moves the position on and sets it to null after the last file, so the loop
    // header has no step of its own.
    for (POSITION position = dialog.GetStartPosition(); position != nullptr;)
        chosen.push_back(dialog.GetNextPathName(position));
    EXPECT_EQ((std::vector<CString>{m_folder.File(u"wide.png"), m_folder.File(u"second.png")}), chosen);
}

TEST_F(FileDialog, APathLongerThanThePreviewReadsShowsNoPreview)
{
    // Three folders of 200 letters add 603 characters with their slashes. The length is spread
    // over several levels because file systems commonly limit a single name to 255 bytes.
    CString deep = m_folder.Path();
    for (const char16_t letter : {u'a', u'b', u'c'})
        deep += u"/" + CString(std::u16string(200, letter).c_str());
    // Ten covers the nine characters of /wide.png and one more. Without this check a raised limit
    // would leave the test proving nothing.
    ASSERT_GT(deep.GetLength() + 10, CFileDlgEx::kMaxPreviewPath);
    WriteWidePicture(deep + u"/wide.png");
    CDrivenFileDlg dialog(OFN_FILEMUSTEXIST, deep, [](CDrivenFileDlg& shown) {
        shown.TypeFileName(u"wide.png");
        PumpFor(300);
        EXPECT_EQ(CSize(), shown.GetPreviewSize());
        shown.SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
}

} // namespace
