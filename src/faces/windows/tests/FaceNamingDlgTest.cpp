// The face naming dialog in its two modes over a catalogue with faces: what ending the naming and confirming
// pages write, the name entry's rules, and pictures of both modes.

#include "FaceWindowsFixture.h"

#include "CatalogFaceRecords.h"
#include "FaceNamingDlg.h"
#include "GuiTestSupport.h"
#include "MLTTrainView.h"
#include "PictureCatalog.h"
#include "UiTestSupport.h"
#include "Unicode.h"

#include <functional>

namespace {

using mlt::test::CDialogDriver;
using mlt::test::ClickOf;
using mlt::test::PostedMessage;

// Adds to the shared fixture a way to run the dialog modally from a script of messages. Each test
// builds its faces and persons first, because the dialog takes them from the catalogue when it
// opens.
class FaceNamingDlgTest : public FaceWindowsTest {
protected:
    // Runs the dialog modally: inspect once it shows, then the messages in order.
    INT_PTR Run(std::vector<PostedMessage> messages, const std::function<void(CFaceNamingDlg&)>& inspect = {})
    {
        // DoModal blocks until the dialog ends, so the driver has to exist before that call. It
        // waits for the crops first, so the inspection and the pictures see decoded faces.
        CFaceNamingDlg dialog(nullptr);
        const CDialogDriver driver(std::move(messages), [&](CWnd&) {
            WaitForCrops(*dialog.GetView());
            // An empty std::function throws when called, and tests that only need the messages
            // pass none.
            if (inspect)
                inspect(dialog);
        });
        return dialog.DoModal();
    }

    // Faces the web service recognised as the person.
    void MarkRecognised(const std::vector<int>& faces, int personId)
    {
        for (const int face : faces) {
            // A face's person and its status are kept in separate tables under the same face id,
            // so both are written for each face.
            g_mainCatalog->Execute(u"update PIC_PER_RELATION set PER_ID = ? where ID = ?", {personId, face});
            g_mainCatalog->Execute(u"update TRAIN_INFO set V_STATUS = 5 where ID = ?", {face});
        }
    }
};

TEST_F(FaceNamingDlgTest, EndingTheNamingDeletesMarkedFacesAndWritesTheActions)
{
    const std::vector<int> faces = StoreFaces(3);
    AddPerson(u"Ann");
    int openWhileShown = 0;
    const INT_PTR result = Run({ClickOf(CFaceNamingDlg::kEndNamingId)}, [&](CFaceNamingDlg& dialog) {
        // The flag holds the mode only while the dialog is open and is back at 0 afterwards, so it
        // has to be read in here.
        openWhileShown = g_faceNamingDialogOpen;
        CMLTTrainView& view = *dialog.GetView();
        // The point is the middle of the first face. The next cell starts 152 pixels further
        // right, so the double-click at x 233 falls on the second face and marks it for deletion,
        // while the first is selected and named.
        mlt::test::SendMouse(view.GetSafeHwnd(), mlt::test::Mouse::LeftDown, CPoint(81, 79), MK_CONTROL);
        mlt::test::SendMouse(view.GetSafeHwnd(), mlt::test::Mouse::LeftUp, CPoint(81, 79), MK_CONTROL);
        view.ApplyNameToSelection(u"Ann");
        mlt::test::SendMouse(view.GetSafeHwnd(), mlt::test::Mouse::LeftDoubleClick, CPoint(152 + 81, 79));
        mlt::test::SaveScreenshot(dialog.GetSafeHwnd(), "face_naming_dialog");
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(kFaceNamingMode, openWhileShown);
    EXPECT_EQ(0, g_faceNamingDialogOpen);
    EXPECT_EQ(2, CountFaceRows()) << "the marked face went";
    EXPECT_EQ(kFaceActionTrain, ActionOfFace(faces[0]));
    EXPECT_NE(0, PersonOfFace(faces[0]));
    // The face list is shared, so it is read under its lock, taken only once the dialog has ended.
    const CFaceListReadLock lock;
    EXPECT_TRUE(g_faceList.empty()) << "the view emptied the face list";
}

// Ending still answers IDOK here, but no face may get a training action merely because it was
// shown.
TEST_F(FaceNamingDlgTest, EndingWithoutTouchingAFaceChangesNothing)
{
    const std::vector<int> faces = StoreFaces(2);
    EXPECT_EQ(IDOK, Run({ClickOf(CFaceNamingDlg::kEndNamingId)}));
    EXPECT_EQ(2, CountFaceRows());
    EXPECT_EQ(kFaceActionNone, ActionOfFace(faces[0]));
    EXPECT_EQ(kFaceActionNone, ActionOfFace(faces[1]));
}

TEST_F(FaceNamingDlgTest, TheNameEntryAddsOnlyAcceptableNames)
{
    struct Case {
        const char16_t* typed;
        std::vector<CString> persons;
    };
    // Accepted names stay in the catalogue from one case to the next, so the accepted one comes
    // last. Its outer blanks are trimmed and the inner one is kept.
    const Case cases[] = {
        {u"   ", {}},
        {u"who?", {}},
        {u"a/b", {}},
        {u"  Eve Lin  ", {u"Eve Lin"}},
    };
    for (const Case& c : cases) {
        // Adding a name does not end the dialog, so WM_CLOSE follows the click to let DoModal
        // return.
        Run({ClickOf(CFaceNamingDlg::kAddNameId), {0, WM_CLOSE, 0}},
            [&](CFaceNamingDlg& dialog) { dialog.GetDlgItem(CFaceNamingDlg::kNameEntryId)->SetWindowText(c.typed); });
        std::vector<CString> persons;
        // The names are read from the catalogue and not from the dialog, so a name counts only
        // once it is stored.
        CSQLite3Cursor rows = g_mainCatalog->QueryText(u"select F_NAME from FOLDER_INFO where F_KIND = 3");
        for (; !rows.AtEnd(); rows.Step())
            persons.push_back(rows.FieldString(0));
        EXPECT_EQ(c.persons, persons) << WideToUtf8(c.typed);
    }
}

TEST_F(FaceNamingDlgTest, ConfirmingPageByPageClosesAfterTheLast)
{
    const std::vector<int> faces = StoreFaces(15);
    MarkRecognised(faces, AddPerson(u"Ann"));
    // The mode has to be set before the dialog is built. SetUp puts the naming mode back for the
    // next test.
    g_faceNamingMode = kFaceConfirmingMode;
    // The three values start as the opposite of what is expected, so an inspection that never ran
    // fails the test.
    int remainingAtStart = 0;
    bool confirmShown = false;
    bool endNamingShown = true;
    // No WM_CLOSE follows the two clicks: the dialog has to close itself once the second page has
    // taken the last of the 15 faces.
    Run({ClickOf(CFaceNamingDlg::kConfirmPageId), ClickOf(CFaceNamingDlg::kConfirmPageId)},
        [&](CFaceNamingDlg& dialog) {
            remainingAtStart = dialog.GetRemainingCount();
            confirmShown = dialog.GetDlgItem(CFaceNamingDlg::kConfirmPageId)->IsWindowVisible();
            endNamingShown = dialog.GetDlgItem(CFaceNamingDlg::kEndNamingId)->IsWindowVisible();
            mlt::test::SaveScreenshot(dialog.GetSafeHwnd(), "face_confirming_dialog");
        });
    EXPECT_EQ(15, remainingAtStart);
    EXPECT_TRUE(confirmShown);
    EXPECT_FALSE(endNamingShown);
    EXPECT_EQ(15, g_mainCatalog->TableInt(u"select count(*) from TRAIN_INFO where V_STATUS = 3 and V_ACT = 3"))
        << "both pages were confirmed and the dialog closed itself";
}

} // namespace
