/*
 * Lays out three image buttons as the rows of a popup that is hidden after use instead of
 * destroyed, so that one created window serves many openings. OnInitDialog fixes the size and the
 * rows once. Open then only moves the window, enables the buttons by the catalogue's counts and
 * shows it. A click leaves through HandToMainWindow, which sends the message and waits for its
 * handler.
 */
#include "FaceActionPopupDlg.h"

#include "ProgramCommandIds.h"
#include "WinApp.h"

namespace {

constexpr UINT kSearchStrip = 813;
constexpr UINT kNamingStrip = 814;
constexpr UINT kConfirmStrip = 815;
constexpr int kStripFrames = 4;

} // namespace

BEGIN_MESSAGE_MAP(CFaceActionPopupDlg, CDialog)
ON_BN_CLICKED(kSearchButtonId, &CFaceActionPopupDlg::OnFindFaces)
ON_BN_CLICKED(kNamingButtonId, &CFaceActionPopupDlg::OnNameFaces)
ON_BN_CLICKED(kConfirmButtonId, &CFaceActionPopupDlg::OnConfirmFaces)
END_MESSAGE_MAP()

CFaceActionPopupDlg::CFaceActionPopupDlg() : CDialog(IDD) {}

void CFaceActionPopupDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kFocusStaticId, m_focusStatic);
    DDX_Control(dx, kConfirmButtonId, m_confirmButton);
    DDX_Control(dx, kSearchButtonId, m_searchButton);
    DDX_Control(dx, kNamingButtonId, m_namingButton);
}

BOOL CFaceActionPopupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The search strip's frame sets the popup's size: one row per button.
    CBitmap strip;
    strip.LoadBitmap(kSearchStrip);
    const CSize stripSize = strip.GetBitmapDimension();
    const int rowHeight = stripSize.cy;
    // A strip of 400 by 30 pixels gives a popup 100 wide and 90 high.
    SetWindowPos(nullptr, 0, 0, stripSize.cx / kStripFrames, 3 * rowHeight, SWP_NOMOVE | SWP_NOZORDER);

    CRect client;
    GetClientRect(&client);
    struct Row {
        CHoverButton& button;
        UINT strip;
    };
    int top = client.top;
    for (const Row row :
        {Row{m_searchButton, kSearchStrip}, Row{m_namingButton, kNamingStrip}, Row{m_confirmButton, kConfirmStrip}}) {
        row.button.ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        row.button.LoadStateBitmap(row.strip, kStripFrames);
        row.button.MoveWindow(client.left, top, client.Width(), rowHeight);
        top += rowHeight;
    }
    return TRUE;
}

void CFaceActionPopupDlg::Open(CPoint topLeft, const FaceCounts& counts)
{
    // Moved while still hidden, so that it does not flash up at its last place.
    SetWindowPos(nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_namingButton.EnableWindow(counts.faces > 0);
    // With 5 unnamed faces and none recognised, the button works only if toTrain is above 0.
    m_confirmButton.EnableWindow(counts.recognised > 0 || (counts.unnamed > 0 && counts.toTrain > 0));
    ShowWindow(SW_SHOW);
    m_focusStatic.SetFocus();
}

void CFaceActionPopupDlg::HandToMainWindow(UINT message, WPARAM wParam)
{
    // Hidden first, because SendMessage returns only when the handler is done and the popup would
    // stay on screen until then.
    ShowWindow(SW_HIDE);
    if (CWnd* mainWindow = AfxGetMainWnd())
        mainWindow->SendMessage(message, wParam, 0);
}

void CFaceActionPopupDlg::OnFindFaces()
{
    HandToMainWindow(WM_COMMAND, command_ids::kFindFacesCommand);
}

void CFaceActionPopupDlg::OnNameFaces()
{
    HandToMainWindow(kNameFacesMessage, 0);
}

void CFaceActionPopupDlg::OnConfirmFaces()
{
    HandToMainWindow(kConfirmFacesMessage, 0);
}
