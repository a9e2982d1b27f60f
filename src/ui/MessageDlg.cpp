#include "MessageDlg.h"

#include "AppState.h"
#include "MessageBoxLog.h"
#include "RoundedCorners.h"
#include "StringTable.h"
#include "Sync.h"
#include "Unicode.h"
#include "WindowSystem.h"

#include <algorithm>
#include <functional>

int g_messageBoxType = 0;

namespace {

constexpr UINT kMessageTemplate = 609;
constexpr int kTextId = 1217;
constexpr int kPictureId = 1236;

struct ButtonLook {
    UINT strip;
    UINT tooltip;
};
constexpr ButtonLook kOk{608, 41293};
constexpr ButtonLook kCancel{589, 41294};
constexpr ButtonLook kYes{19, 41418};
constexpr ButtonLook kNo{20, 41419};

void Dress(CHoverButton& button, const ButtonLook& look)
{
    button.LoadStateBitmap(look.strip, 3);
    button.SetToolTipText(LoadStringResource(look.tooltip), TRUE);
}

CRect ClientRectOf(CWnd& control, CWnd& dialog)
{
    CRect rect;
    control.GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}

} // namespace

BEGIN_MESSAGE_MAP(CMessageDlg, CCaptionDlg)
ON_WM_CREATE()
ON_WM_CTLCOLOR()
ON_COMMAND(IDYES, &CMessageDlg::OnYesCommand)
ON_COMMAND(IDNO, &CMessageDlg::OnNoCommand)
END_MESSAGE_MAP()

CMessageDlg::CMessageDlg(CWnd* parent) : CCaptionDlg(kMessageTemplate, parent) {}

void CMessageDlg::SetText(const CString& text)
{
    m_text = text;
}

int CMessageDlg::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CCaptionDlg::OnCreate(createStruct) == -1)
        return -1;
    // The Cancel button is our own; the template's control 2 stays hidden and unused.
    if (!m_cancelButton.Create(u"", BS_OWNERDRAW | WS_TABSTOP | WS_CHILD, CRect(), this, IDCANCEL))
        return -1;
    return 0;
}

void CMessageDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, IDYES, m_yesButton);
    DDX_Control(dx, IDNO, m_noButton);
    DDX_Text(dx, kTextId, m_text);
}

BOOL CMessageDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    SetCaption(g_appTitle);
    m_brush.CreateSolidBrush(kCaptionDlgBackground);
    // A box raised during a thumbnail drag ends the drag.
    ReleaseCapture();
    g_thumbDragActive = 0;

    // Five lines fit the template; every further line adds one text height.
    const auto lineFeeds = static_cast<int>(std::count(m_text.Str().begin(), m_text.Str().end(), u'\n'));
    int growth = 0;
    if (lineFeeds >= 4) {
        CClientDC dc(this);
        dc.SelectObject(GetFont());
        TEXTMETRIC metrics{};
        dc.GetTextMetrics(&metrics);
        growth = (lineFeeds - 4) * metrics.tmHeight;
    }
    if (growth > 0) {
        CRect window;
        GetWindowRect(&window);
        SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + growth, SWP_NOMOVE | SWP_NOZORDER);
        // The rounded region leaves 60 pixels below the window; a taller box needs it redrawn to keep its
        // bottom border.
        RoundClientCorners(*this, 12, 60);
    }

    Dress(m_okButton, kOk);
    Dress(m_cancelButton, kCancel);
    Dress(m_yesButton, kYes);
    Dress(m_noButton, kNo);
    m_yesButton.ShowWindow(SW_HIDE);
    m_noButton.ShowWindow(SW_HIDE);
    m_okButton.ShowWindow(SW_HIDE);
    LayOutButtons(growth);
    return FALSE;
}

void CMessageDlg::LayOutButtons(int growth)
{
    const auto moveDown = [&](CWnd& control, int by) {
        const CRect rect = ClientRectOf(control, *this);
        control.MoveWindow(rect.left, rect.top + by, rect.Width(), rect.Height());
    };
    moveDown(m_okButton, growth);
    if (g_messageBoxType == 4)
        moveDown(m_cancelButton, growth);
    if (CWnd* text = GetDlgItem(kTextId)) {
        const CRect rect = ClientRectOf(*text, *this);
        text->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height() + growth);
    }

    CRect client;
    GetClientRect(&client);
    const CRect ok = ClientRectOf(m_okButton, *this);
    const int width = ok.Width();
    const auto place = [&](CHoverButton& button, int x) {
        button.MoveWindow(x, ok.top, width, ok.Height());
        button.ShowWindow(SW_SHOW);
    };
    const auto showQuestionPicture = [&] {
        CBitmap question;
        question.LoadBitmap(691);
        // The static keeps the picture after the bitmap object goes.
        GetDlgItem(kPictureId)
            ->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(static_cast<HBITMAP>(question)));
    };
    switch (g_messageBoxType) {
    case 0:
        place(m_okButton, (client.Width() - width) / 2);
        m_cancelButton.ShowWindow(SW_HIDE);
        m_okButton.SetFocus();
        break;
    case 3: {
        const int x0 = (client.Width() - 3 * width - 40) / 2;
        place(m_yesButton, x0);
        place(m_noButton, x0 + width + 20);
        place(m_cancelButton, x0 + 2 * (width + 20));
        showQuestionPicture();
        m_yesButton.SetFocus();
        break;
    }
    case 4: {
        const int x = static_cast<int>(client.Width() * 0.5 - width - 10);
        place(m_okButton, x);
        place(m_cancelButton, x + width + 20);
        showQuestionPicture();
        m_okButton.SetFocus();
        break;
    }
    default:
        break;
    }
}

HBRUSH CMessageDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    if (window && window->GetDlgCtrlID() == kTextId) {
        dc->SetBkMode(TRANSPARENT);
        return m_brush;
    }
    return CCaptionDlg::OnCtlColor(dc, window, ctlColor);
}

int CMessageDlg::OnYes()
{
    EndDialog(IDYES);
    SendMessage(WM_CLOSE);
    return IDYES;
}

int CMessageDlg::OnNo()
{
    EndDialog(IDNO);
    SendMessage(WM_CLOSE);
    return IDNO;
}

namespace {

// The answer of a box of the kind that ended with the dialog's result. A box that could not be shown (-1)
// answers "no": the callers must not take it for the user's consent, and kind 3's No discards, so it cancels.
// Tests that run the whole program answer its boxes themselves (MessageBoxLog.h): a logged box answers as one
// closed without a choice.
bool LogInsteadOfShowing(const CString& text)
{
    return mlt::gui::LogMessageBox(WideToUtf8(text));
}

int AnswerOf(UINT kind, INT_PTR result)
{
    switch (kind) {
    case 0:
        return 1;
    case 3:
        if (result == -1 || result == IDCANCEL)
            return IDCANCEL;
        return result == IDNO ? IDNO : IDYES;
    default:
        if (result == IDOK)
            return IDYES;
        return result == IDCANCEL || result == -1 ? IDNO : 1;
    }
}

// A box that opens on the user-interface thread for a worker, which waits for the answer: it comes up once
// that thread is back in its loop, and answers as a box nobody saw when the window system stops first.
int AskFromWorker(UINT kind, const std::function<int()>& ask)
{
    int answer = AnswerOf(kind, -1);
    mlt::gui::RunModalOnUiThread([&] { answer = ask(); }, "a message box");
    return answer;
}

} // namespace

int RunMessageDlg(const CString& text, UINT kind)
{
    // On the user-interface thread, so that the kind set here is the one the dialog reads even when several
    // threads ask at once.
    if (!IsUiThread())
        return AskFromWorker(kind, [&] { return RunMessageDlg(text, kind); });
    CMessageDlg dialog(nullptr);
    dialog.SetText(text);
    g_messageBoxType = static_cast<int>(kind);
    if (kind != 0 && kind != 3 && kind != 4)
        return 1;
    if (LogInsteadOfShowing(text))
        return AnswerOf(kind, -1);
    return AnswerOf(kind, dialog.DoModal());
}

int ShowMessageBox(const CString& text, UINT kind, bool viaMainWindow)
{
    if (!viaMainWindow)
        return RunMessageDlg(text, kind);
    const HWND mainWindow = g_mainWindow;
    if (!mainWindow)
        return AnswerOf(kind, -1);
    const auto ask = [&] {
        return static_cast<int>(::SendMessage(mainWindow, WM_SHOW_MESSAGE_BOX, reinterpret_cast<WPARAM>(&text), kind));
    };
    // The main window's answer opens a box: a worker's request is carried as one.
    return IsUiThread() ? ask() : AskFromWorker(kind, ask);
}
