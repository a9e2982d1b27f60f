/*
 * Takes a title and a text from the user and sends them to the chosen friends without blocking the
 * window. OnOK copies the fields into a message and starts the worker with a client that both
 * sides share. The worker posts its result back to the window, where OnSent joins the worker,
 * reports the outcome and closes the dialog. Cancelling and destruction go through StopSending
 * instead, which breaks off a call still under way before it waits for the worker.
 */
#include "SendMessageDlg.h"

#include "ConnectionLostMessage.h"
#include "FriendRecords.h"
#include "MessageDlg.h"
#include "StringTable.h"
#include "WebServiceClient.h"

namespace {

constexpr UINT kSendMessageTemplate = 1092;
constexpr int kTitleEditId = 1126;
constexpr int kRecipientsEditId = 32822;
constexpr int kTextEditId = 1143;
constexpr int kFriendLabelId = 1345;
constexpr int kTitleLabelId = 1072;
constexpr int kTextLabelId = 1145;
constexpr char16_t kCaptionText[] = u"发送消息";
constexpr UINT kEmptyFieldsText = 42393;
constexpr UINT kSentText = 41348;
constexpr UINT kOkTipText = 41293;
constexpr UINT kCancelTipText = 41294;
constexpr UINT kOkBitmap = 608;
constexpr UINT kCancelBitmap = 589;
constexpr UINT kMessageBoxOk = 0;
constexpr COLORREF kLabelBackground = 0xF9F9F9;

} // namespace

BEGIN_MESSAGE_MAP(CSendMessageDlg, CCaptionDlg)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSendMessageDlg::CSendMessageDlg(CWnd* parent) : CCaptionDlg(kSendMessageTemplate, parent) {}

CSendMessageDlg::~CSendMessageDlg()
{
    // Covers a dialog destroyed without OnCancel: the worker has to be finished before the members
    // it was started from go away.
    StopSending();
}

void CSendMessageDlg::SetRecipients(const std::vector<std::int32_t>& friendIds, const CString& names)
{
    m_recipientIds = friendIds;
    m_recipientNames = names;
}

void CSendMessageDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, kTitleEditId, m_titleEdit);
    DDX_Control(dx, kRecipientsEditId, m_recipientsEdit);
    DDX_Control(dx, kTextEditId, m_textEdit);
}

BOOL CSendMessageDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    SetCaption(kCaptionText);
    m_okButton.LoadStateBitmap(kOkBitmap, 3);
    m_okButton.SetToolTipText(LoadStringResource(kOkTipText), TRUE);
    m_cancelButton.LoadStateBitmap(kCancelBitmap, 3);
    m_cancelButton.SetToolTipText(LoadStringResource(kCancelTipText), TRUE);
    m_labelBrush.CreateSolidBrush(kLabelBackground);
    m_recipientsEdit.SetWindowText(m_recipientNames);
    m_titleEdit.SetFocus();
    // FALSE keeps the focus set on the title; TRUE would let the dialog manager move it to the
    // first control in tab order.
    return FALSE;
}

HBRUSH CSendMessageDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    const HBRUSH brush = CCaptionDlg::OnCtlColor(dc, window, ctlColor);
    // A null window gives id 0, which matches none of the labels and so gets the base class's
    // brush.
    switch (window ? window->GetDlgCtrlID() : 0) {
    case kFriendLabelId:
    case kTitleLabelId:
    case kTextLabelId:
        dc->SetBkMode(TRANSPARENT);
        // The label paints with this brush after the handler has returned, so it is a member and
        // not a local.
        return m_labelBrush;
    default:
        return brush;
    }
}

void CSendMessageDlg::OnOK()
{
    // A second start would replace m_client while the first message still uses the worker.
    if (IsSending())
        return;
    FriendMessage message;
    m_titleEdit.GetWindowText(message.subject);
    m_textEdit.GetWindowText(message.content);
    message.friends = m_recipientIds;
    // Both fields are required. With both empty the focus goes to the title, with only the text
    // missing to the text.
    if (message.subject.IsEmpty() || message.content.IsEmpty()) {
        ShowMessageBox(LoadStringResource(kEmptyFieldsText), kMessageBoxOk, false);
        (message.subject.IsEmpty() ? m_titleEdit : m_textEdit).SetFocus();
        return;
    }
    m_okButton.EnableWindow(FALSE);
    m_client = std::make_shared<CWebServiceClient>(true);
    // The worker owns a copy of the message and a share of the client, and knows the dialog only
    // by its window handle, so it reads no member while the user goes on using the window.
    m_sender.Start([client = m_client, message = std::move(message), dialog = GetSafeHwnd()] {
        const int result = client->SendFriendMessage(message);
        PostWindowCall(dialog, [result](CWnd& window) { static_cast<CSendMessageDlg&>(window).OnSent(result); });
        return DWORD{0};
    });
}

// Closes the dialog with IDOK whatever the result was, so IDOK does not tell the caller that the
// message was sent.
void CSendMessageDlg::OnSent(int result)
{
    m_sender.Wait(INFINITE);
    m_client.reset();
    if (result == kCallDone)
        ShowMessageBox(LoadStringResource(kSentText), kMessageBoxOk, false);
    else if (result == kCallFailed && m_connectionLostWindow)
        ::PostMessage(m_connectionLostWindow, WM_WEB_CONNECTION_LOST, 0, -1);
    // A fault's message was shown by the client.
    EndDialog(IDOK);
}

void CSendMessageDlg::OnCancel()
{
    StopSending();
    CCaptionDlg::OnCancel();
}

void CSendMessageDlg::StopSending()
{
    // m_client is set only from OnOK until the answer is handled. The interrupt comes first
    // because the wait below has no time limit and would otherwise last as long as the call.
    if (m_client)
        m_client->interrupt();
    m_sender.Wait(INFINITE);
    m_client.reset();
}
