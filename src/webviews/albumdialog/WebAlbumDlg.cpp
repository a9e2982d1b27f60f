/*
 * Collects a name and a description, then either picks a listed album at once or has a worker
 * thread create or change one on the service. The caller sets mode, album and default name before
 * the dialog runs, because OnInitDialog reads them. OnOK copies the input into a ServiceCall
 * record shared with the worker, and a non-null m_call marks the call in progress. The worker's
 * posted message brings the outcome to OnServiceCallEnded, which takes over the record's album on
 * success and otherwise leaves m_album as it was.
 */
#include "WebAlbumDlg.h"

#include "AppState.h"
#include "MessageDlg.h"
#include "StringTable.h"
#include "WebServiceClient.h"

namespace {

constexpr int kNameLabelId = 1070;
constexpr int kNameHintId = 1737;
constexpr int kDescriptionLabelId = 1145;
constexpr UINT kOkStrip = 608;
constexpr UINT kCancelStrip = 589;
constexpr int kStripFrames = 3;
constexpr UINT kOkTip = 41293;
constexpr UINT kCancelTip = 41294;
constexpr UINT kEmptyNameText = 41347;
constexpr UINT kUnreachableText = 41267;

// The worker's word that its service call has ended; the outcome is in the call's record.
constexpr UINT WM_WEB_ALBUM_CALL_ENDED = WM_USER + 434;

// The first `limit` units of the text, leaving out whole a character that the cut would split in two.
CString WebAlbumTextCut(const CString& text, int limit)
{
    if (text.GetLength() <= limit)
        return text;
    // A high surrogate (0xD800 to 0xDBFF) as the last kept unit would lose its partner. With limit
    // 20, 19 letters followed by an emoji (21 units) become 19 units, not 20.
    const bool splitsPair = limit > 0 && text[limit - 1] >= 0xD800 && text[limit - 1] <= 0xDBFF;
    return text.Left(splitsPair ? limit - 1 : limit);
}

} // namespace

// What the worker works on: a client of its own and a copy of the album, handed back whole once the call ends.
struct CWebAlbumDlg::ServiceCall {
    CWebServiceClient client{true};
    WebAlbumInfo album;
    int result = kCallFailed;
};

BEGIN_MESSAGE_MAP(CWebAlbumDlg, CCaptionDlg)
ON_WM_CTLCOLOR()
ON_CONTROL(CBN_EDITUPDATE, CWebAlbumDlg::kAlbumChooserId, &CWebAlbumDlg::OnNameEditChange)
ON_MESSAGE(WM_WEB_ALBUM_CALL_ENDED, &CWebAlbumDlg::OnServiceCallEnded)
END_MESSAGE_MAP()

CWebAlbumDlg::CWebAlbumDlg(CWnd* parent) : CCaptionDlg(IDD, parent) {}

CWebAlbumDlg::~CWebAlbumDlg()
{
    // The call ends at once; the worker's thread is waited for as the member goes.
    if (m_call)
        m_call->client.interrupt();
}

void CWebAlbumDlg::SetMode(int mode, const std::vector<WebAlbumInfo>* albums, const WebAlbumInfo* leftOut)
{
    if (mode < kNewAlbum || mode > kChooseAlbum)
        return;
    // Just the pointers are kept, so the album left out, like the list, must stay alive while the
    // dialog is in use.
    m_mode = mode;
    m_albums = albums;
    m_leftOut = leftOut;
}

void CWebAlbumDlg::SetAlbum(const WebAlbumInfo& album)
{
    m_album.id = WebAlbumTextCut(album.id, WebAlbumInfo::kIdLength);
    m_album.name = WebAlbumTextCut(album.name, WebAlbumInfo::kNameLength);
    m_album.description = WebAlbumTextCut(album.description, WebAlbumInfo::kDescriptionLength);
}

void CWebAlbumDlg::SetDefaultName(const CString& name)
{
    m_defaultName = WebAlbumTextCut(name, kNameLimit);
}

void CWebAlbumDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, kNameEditId, m_nameEdit);
    DDX_Control(dx, kDescriptionEditId, m_descriptionEdit);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, kAlbumChooserId, m_albumChooser);
}

BOOL CWebAlbumDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    // A drag of thumbnails that led here ends with it.
    ReleaseCapture();
    g_thumbDragActive = 0;

    m_cancelButton.LoadStateBitmap(kCancelStrip, kStripFrames);
    m_cancelButton.SetToolTipText(LoadStringResource(kCancelTip), TRUE);
    m_okButton.LoadStateBitmap(kOkStrip, kStripFrames);
    m_okButton.SetToolTipText(LoadStringResource(kOkTip), TRUE);
    m_labelBrush.CreateSolidBrush(kCaptionDlgBackground);
    // This covers the name edit; the chooser's text is held to the same limit in OnNameEditChange.
    m_nameEdit.SetLimitText(kNameLimit);

    if (m_mode == kChooseAlbum) {
        m_nameEdit.ShowWindow(SW_HIDE);
        m_albumChooser.ShowWindow(SW_SHOW);
        m_albumChooser.SetFocus();
        FillChooser();
    } else {
        if (m_mode == kEditAlbum) {
            m_nameEdit.SetWindowText(m_album.name);
            m_descriptionEdit.SetWindowText(m_album.description);
        }
        m_albumChooser.ShowWindow(SW_HIDE);
        m_nameEdit.ShowWindow(SW_SHOW);
        m_nameEdit.SetFocus();
    }
    // FALSE keeps the focus set above; TRUE would let the dialog manager move it to the first
    // control.
    return FALSE;
}

void CWebAlbumDlg::FillChooser()
{
    m_albumChooser.SetWindowText(m_album.name);
    int defaultRow = CB_ERR;
    if (m_albums) {
        for (const WebAlbumInfo& album : *m_albums) {
            if (m_leftOut && album.id == m_leftOut->id)
                continue;
            const int row = m_albumChooser.AddString(album.name);
            // The CB_ERR test keeps the first of several albums with the default name.
            if (defaultRow == CB_ERR && !m_defaultName.IsEmpty() && album.name == m_defaultName)
                defaultRow = row;
        }
    }
    if (defaultRow != CB_ERR)
        m_albumChooser.SetCurSel(defaultRow);
    else
        m_albumChooser.SetWindowText(m_defaultName);
}

void CWebAlbumDlg::OnNameEditChange()
{
    CString text;
    m_albumChooser.GetWindowText(text);
    const CString kept = WebAlbumTextCut(text, kNameLimit);
    // Equal lengths mean nothing was cut, so the text and the caret stay untouched while the user
    // types within the limit.
    if (kept.GetLength() == text.GetLength())
        return;
    m_albumChooser.SetWindowText(kept);
    // Replacing the text loses the caret position; it goes back to the end so that typing
    // continues there.
    m_albumChooser.SetEditSel(kept.GetLength(), kept.GetLength());
}

CString CWebAlbumDlg::TypedName() const
{
    CString name;
    if (m_albums)
        m_albumChooser.GetWindowText(name);
    else
        m_nameEdit.GetWindowText(name);
    return name;
}

const WebAlbumInfo* CWebAlbumDlg::ListedAlbumNamed(const CString& name) const
{
    if (!m_albums)
        return nullptr;
    for (const WebAlbumInfo& album : *m_albums) {
        if (album.name == name)
            return &album;
    }
    return nullptr;
}

void CWebAlbumDlg::OnOK()
{
    // One call at a time: a second OK would replace the record the worker is still using.
    if (m_call)
        return;
    const CString name = TypedName();
    if (name.IsEmpty()) {
        RunMessageDlg(LoadStringResource(kEmptyNameText), MB_OK);
        return;
    }
    CString description;
    m_descriptionEdit.GetWindowText(description);

    switch (m_mode) {
    case kNewAlbum:
    case kEditAlbum:
        break;
    case kChooseAlbum:
        // An album the user already has is picked without asking the service.
        if (const WebAlbumInfo* listed = ListedAlbumNamed(name)) {
            m_album.id = listed->id;
            m_album.name = WebAlbumTextCut(name, WebAlbumInfo::kNameLength);
            m_album.description = WebAlbumTextCut(description, WebAlbumInfo::kDescriptionLength);
            EndDialog(IDOK);
            return;
        }
        break;
    default:
        // Reached when no valid mode was ever set.
        EndDialog(IDCANCEL);
        return;
    }
    // The input goes into the record and not into m_album, so a refused call leaves GetAlbum()
    // unchanged.
    m_call = std::make_shared<ServiceCall>();
    m_call->album.id = m_album.id;
    m_call->album.name = WebAlbumTextCut(name, WebAlbumInfo::kNameLength);
    m_call->album.description = WebAlbumTextCut(description, WebAlbumInfo::kDescriptionLength);
    // Choosing a name that is not in the list ends up here as a creation, just as mode 1 does.
    StartServiceCall(m_mode == kEditAlbum ? kEditAlbum : kNewAlbum);
}

void CWebAlbumDlg::StartServiceCall(Mode call)
{
    EnableInput(false);
    // The worker holds its own reference to the record and a plain window handle, never the dialog
    // object, so the record lives until the call is over even if the dialog drops it.
    m_callThread.Start([run = m_call, dialog = GetSafeHwnd(), call] {
        run->result = call == kEditAlbum ? run->client.EditAlbum(run->album) : run->client.NewAlbum(run->album);
        ::PostMessage(dialog, WM_WEB_ALBUM_CALL_ENDED, 0, 0);
        return DWORD{0};
    });
}

LRESULT CWebAlbumDlg::OnServiceCallEnded(WPARAM, LPARAM)
{
    if (!m_call)
        return 0;
    // The worker posted as its last step; waiting for it makes its record ours.
    m_callThread.Wait(INFINITE);
    // The move empties m_call before any message box opens, so IsCalling() is already false and OK
    // works again once the input is enabled.
    const std::shared_ptr<ServiceCall> ended = std::move(m_call);
    EnableInput(true);
    switch (ended->result) {
    case kCallDone:
        m_album = ended->album;
        // In mode 3 a call is made just for a new name, so success there means an album was
        // created; a listed pick never gets here.
        m_changed = m_mode != kNewAlbum;
        EndDialog(IDOK);
        break;
    case kCallFailed:
        if (m_leftPanel)
            ::PostMessage(m_leftPanel, WM_WEB_CONNECTION_LOST, 0, static_cast<LPARAM>(-1));
        RunMessageDlg(LoadStringResource(kUnreachableText), MB_OK);
        break;
    default:
        // The service client has shown the fault's message; the user may change the name and try again.
        break;
    }
    return 0;
}

void CWebAlbumDlg::OnCancel()
{
    // Cutting the call short lets the worker finish soon, so the destructor's wait for its thread
    // is brief.
    if (m_call)
        m_call->client.interrupt();
    CCaptionDlg::OnCancel();
}

void CWebAlbumDlg::EnableInput(bool enable)
{
    // Cancel is left out on purpose of the list: it must stay usable to end a call that hangs.
    for (CWnd* control : {static_cast<CWnd*>(&m_okButton), static_cast<CWnd*>(&m_nameEdit),
             static_cast<CWnd*>(&m_albumChooser), static_cast<CWnd*>(&m_descriptionEdit)})
        control->EnableWindow(enable);
    // Disabled controls cannot keep the keyboard focus, so it is given back to the name field of
    // the current mode.
    if (enable)
        (m_mode == kChooseAlbum ? static_cast<CWnd&>(m_albumChooser) : m_nameEdit).SetFocus();
}

HBRUSH CWebAlbumDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    const HBRUSH brush = CCaptionDlg::OnCtlColor(dc, window, ctlColor);
    switch (window->GetDlgCtrlID()) {
    case kNameLabelId:
    case kNameHintId:
    case kDescriptionLabelId:
        // Without the transparent mode the label text would be drawn on a box of the device
        // context's own background colour.
        dc->SetBkMode(TRANSPARENT);
        return m_labelBrush;
    default:
        return brush;
    }
}
