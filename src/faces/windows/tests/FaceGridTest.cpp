// The naming view over faces stored in a catalogue: hit tests, selection, naming by the edit and by selection,
// deletion marks, and what it paints.

#include "FaceWindowsFixture.h"

#include "CatalogFaceRecords.h"
#include "GuiTestSupport.h"
#include "MLTTrainView.h"
#include "NameListStatic.h"
#include "PictureCatalog.h"
#include "StoredFaces.h"
#include "WindowCapture.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

using mlt::test::Mouse;
using mlt::test::SendMouse;

// The face naming dialog's side of the view: the selection counts it hears and the name list.
class CViewParent : public CWnd {
public:
    // Kept in order of arrival, so a test can check the whole sequence of reported counts and not
    // just the last one.
    std::vector<int> counts;
    std::vector<int> dragStarts;
    CNameListStatic nameList;

protected:
    // The number of selected faces travels in lParam.
    LRESULT OnCount(WPARAM, LPARAM lParam)
    {
        counts.push_back(static_cast<int>(lParam));
        return 0;
    }
    LRESULT OnDragStart(WPARAM, LPARAM lParam)
    {
        dragStarts.push_back(static_cast<int>(lParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// Without these entries the view's messages would fall through to the default handling and the
// vectors would stay empty.
BEGIN_MESSAGE_MAP(CViewParent, CWnd)
ON_MESSAGE(WM_FACE_SELECTION_COUNT, &CViewParent::OnCount)
ON_MESSAGE(WM_FACE_DRAG_START, &CViewParent::OnDragStart)
END_MESSAGE_MAP()

class NamingViewTest : public FaceWindowsTest {
protected:
    // The view over the faces stored so far, as the dialog makes it.
    CMLTTrainView& MakeView()
    {
        // Created visible, because the view and the name list are child windows and the tests ask
        // whether the name edit inside the view is visible.
        EXPECT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 640), nullptr, 0));
        EXPECT_TRUE(m_parent.nameList.Create(
            u"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(0, 100, 200, 540), &m_parent, 0xFFFF));
        auto view = std::make_unique<CMLTTrainView>();
        EXPECT_TRUE(view->Create(
            nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(220, 40, 220 + 632, 40 + 535), &m_parent, 12345));
        // Ownership is given up only after the window was created. From here on the test holds a
        // plain pointer, and TearDown destroys just the parent window, which takes its children
        // with it.
        m_view = view.release();
        // The list is handed over before the initial update, so it is already there when the view
        // first loads its faces.
        m_view->SetNameList(&m_parent.nameList);
        m_view->OnInitialUpdate();
        return *m_view;
    }
    void TearDown() override
    {
        // A test that ends before it made the view has no parent window to destroy.
        if (m_parent.GetSafeHwnd())
            m_parent.DestroyWindow();
        FaceWindowsTest::TearDown();
    }

    // The centre of a face's crop in the view's client area.
    CPoint FaceCentre(int index) const { return CPoint(152 * (index % 4) + 17 + 64, 174 * (index / 4) + 15 + 64); }
    void Click(int index, UINT keys = 0)
    {
        // Cells are 152 by 174 pixels, four to a row, and the 128 pixel crop starts 17 across and
        // 15 down. Face 5 is in column 1 of row 1, so its centre is (152 + 81, 174 + 79) = (233,
        // 253).
        const CPoint at = FaceCentre(index);
        SendMouse(m_view->GetSafeHwnd(), Mouse::LeftDown, at, keys);
        SendMouse(m_view->GetSafeHwnd(), Mouse::LeftUp, at, keys);
    }

    // The face ids in the order the view lists them.
    static std::vector<int> ListedFaces(const CMLTTrainView& view)
    {
        std::vector<int> ids;
        for (int i = 0; i < view.GetFaceCount(); ++i)
            ids.push_back(view.FaceIdAt(i));
        return ids;
    }

    CViewParent m_parent;
    CMLTTrainView* m_view = nullptr;
};

TEST_F(NamingViewTest, HitsAFaceOnlyInsideItsBand)
{
    StoreFaces(5);
    CMLTTrainView& view = MakeView();
    struct Case {
        const char* where;
        CPoint point;
        int index;
    };
    // Hits are decided by bands that repeat with the cells, so the edges are tested from both
    // sides: 11 misses and 12 hits across, 163 hits and 164 misses down. The last point lies in
    // the cell of index 5, which five faces do not fill, so it must miss too.
    const Case cases[] = {
        {"the first face's middle", {81, 79}, 0},
        {"the column's first 12 pixels", {11, 79}, -1},
        {"12 pixels into the column", {12, 79}, 0},
        {"the square's rightmost 5 pixels", {141, 79}, -1},
        {"the row's first 10 pixels", {81, 9}, -1},
        {"10 pixels down the row", {81, 10}, 0},
        {"163 pixels down the row", {81, 163}, 0},
        {"164 pixels down the row", {81, 164}, -1},
        {"the fifth face, alone in the second row", {81, 174 + 79}, 4},
        {"right of the fifth face", {152 + 81, 174 + 79}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.index, view.HitTest(c.point.x, c.point.y)) << c.where;
}

TEST_F(NamingViewTest, ATypedNameGoesToTheFaceWhenAnotherIsPressed)
{
    StoreFaces(2);
    CMLTTrainView& view = MakeView();
    // The ids are taken from the view, since its order need not be the order of storing.
    const std::vector<int> faces = ListedFaces(view);
    Click(0);
    EXPECT_EQ(0, view.GetEditCell());
    EXPECT_TRUE(view.NameEdit().IsWindowVisible());
    view.NameEdit().SetWindowText(u"Anna");
    // Pressing another face is what commits the name; the test makes no other call for it.
    Click(1);

    const int anna = PersonOfFace(faces[0]);
    EXPECT_NE(0, anna) << "the name became a person and the face took it";
    EXPECT_EQ((std::vector<CString>{u"Anna"}), m_parent.nameList.GetNames());
    EXPECT_EQ(0, PersonOfFace(faces[1]));
    EXPECT_EQ((std::vector<CFaceActionList::Pair>{{faces[0], kFaceActionTrain}}), view.GetActions().Pending());
    EXPECT_EQ(1, view.GetEditCell());
    EXPECT_EQ(CString(), view.GetNameEditText()) << "the edit shows the second face's name";
    EXPECT_EQ(CString(u"Anna"), view.GetCellPersonName(0));
    // Two clicks give four reports, and all of them say one face: the second click moves the
    // selection instead of adding to it.
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), m_parent.counts);
}

TEST_F(NamingViewTest, TabRefusesANameWithASlashAndMovesOn)
{
    StoreFaces(3);
    const int bob = AddPerson(u"Bob");
    CMLTTrainView& view = MakeView();
    const std::vector<int> faces = ListedFaces(view);
    // Must do nothing. Had it made a person, the count of persons further down would be 2 instead
    // of 1.
    view.ApplyNameToSelection(u"ignored without a selection");
    Click(0);
    view.NameEdit().SetWindowText(u"Bob");
    // Handed straight to PreTranslateMessage, where the view catches Tab before the edit gets it.
    // The same message serves all three presses, as the edit is the same window throughout.
    MSG tab{view.NameEdit().GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(view.PreTranslateMessage(&tab));
    EXPECT_EQ(bob, PersonOfFace(faces[0]));
    EXPECT_EQ(1, view.GetPressedIndex());

    // The slash makes the name invalid: it is dropped, yet Tab still moves on to the third face.
    view.NameEdit().SetWindowText(u"a/b");
    EXPECT_TRUE(view.PreTranslateMessage(&tab));
    EXPECT_EQ(0, PersonOfFace(faces[1])) << "the face keeps its person";
    EXPECT_EQ(2, view.GetPressedIndex());
    EXPECT_EQ(1, g_mainCatalog->TableInt(u"select count(*) from FOLDER_INFO where F_KIND = 3"))
        << "a refused name made no person";

    // Tab on the last face commits and stays.
    view.NameEdit().SetWindowText(u"Bob");
    // There is no fourth face to move to, so the index stays 2 and the edit is hidden.
    EXPECT_TRUE(view.PreTranslateMessage(&tab));
    EXPECT_EQ(bob, PersonOfFace(faces[2]));
    EXPECT_EQ(2, view.GetPressedIndex());
    EXPECT_FALSE(view.NameEdit().IsWindowVisible());
}

TEST_F(NamingViewTest, CtrlClicksSelectSeveralFacesThatTakeANameTogether)
{
    StoreFaces(4);
    const int ann = AddPerson(u"Ann");
    CMLTTrainView& view = MakeView();
    const std::vector<int> faces = ListedFaces(view);
    // With Ctrl held, clicks toggle: faces 0, 2 and 3 raise the count to 3, and the second click
    // on 3 lowers it to 2. Faces 0 and 2 remain selected.
    Click(0, MK_CONTROL);
    Click(2, MK_CONTROL);
    Click(3, MK_CONTROL);
    Click(3, MK_CONTROL);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 2}), m_parent.counts);
    EXPECT_TRUE(view.IsMultiSelecting());

    view.ApplyNameToSelection(u"Ann");
    // Face 1 was never selected and face 3 was taken out again, so both stay without a person.
    EXPECT_EQ((std::vector<int>{ann, 0, ann, 0}),
        (std::vector<int>{
            PersonOfFace(faces[0]), PersonOfFace(faces[1]), PersonOfFace(faces[2]), PersonOfFace(faces[3])}));
    EXPECT_EQ((std::vector<CFaceActionList::Pair>{{faces[0], kFaceActionTrain}, {faces[2], kFaceActionTrain}}),
        view.GetActions().Pending());
}

TEST_F(NamingViewTest, ARefusedNamingLeavesTheFacesAndIsTold)
{
    StoreFaces(2);
    AddPerson(u"Ann");
    CMLTTrainView& view = MakeView();
    const std::vector<int> faces = ListedFaces(view);
    Click(0, MK_CONTROL);
    Click(1, MK_CONTROL);
    // The second face refuses, after the first one's row was changed.
    CString trigger;
    // SQLite's raise(abort) undoes the failing statement but not earlier ones of the same
    // transaction. The first face having no person afterwards therefore means that the naming
    // takes effect for all the selected faces or for none.
    trigger.Format(
        u"create trigger refuse before update on PIC_PER_RELATION when old.ID = %d begin select raise(abort, 'x'); end",
        faces[1]);
    g_mainCatalog->Execute(trigger);
    // Must be in place before the naming starts, because the message box is modal and the call
    // would wait in it for an answer.
    const mlt::test::CDialogAnswer answer(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    view.ApplyNameToSelection(u"Ann");
    EXPECT_NE(nullptr, answer.Dialog()) << "the message box showed";
    EXPECT_EQ(0, PersonOfFace(faces[0]));
    EXPECT_EQ(0, PersonOfFace(faces[1]));
    // A naming that failed must not be reported to the service either.
    EXPECT_TRUE(view.GetActions().Pending().empty());
}

TEST_F(NamingViewTest, ADoubleClickMarksAFaceAndASecondTakesTheMarkBack)
{
    StoreFaces(2);
    CMLTTrainView& view = MakeView();
    const std::vector<int> faces = ListedFaces(view);
    // Gives the first face a pending train action, so that the mark has something to cover and the
    // second double click something to restore.
    Click(0);
    view.NameEdit().SetWindowText(u"Cleo");
    Click(1);
    SendMouse(view.GetSafeHwnd(), Mouse::LeftDoubleClick, FaceCentre(0));
    EXPECT_TRUE(view.IsMarkedForDeletion(0));
    EXPECT_EQ((std::vector<CFaceActionList::Pair>{{faces[0], kFaceActionDeleted}}), view.GetActions().Pending());
    EXPECT_EQ((std::vector<int>{faces[0]}), view.GetMarkedFaceIds());

    SendMouse(view.GetSafeHwnd(), Mouse::LeftDoubleClick, FaceCentre(0));
    EXPECT_FALSE(view.IsMarkedForDeletion(0));
    EXPECT_EQ((std::vector<CFaceActionList::Pair>{{faces[0], kFaceActionTrain}}), view.GetActions().Pending());
}

TEST_F(NamingViewTest, PaintsTheDecodedCropsTheirNamesAndMarks)
{
    // Fourteen faces take four rows of 174 pixels, more than the 535 pixel high view can show at
    // once.
    const std::vector<int> stored = StoreFaces(14);
    AddPerson(u"Dora");
    CMLTTrainView& view = MakeView();
    Click(1);
    view.NameEdit().SetWindowText(u"Dora");
    Click(2);
    SendMouse(view.GetSafeHwnd(), Mouse::LeftDoubleClick, FaceCentre(5));
    // The crops must be decoded before the picture is taken; otherwise the colours below would be
    // compared with cells still waiting for theirs.
    WaitForCrops(view);
    mlt::test::SaveScreenshot(m_parent.GetSafeHwnd(), "face_naming_view");
    // The name edit's caret keeps the view from ever being wholly painted: a moment is enough.
    mlt::test::PumpFor(50);
    const CWindowImage image = CaptureWindow(view.GetSafeHwnd());

    // The test colour depends on the order of storing, so the face shown fourth is first traced
    // back to its place among the stored ones.
    const auto storedAt = std::find(stored.begin(), stored.end(), view.FaceIdAt(3));
    const std::array<BYTE, 3> crop = TestFaceCropColour(static_cast<int>(storedAt - stored.begin()));
    const COLORREF shown = image.GetPixel(FaceCentre(3).x + 5, FaceCentre(3).y + 5);
    // The colour array runs blue, green, red, so its last byte belongs to the red channel.
    // Differences of up to 6 levels are accepted.
    EXPECT_NEAR(crop[2], GetRValue(shown), 6);
    EXPECT_NEAR(crop[1], GetGValue(shown), 6);
    EXPECT_NEAR(crop[0], GetBValue(shown), 6);
    // The veil lightens a marked face almost to white.
    const COLORREF veiled = image.GetPixel(FaceCentre(5).x + 40, FaceCentre(5).y + 40);
    EXPECT_GT(GetRValue(veiled), 200);
    EXPECT_GT(GetGValue(veiled), 200);
}

} // namespace
