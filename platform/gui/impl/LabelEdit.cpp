/*
 * Runs a one-line edit inside a hosted window and reports the end of the editing through a
 * callback. OpenLabelEditor creates the window, whose WM_CREATE puts a line edit into it, then
 * stores the callback and hands over the focus. The line edit copies each change of its text into
 * the window's text and turns the ending keys and the loss of focus into End. It finds its window
 * by handle each time, since the window may be gone by then.
 */
#include "impl/LabelEdit.h"

#include "impl/Hosted.h"
#include "impl/QtConvert.h"
#include "impl/WindowWidget.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace mlt::gui::impl {
namespace {

struct LabelEditState : HostedState {
    LabelEditEnd end;
    bool ended = false;
};

void End(HWND editor, bool accepted)
{
    const WindowPtr live = FindWindowPtr(editor);
    if (!live)
        return;
    auto& state = live->ControlAs<LabelEditState>();
    if (state.ended || !state.end)
        return;
    // Set before the callback runs: a callback that closes the editor or moves the focus can come
    // back here through focusOutEvent and must find the edit already ended.
    state.ended = true;
    // A copy, because the callback may destroy the window and with it the state that holds the
    // original.
    const LabelEditEnd end = state.end;
    end(accepted);
}

class LabelLineEdit : public QLineEdit {
public:
    explicit LabelLineEdit(HWND editor) : m_editor(editor)
    {
        setFrame(false);
        connect(this, &QLineEdit::textChanged, [editor](const QString& text) {
            if (const WindowPtr live = FindWindowPtr(editor))
                live->text.Set(FromQString(text));
        });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
            event->accept();
            End(m_editor, event->key() != Qt::Key_Escape);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        // A popup, such as the edit's context menu, takes the focus for a while; the editing goes
        // on.
        if (event->reason() != Qt::PopupFocusReason)
            End(m_editor, true);
    }

private:
    HWND m_editor;
};

} // namespace

std::unique_ptr<ControlState> MakeLabelEditState()
{
    return std::make_unique<LabelEditState>();
}

LRESULT LabelEditProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        auto* edit = new LabelLineEdit(window.handle); // owned by the window's widget
        edit->setText(ToQString(window.text.Get()));
        Host(window, edit);
        return 0;
    }
    case WM_SETTEXT: {
        // Stores the new text first; the line edit is then filled from the window.
        DefaultProcedure(window, message, wParam, lParam);
        if (auto* edit = qobject_cast<QLineEdit*>(window.ControlAs<HostedState>().hosted.data()))
            edit->setText(ToQString(window.text.Get()));
        return TRUE;
    }
    default:
        return HostingProcedure(window, message, wParam, lParam);
    }
}

HWND OpenLabelEditor(HWND owner, const QRect& rect, const CString& text, HGDIOBJ font, LabelEditEnd end)
{
    CREATESTRUCT cs{nullptr, nullptr, nullptr, owner, rect.height(), rect.width(), rect.top(), rect.left(),
        static_cast<LONG>(WS_CHILD | WS_BORDER), text.GetString(), u"MltLabelEdit", 0};
    const HWND editor = CreateWindowFor(nullptr, cs);
    const WindowPtr live = FindWindowPtr(editor);
    if (!live)
        return nullptr;
    live->ControlAs<LabelEditState>().end = std::move(end);
    Deliver(*live, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ShowWindowNow(*live, true, true);
    if (auto* edit = qobject_cast<QLineEdit*>(live->ControlAs<HostedState>().hosted.data())) {
        edit->selectAll();
        edit->setFocus(Qt::OtherFocusReason);
    }
    return editor;
}

} // namespace mlt::gui::impl
