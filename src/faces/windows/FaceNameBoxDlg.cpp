/*
 * Lays a name edit and a drop button side by side and turns the typed text into a catalogue
 * assignment. Open stores the face and the name it had, and CommitName compares the edit with that
 * stored name to decide whether anything needs writing. Open therefore has to come before
 * CommitName, because the face id starts at 0 and a commit without a face is refused.
 */
#include "FaceNameBoxDlg.h"

#include "PictureCatalog.h"
#include "StringTable.h"
#include "WinApp.h"

namespace {

constexpr UINT kDropStrip = 637;
constexpr UINT kDropCursor = 137;
constexpr UINT kDropTip = 41258;

} // namespace

BEGIN_MESSAGE_MAP(CFaceNameBoxDlg, CDialog)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_BN_CLICKED(kDropButtonId, &CFaceNameBoxDlg::OnDropFace)
END_MESSAGE_MAP()

CFaceNameBoxDlg::CFaceNameBoxDlg() : CDialog(IDD) {}

void CFaceNameBoxDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kNameEditId, m_nameEdit);
    DDX_Control(dx, kDropButtonId, m_dropButton);
}

BOOL CFaceNameBoxDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_nameEdit.SetLimitText(kMaxNameLength);
    m_dropButton.LoadStateBitmap(kDropStrip, 3);
    m_dropButton.SetCursorId(kDropCursor);
    m_dropButton.SetToolTipText(LoadStringResource(kDropTip), TRUE);
    return TRUE;
}

BOOL CFaceNameBoxDlg::OnEraseBkgnd(CDC*)
{
    // The two controls cover the box.
    return TRUE;
}

void CFaceNameBoxDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // WM_SIZE can arrive before DoDataExchange has attached the controls, and then there is
    // nothing to lay out. Afterwards the button keeps its width at the right end: with cx 200 and
    // a button of 20, it starts at 180 and the edit fills 0 to 180.
    if (!m_nameEdit.GetSafeHwnd() && !m_dropButton.GetSafeHwnd())
        return;
    CRect button;
    m_dropButton.GetWindowRect(&button);
    const int buttonWidth = button.Width();
    m_dropButton.MoveWindow(cx - buttonWidth, 0, buttonWidth, cy);
    m_nameEdit.MoveWindow(0, 0, cx - buttonWidth, cy);
}

void CFaceNameBoxDlg::OnDropFace()
{
    if (CWnd* mainWindow = AfxGetMainWnd())
        mainWindow->SendMessage(kDropFaceMessage, 0, 0);
}

void CFaceNameBoxDlg::Open(const CRect& place, int faceId, const CString& name)
{
    m_faceId = faceId;
    m_openedName = name;
    MoveWindow(&place);
    m_nameEdit.SetWindowText(name);
    m_nameEdit.SetSel(name.GetLength(), name.GetLength());
    ShowWindow(SW_SHOW);
    m_nameEdit.SetFocus();
}

BOOL CFaceNameBoxDlg::CommitName(CPictureCatalog& catalog)
{
    CString name;
    m_nameEdit.GetWindowText(name);
    if (m_faceId <= 0 || name == m_openedName || name.IsEmpty() || !CPictureCatalog::IsValidFileName(name))
        return FALSE;
    PersonRecord person;
    person.name = name;
    // A person of that name who exists already is simply given the face.
    if (catalog.AddPerson(person) < 0)
        return FALSE;
    FaceRecord face;
    face.faceId = m_faceId;
    // Refused (a full disk): the face keeps its person, and the name stays in the box to be committed again.
    if (catalog.AssignFacesToPerson(person, face) != 1)
        return FALSE;
    // The committed name becomes the new reference, so a second commit of the same text returns
    // FALSE without touching the catalogue.
    m_openedName = name;
    return TRUE;
}
