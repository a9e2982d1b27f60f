// The import faces dialog: the ways a face goes to the editor, and what does nothing.

#include "FaceWindowsFixture.h"

#include "FaceView.h"
#include "GuiTestSupport.h"
#include "ImportFaceDlg.h"
#include "WinApp.h"

namespace {

using mlt::test::Mouse;
using mlt::test::SendMouse;

// The main window's editor: the faces it was asked to import.
class CEditorStandIn : public CWnd {
public:
    // The ids in the order they arrived, so a test can also check the sequence.
    std::vector<int> imported;

protected:
    LRESULT OnImportFace(WPARAM wParam, LPARAM lParam)
    {
        // lParam says how wParam is to be read. Only a face given by its id is recorded, so one
        // sent in another form leaves the list empty.
        if (lParam == kImportFaceById)
            imported.push_back(static_cast<int>(wParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEditorStandIn, CWnd)
ON_MESSAGE(WM_IMPORT_FACE, &CEditorStandIn::OnImportFace)
END_MESSAGE_MAP()

class ImportFaceDlgTest : public FaceWindowsTest {
protected:
    void SetUp() override
    {
        FaceWindowsTest::SetUp();
        ASSERT_TRUE(m_editor.CreateEx(0, nullptr, u"main", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
        m_application.m_pMainWnd = &m_editor;
    }
    void TearDown() override
    {
        // The dialog goes first and the main window pointer is cleared before the editor is
        // destroyed, so neither is left pointing at a window that is gone.
        if (m_dialog.GetSafeHwnd())
            m_dialog.DestroyWindow();
        m_application.m_pMainWnd = nullptr;
        m_editor.DestroyWindow();
        FaceWindowsTest::TearDown();
    }
    CFaceView& Open()
    {
        EXPECT_TRUE(m_dialog.Create(CImportFaceDlg::kTemplateId, nullptr));
        WaitForCrops(*m_dialog.GetView());
        return *m_dialog.GetView();
    }
    // The grid has four columns with cells 152 wide and 148 high. Face 5 is in column 1 of row 1,
    // so its centre is (233, 227).
    static CPoint FaceCentre(int index) { return CPoint(152 * (index % 4) + 81, 148 * (index / 4) + 79); }

    CWinApp m_application;
    CEditorStandIn m_editor;
    CImportFaceDlg m_dialog;
};

TEST_F(ImportFaceDlgTest, ADoubleClickOrImportSendsTheSelectedFace)
{
    StoreFaces(6);
    CFaceView& view = Open();
    mlt::test::SaveScreenshot(m_dialog.GetSafeHwnd(), "import_faces_dialog");
    SendMouse(view.GetSafeHwnd(), Mouse::LeftDown, FaceCentre(5));
    SendMouse(view.GetSafeHwnd(), Mouse::LeftUp, FaceCentre(5));
    EXPECT_EQ(view.FaceIdAt(5), view.GetSelectedFaceId());
    // IDOK is the import button here: it sends the selected face and leaves the dialog open.
    m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // A double-click's first press selects the face.
    SendMouse(view.GetSafeHwnd(), Mouse::LeftDown, FaceCentre(2));
    SendMouse(view.GetSafeHwnd(), Mouse::LeftUp, FaceCentre(2));
    SendMouse(view.GetSafeHwnd(), Mouse::LeftDoubleClick, FaceCentre(2));
    // Face 5 came from the button and face 2 from the double-click, each of them once.
    EXPECT_EQ((std::vector<int>{view.FaceIdAt(5), view.FaceIdAt(2)}), m_editor.imported);
    EXPECT_TRUE(m_dialog.IsWindowVisible()) << "the dialog stays for more faces";
}

TEST_F(ImportFaceDlgTest, ImportWithoutASelectedFaceSaysSo)
{
    StoreFaces(2);
    CFaceView& view = Open();
    // The gap between two faces clears the selection.
    SendMouse(view.GetSafeHwnd(), Mouse::LeftDown, CPoint(150, 79));
    EXPECT_EQ(-1, view.GetSelectedFaceId());
    // The message box is modal, so whatever answers it has to be in place before the command is
    // sent; SendMessage returns only after the box has closed.
    const mlt::test::CDialogAnswer answer(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_NE(nullptr, answer.Dialog()) << "message 42258 showed";
    EXPECT_TRUE(m_editor.imported.empty());
}

TEST_F(ImportFaceDlgTest, AFaceDraggedOutOfTheDialogIsImported)
{
    StoreFaces(3);
    CFaceView& view = Open();
    struct Case {
        const char* how;
        int moved;
        bool outside;
        std::vector<int> imported;
    };
    // The drag starts at 5 pixels of movement. In the first case it never starts, so the place of
    // release does not matter there.
    const Case cases[] = {
        {"4 pixels start no drag", 4, true, {}},
        {"released inside the dialog", 5, false, {}},
        {"released outside the dialog", 5, true, {view.FaceIdAt(1)}},
    };
    for (const Case& c : cases) {
        m_editor.imported.clear();
        const CPoint start = FaceCentre(1);
        SendMouse(view.GetSafeHwnd(), Mouse::LeftDown, start);
        // MK_LBUTTON tells the view that the button is still held during the move.
        view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(start.x + c.moved, start.y));
        CRect client;
        m_dialog.GetClientRect(&client);
        // During a drag the release goes to the dialog, in its client coordinates: 30 pixels past
        // the right edge is outside, x 40 is inside. Without a drag the view still expects its own
        // button release.
        if (m_dialog.IsDragging())
            m_dialog.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.outside ? client.right + 30 : 40, 50));
        else
            SendMouse(view.GetSafeHwnd(), Mouse::LeftUp, start);
        EXPECT_EQ(c.imported, m_editor.imported) << c.how;
        EXPECT_FALSE(m_dialog.IsDragging()) << c.how;
    }
}

} // namespace
