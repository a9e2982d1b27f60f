/*
 * Collects a new album's name, description and password and asks the upload service to make the
 * album. The base class's OnInitDialog attaches the controls, which are then given their bitmaps
 * and limits; OK reads them back and works on a local record. The caller's record is overwritten
 * only when the service reports success.
 */
#include "NewWebAlbumDlg.h"

#include "StringTable.h"
#include "UploadPanelDlg.h"
#include "UploadResources.h"
#include "UploadServiceClient.h"

namespace {

constexpr UINT kEnterNameString = 244;
constexpr int kNameLength = 20;
constexpr int kPasswordLength = 20;
constexpr int kDescriptionLength = 1024;

} // namespace

CNewWebAlbumDlg::CNewWebAlbumDlg(UploadAlbumRecord& album, const CUploadPanelDlg& panel, CWnd* parent)
    : CDialog(IDD, parent),
      m_album(album),
      m_panel(panel)
{}

void CNewWebAlbumDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kNameEditId, m_nameEdit);
    DDX_Control(dx, kDescriptionEditId, m_descriptionEdit);
    DDX_Control(dx, kPasswordEditId, m_passwordEdit);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
}

BOOL CNewWebAlbumDlg::OnInitDialog()
{
    // Has to come first: it runs DoDataExchange, which attaches the controls used below to their
    // windows.
    CDialog::OnInitDialog();
    m_okButton.LoadStateBitmap(kDialogOkBitmap, 3);
    m_cancelButton.LoadStateBitmap(kDialogCancelBitmap, 3);
    m_nameEdit.LimitText(kNameLength);
    m_passwordEdit.LimitText(kPasswordLength);
    m_descriptionEdit.LimitText(kDescriptionLength);
    m_nameEdit.SetFocus();
    // FALSE tells Windows that the focus was set here, so it does not move it to the default
    // control.
    return FALSE;
}

void CNewWebAlbumDlg::OnOK()
{
    m_nameEdit.GetWindowText(m_name);
    m_descriptionEdit.GetWindowText(m_description);
    m_passwordEdit.GetWindowText(m_password);
    if (m_name.IsEmpty()) {
        // The dialog stays open, so the user can enter a name and try again.
        m_panel.ShowMessage(UploadControlStringTable().Load(kEnterNameString));
        return;
    }
    UploadAlbumRecord album;
    album.name = m_name.Left(kNameLength);
    album.description = m_description.Left(kDescriptionLength);
    album.password = m_password.Left(kPasswordLength);
    // A fault was shown by the service client; the caller's record keeps its empty id.
    if (CUploadServiceClient(kTextRequests).NewAlbum(album) == kServiceOk)
        m_album = album;
    EndDialog(IDOK);
}
