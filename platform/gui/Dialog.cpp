/*
 * Builds dialogs from templates and runs them, modal in a nested event loop or modeless beside the
 * caller. Both ways go through CreateFromTemplate, which makes the window and its controls, sends
 * WM_INITDIALOG and leaves the window hidden for the caller to show. EndDialog records the result
 * and stops the loop or hides the window; from a worker thread it leaves a request that the UI
 * thread picks up. UpdateData moves values between controls and members through the DDX functions
 * at the end.
 */
#include "Dialog.h"

#include "ResourceModule.h"
#include "Sync.h"
#include "WindowSystem.h"
#include "impl/DialogState.h"
#include "impl/GdiData.h"
#include "impl/QtConvert.h"
#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <QApplication>
#include <QEventLoop>

#include <string>

using mlt::gui::impl::DialogState;
using mlt::gui::impl::FindWindowPtr;
using mlt::gui::impl::WindowPtr;

// Lives on DoModal's stack; m_modalLoop points to it only while the loop is about to run or
// running.
struct CDialog::ModalLoop {
    QEventLoop loop;
};

namespace {

bool IsPushButton(const mlt::gui::impl::Window& window)
{
    // The type bits mean a push button only for the class "Button"; other classes use the same low
    // bits for styles of their own.
    const DWORD kind = window.style.Get() & BS_TYPEMASK;
    return window.windowClass->name == u"Button" && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON);
}

} // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOKCommand)
ON_COMMAND(IDCANCEL, &CDialog::OnCancelCommand)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog()
{
    // Derived parts are already destroyed here, so virtual calls made on this object while its
    // window goes no longer reach their overrides.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CDialog::CreateFromTemplate(CWnd* parent, bool modal)
{
    const HINSTANCE module = AfxGetResourceHandle();
    const DialogTemplate* dialog = m_lpDialogTemplate;
    // A template set by pointer wins over the resource id.
    if (!dialog)
        dialog = module ? module->FindDialog(m_nIDHelp) : nullptr;
    if (!dialog)
        return FALSE;
    auto state = std::make_unique<DialogState>(*dialog);
    // Refers into the heap object, not the unique_ptr, so it can still be used for the controls
    // after the state has moved to the window.
    const mlt::gui::impl::TemplateMetrics& metrics = state->metrics;
    const HGDIOBJ fontHandle = metrics.FontHandle();

    CRect rect = metrics.ToPixels(dialog->x, dialog->y, dialog->cx, dialog->cy);
    // A template sizes the dialog's client area; its caption and borders come around it.
    AdjustWindowRectEx(&rect, dialog->style, FALSE, dialog->exStyle);
    // Template positions are relative to the parent's client area, but a window that is no child
    // is placed on the screen: left 10 under a parent whose client area starts at 200 becomes 210.
    if (parent && !(dialog->style & WS_CHILD)) {
        CPoint origin;
        parent->ClientToScreen(&origin);
        rect.OffsetRect(origin.x, origin.y);
    }
    // The CREATESTRUCT holds bare pointers to this string and the class name, so both must outlive
    // the creation call.
    const std::u16string caption(dialog->caption);
    // A template may name a class of its own, registered as a copy of the dialog class.
    const std::u16string className(dialog->className.empty() ? std::u16string_view(u"#32770") : dialog->className);
    CREATESTRUCT cs{nullptr, module, nullptr, parent ? parent->GetSafeHwnd() : nullptr, rect.Height(), rect.Width(),
        rect.top, rect.left, static_cast<LONG>(dialog->style), caption.c_str(), className.c_str(), dialog->exStyle};
    if (!PreCreateWindow(cs))
        return FALSE;
    // Read after PreCreateWindow, which may change the style. The bit is then taken off so that
    // the dialog does not appear before its controls exist and are filled; CreateModeless uses the
    // saved flag, while DoModal shows the dialog regardless.
    m_showAfterInit = (cs.style & WS_VISIBLE) != 0;
    cs.style &= ~static_cast<LONG>(WS_VISIBLE);
    const HWND window = mlt::gui::impl::CreateWindowFor(
        this, cs, std::move(state), modal ? mlt::gui::impl::Modality::Modal : mlt::gui::impl::Modality::Modeless);
    if (!window)
        return FALSE;
    mlt::gui::impl::Deliver(window, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle), FALSE);

    mlt::gui::impl::CreateTemplateControls(window, module, *dialog, metrics);
    if (dialog->style & DS_CENTER)
        CenterWindow();
    // A handler that has placed the focus itself returns FALSE to keep it there.
    if (mlt::gui::impl::Deliver(window, WM_INITDIALOG, 0, 0))
        MoveFocusToNextTabStop(false);
    // Carries out an end that a worker asked for before there was a window to post to.
    TakeEndRequest();
    // The initialisation handler may have destroyed the window, which counts as a failed creation.
    return m_hWnd != nullptr;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    if (!IsUiThread()) {
        // Stays the answer if the call is not run on the UI thread.
        INT_PTR result = -1;
        mlt::gui::RunModalOnUiThread([&] { result = DoModal(); }, "a dialog");
        return result;
    }
    // Must be reset before creation, since OnInitDialog may already call EndDialog; it also lets
    // the same object run again.
    m_ended = false;
    m_result = -1;
    if (!CreateFromTemplate(m_pParentWnd, true))
        return -1;
    ModalLoop modal;
    // A dialog ended during its initialisation is never shown or looped, and its result is
    // returned at once.
    if (!m_ended) {
        ShowWindow(SW_SHOW);
        m_modalLoop = &modal;
        modal.loop.exec(QEventLoop::DialogExec);
        // Cleared before DestroyWindow below, so that PostNcDestroy does not take that for a
        // window lost while the loop runs.
        m_modalLoop = nullptr;
    }
    if (m_hWnd) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    // A request that came too late for this run is not one for the next.
    m_endRequest = kNoEndRequest;
    return m_result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDHelp = templateId;
    // Otherwise a pointer left from an earlier InitModalIndirect would win over the id.
    m_lpDialogTemplate = nullptr;
    return CreateModeless(parent);
}

BOOL CDialog::InitModalIndirect(const DialogTemplate* dialog, CWnd* parent)
{
    // Only the pointer is kept, so the template must live at least until the dialog is created.
    m_lpDialogTemplate = dialog;
    m_pParentWnd = parent;
    return dialog != nullptr;
}

BOOL CDialog::CreateIndirect(const DialogTemplate* dialog, CWnd* parent)
{
    return InitModalIndirect(dialog, parent) && CreateModeless(parent);
}

BOOL CDialog::CreateModeless(CWnd* parent)
{
    return mlt::gui::CallOnUiThread([&]() -> BOOL {
        m_pParentWnd = parent;
        m_ended = false;
        if (!CreateFromTemplate(parent, false))
            return FALSE;
        // A dialog ended in OnInitDialog stays hidden, yet its window exists and the call
        // succeeds.
        if (m_showAfterInit && !m_ended)
            ShowWindow(SW_SHOW);
        return TRUE;
    });
}

void CDialog::EndDialog(int result)
{
    // From a worker the end is kept, and posted to the dialog's window: the object may be gone once its window
    // is. A request made before the window exists is carried out once it does.
    if (!IsUiThread()) {
        int none = kNoEndRequest;
        // The first request wins: if one worker asks for 1 and another then for 2 before it is
        // taken, 1 stays.
        m_endRequest.compare_exchange_strong(none, result);
        PostWindowCall(m_hWnd, [](CWnd& dialog) {
            if (auto* self = dynamic_cast<CDialog*>(&dialog))
                self->TakeEndRequest();
        });
        return;
    }
    // Later calls do not change the first result.
    if (m_ended)
        return;
    m_ended = true;
    m_result = result;
    // A modal dialog is hidden and destroyed by DoModal once its loop returns; a modeless one is
    // only hidden here, and its window stays.
    if (m_modalLoop)
        m_modalLoop->loop.exit();
    else if (m_hWnd)
        ShowWindow(SW_HIDE);
}

void CDialog::TakeEndRequest()
{
    // Reads and clears in one step, so a request seen by both the posted call and
    // CreateFromTemplate is carried out once.
    const int requested = m_endRequest.exchange(kNoEndRequest);
    if (requested != kNoEndRequest)
        EndDialog(requested);
}

void CDialog::PostNcDestroy()
{
    // Without this, DoModal would go on waiting for a window that is gone. Unless EndDialog has
    // set a result, it returns -1.
    if (m_modalLoop) {
        m_ended = true;
        m_modalLoop->loop.exit();
    }
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK()
{
    // Values must be read before the end, because DoModal destroys the controls before its caller
    // gets control back.
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::MapDialogRect(LPRECT rect) const
{
    // The base units are fixed when the dialog is made: any thread may read them.
    const WindowPtr live = FindWindowPtr(m_hWnd);
    // Without a live window that has dialog state the rectangle is left as it was.
    const auto* state = live ? dynamic_cast<const DialogState*>(live->control.get()) : nullptr;
    if (!state)
        return;
    *rect = state->metrics.ToPixels(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    return IsDialogMessage(msg);
}

BOOL CDialog::IsDialogMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)
        return FALSE;
    // The control with the focus keeps the keys it asks for (WM_GETDLGCODE): a multi-line edit its Enter, a
    // slider its arrows; a dialog has only the others.
    const LRESULT wanted = FocusedControlWants(*msg);
    if (wanted & DLGC_WANTMESSAGE)
        return FALSE;
    if (msg->wParam == VK_TAB && (wanted & DLGC_WANTTAB))
        return FALSE;
    if (msg->message == WM_CHAR) {
        // The dialog's keys type nothing; other characters go to the control.
        return msg->wParam == '\r' || msg->wParam == 0x1B || msg->wParam == '\t';
    }
    switch (msg->wParam) {
    case VK_RETURN: {
        // A focused push button is the one Enter presses; otherwise the default button, OK.
        int id = IDOK;
        CWnd* focus = GetFocus();
        const WindowPtr focused = focus ? FindWindowPtr(focus->GetSafeHwnd()) : nullptr;
        // Only a direct child counts. With the focus on Cancel, Enter sends IDCANCEL; with it in a
        // text field, IDOK.
        if (focused && focused->parent == m_hWnd && IsPushButton(*focused))
            id = static_cast<int>(focused->id);
        CWnd* button = GetDlgItem(id);
        // Sent even when no such button exists, with a null handle, so Enter works in a dialog
        // without an OK button.
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
            reinterpret_cast<LPARAM>(button ? button->GetSafeHwnd() : nullptr));
        return TRUE;
    }
    case VK_ESCAPE: {
        CWnd* button = GetDlgItem(IDCANCEL);
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
            reinterpret_cast<LPARAM>(button ? button->GetSafeHwnd() : nullptr));
        return TRUE;
    }
    case VK_TAB:
        MoveFocusToNextTabStop(GetKeyState(VK_SHIFT) < 0);
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CDialog::FocusedControlWants(MSG& msg) const
{
    CWnd* focus = GetFocus();
    const WindowPtr focused = focus ? FindWindowPtr(focus->GetSafeHwnd()) : nullptr;
    // With the focus on the dialog itself or outside it, no control claims the key and 0 leaves it
    // to the dialog.
    if (!focused || focused->handle == m_hWnd || !::IsChild(m_hWnd, focused->handle))
        return 0;
    return ::SendMessage(focused->handle, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
}

void CDialog::MoveFocusToNextTabStop(bool backwards)
{
    const WindowPtr live = FindWindowPtr(m_hWnd);
    if (!live)
        return;
    std::vector<WindowPtr> stops;
    for (const HWND child : live->children.Get()) {
        const WindowPtr control = FindWindowPtr(child);
        if (!control || !control->IsChild())
            continue;
        const DWORD style = control->style.Get();
        if ((style & WS_TABSTOP) && !(style & WS_DISABLED) && (style & WS_VISIBLE))
            stops.push_back(control);
    }
    if (stops.empty())
        return;
    CWnd* focus = GetFocus();
    const HWND current = focus ? focus->GetSafeHwnd() : nullptr;
    auto at = std::find_if(stops.begin(), stops.end(), [current](const WindowPtr& w) { return w->handle == current; });
    // Stays 0 when the focus is on none of the stops, so either direction then starts at the
    // first.
    size_t next = 0;
    if (at != stops.end()) {
        const size_t index = static_cast<size_t>(at - stops.begin());
        // Wraps at both ends: of three stops, forwards from 2 gives 3 % 3 = 0, backwards from 0
        // gives (0 + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned index from going
        // below zero.
        next = backwards ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
    }
    if (stops[next]->widget)
        stops[next]->widget->setFocus(Qt::TabFocusReason);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // The exchange runs on every UpdateData, but a control is attached only the first time.
    if (control.GetSafeHwnd())
        return;
    CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
    if (item)
        control.SubclassWindow(item->GetSafeHwnd());
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
    if (!item)
        return;
    if (dx->m_bSaveAndValidate)
        item->GetWindowText(value);
    else
        item->SetWindowText(value);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    if (!dx->m_pDlgWnd->GetDlgItem(id))
        return;
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(dx->m_pDlgWnd->IsDlgButtonChecked(id));
    else
        dx->m_pDlgWnd->CheckDlgButton(id, static_cast<UINT>(value));
}

// The value is the checked button's offset from the first id, so the group's ids must be
// consecutive. With buttons 100 to 102, a checked 102 gives 2. The walk ends at an id that is
// missing, is no radio button or, after the first, starts a new group.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    CWnd* const dialog = dx->m_pDlgWnd;
    const auto inGroup = [&](int button) {
        const CWnd* control = dialog->GetDlgItem(button);
        if (!control)
            return false;
        const DWORD style = control->GetStyle();
        const DWORD kind = style & BS_TYPEMASK;
        const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
        return radio && (button == id || !(style & WS_GROUP));
    };
    // Remains when no button is checked.
    if (dx->m_bSaveAndValidate)
        value = -1;
    for (int button = id; inGroup(button); ++button) {
        const int index = button - id;
        if (dx->m_bSaveAndValidate) {
            if (dialog->IsDlgButtonChecked(button) == BST_CHECKED)
                value = index;
        } else {
            // Every button is set, so the old choice is cleared; a value of -1 matches none and
            // unchecks them all.
            dialog->CheckDlgButton(button, index == value ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}
