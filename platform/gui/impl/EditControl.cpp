// The window class "Edit": a QLineEdit (single line) or a QPlainTextEdit (ES_MULTILINE) hosted in the window.

#include "DC.h"
#include "Edit.h"
#include "WipedText.h"
#include "impl/GdiData.h"
#include "impl/HostedControl.h"
#include "impl/QtConvert.h"
#include "impl/TextEditing.h"
#include "impl/WindowWidget.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <climits>

#include <string.h>

namespace mlt::gui::impl {
namespace {

constexpr int kLargestLimit = 0x7FFFFFFE;
constexpr char16_t kDefaultPasswordCharacter = 0x25CF;

// The desktop's one-line edits are as high as their font's cell, lower than the toolkit's line of the same font,
// which the toolkit centres in the box and a box that low cuts descenders from: the line's baseline goes where the
// cell's would be, centred in the box.
class CellLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    void SetCell(const FontMetrics& cell)
    {
        m_cell = cell;
        FitLine();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        FitLine();
        QLineEdit::resizeEvent(event);
    }

private:
    void FitLine()
    {
        constexpr int kLineTop = 1; // the toolkit draws a top-aligned line a pixel below its text box's top
        const int baseline = (height() - m_cell.height) / 2 + m_cell.ascent;
        setTextMargins(0, baseline - fontMetrics().ascent() - kLineTop, 0, 0);
    }

    FontMetrics m_cell;
};

class EditControl : public HostedControl {
public:
    void Create(Window& window, const CREATESTRUCT& cs) override
    {
        const DWORD style = static_cast<DWORD>(cs.style);
        m_multiLine = (style & ES_MULTILINE) != 0;
        const HWND handle = window.handle;
        const auto changed = [handle] {
            if (const WindowPtr live = FindWindowPtr(handle))
                live->ControlAs<EditControl>().TextChanged(*live);
        };
        QWidget* widget = nullptr;
        if (m_multiLine) {
            auto* edit = new QPlainTextEdit(window.widget);
            edit->setFrameShape(QFrame::NoFrame);
            edit->setLineWrapMode(
                (style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            m_editing = EditingOf(*edit);
            QObject::connect(edit, &QPlainTextEdit::textChanged, edit, changed);
            widget = edit;
        } else {
            auto* edit = new CellLineEdit(window.widget);
            edit->setFrame(false);
            if (style & ES_PASSWORD) {
                edit->setEchoMode(QLineEdit::Password);
                m_passwordCharacter = kDefaultPasswordCharacter;
            }
            if (style & ES_CENTER)
                edit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            else if (style & ES_RIGHT)
                edit->setAlignment(Qt::AlignRight | Qt::AlignTop);
            else
                edit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_editing = EditingOf(*edit);
            QObject::connect(edit, &QLineEdit::textChanged, edit, changed);
            widget = edit;
        }
        m_editing->SetReadOnly((style & ES_READONLY) != 0);
        {
            const Quiet quiet(*this);
            m_editing->SetText(ToQString(window.text.Get()));
        }
        Host(window, widget);
        FitCell(window);
    }

    bool LooksStatic(const Window& window) const override
    {
        return HostedControl::LooksStatic(window) || m_editing->IsReadOnly();
    }

    LRESULT Handle(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (const std::optional<LRESULT> input = HandleInput(window, message, wParam, lParam))
            return *input;
        if (const std::optional<LRESULT> command = HandleTextCommand(window, message))
            return *command;
        switch (message) {
        case WM_CHAR:
            Type(window, static_cast<char16_t>(wParam));
            return 0;
        case WM_SETFOCUS:
            Notify(window, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            Notify(window, EN_KILLFOCUS);
            return 0;
        case WM_SETTEXT: {
            // The window's text first: the change notice may write another text back, which must not be
            // overwritten by this one afterwards. A multi-line edit tells nothing of a text set from outside.
            if (m_editing->HidesText())
                window.text.Update(WipeText);
            const LRESULT result = DefaultProcedure(window, message, wParam, lParam);
            const Quiet quiet(*this, m_multiLine);
            // Shares the edit's characters, which are its own once the edit has taken the new text.
            QString replaced = m_editing->Text();
            m_editing->SetText(lParam ? ToQString(reinterpret_cast<LPCTSTR>(lParam)) : QString());
            if (m_editing->HidesText() && replaced.isDetached())
                explicit_bzero(replaced.data(), static_cast<std::size_t>(replaced.size()) * sizeof(QChar));
            return result;
        }
        case WM_ENABLE:
            // Painted again in the new state, the owner's frame with it.
            InvalidateWindow(window, false);
            return 0;
        case WM_GETDLGCODE:
            return DialogCode(window, static_cast<UINT>(wParam));
        case WM_SETFONT:
            DefaultProcedure(window, message, wParam, lParam);
            ApplyFont(window);
            FitCell(window);
            return 0;
        case WM_ERASEBKGND:
            return TRUE;
        case WM_PAINT: {
            const CPaintDC dc(window.object.Get()); // the widget shows the text
            return 0;
        }
        default:
            return EditMessage(window, message, wParam, lParam);
        }
    }

private:
    // Changes of the text that tell the parent nothing.
    class Quiet {
    public:
        explicit Quiet(EditControl& control, bool quiet = true) : m_control(control), m_outer(control.m_quiet)
        {
            m_control.m_quiet = m_outer || quiet;
        }
        ~Quiet() { m_control.m_quiet = m_outer; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        EditControl& m_control;
        bool m_outer;
    };

    void FitCell(const Window& window)
    {
        if (auto* line = dynamic_cast<CellLineEdit*>(Widget())) {
            const std::shared_ptr<GdiData> font = window.font.Get();
            line->SetCell((font ? font : SystemFont())->metrics);
        }
    }

    void TextChanged(Window& window)
    {
        // A hidden text (a password) leaves no copy behind in the window's text.
        window.text.Update(
            [text = FromQString(m_editing->Text()), hidden = m_editing->HidesText()](CString& published) mutable {
                if (hidden)
                    WipeText(published);
                published = std::move(text);
            });
        if (m_quiet)
            return;
        Notify(window, EN_UPDATE);
        Notify(window, EN_CHANGE);
    }

    void NotifyOverflow(Window& window) override { Notify(window, EN_MAXTEXT); }

    TextCommand SelectAllCommand() const override { return {EM_SETSEL, 0, -1}; }

    // A single-line edit leaves Enter, Escape and Tab to its dialog; a multi-line edit keeps every key but
    // Escape, Tab and, without ES_WANTRETURN, Enter.
    LRESULT DialogCode(const Window& window, UINT key) const
    {
        const LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (!m_multiLine || key == VK_ESCAPE || key == VK_TAB)
            return code;
        if (key == VK_RETURN && !(window.style.Get() & ES_WANTRETURN))
            return code;
        return code | DLGC_WANTALLKEYS;
    }

    LRESULT EditMessage(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        TextEditing& editing = *m_editing;
        switch (message) {
        case EM_GETSEL:
            return editing.SelectionAnswer(wParam, lParam);
        case EM_SETSEL:
            editing.SetSelection(static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<int>(lParam));
            return 0;
        case EM_REPLACESEL:
            if (!editing.IsReadOnly())
                editing.Insert(lParam ? ToQString(reinterpret_cast<LPCTSTR>(lParam)) : QString());
            return 0;
        case EM_SCROLLCARET:
            editing.ScrollToCaret();
            return TRUE;
        case EM_LIMITTEXT:
            m_limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, kLargestLimit)) : kLargestLimit;
            return 0;
        case EM_GETLIMITTEXT:
            return m_limit;
        case EM_SETREADONLY:
            editing.SetReadOnly(wParam != 0);
            window.style.Update(
                [on = wParam != 0](DWORD& style) { style = on ? (style | ES_READONLY) : (style & ~ES_READONLY); });
            return TRUE;
        case EM_SETPASSWORDCHAR:
            if (auto* line = qobject_cast<QLineEdit*>(Widget())) {
                m_passwordCharacter = static_cast<char16_t>(wParam);
                line->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
            }
            return 0;
        case EM_GETPASSWORDCHAR:
            return m_passwordCharacter;
        case EM_GETLINECOUNT:
            return editing.LineCount();
        case EM_GETMODIFY:
            return editing.IsModified() ? TRUE : FALSE;
        case EM_SETMODIFY:
            editing.SetModified(wParam != 0);
            return 0;
        case EM_CANUNDO:
            return editing.CanUndo() ? TRUE : FALSE;
        case EM_EMPTYUNDOBUFFER:
            editing.ClearUndo();
            return 0;
        default:
            return DefaultProcedure(window, message, wParam, lParam);
        }
    }

    bool m_quiet = false;
    char16_t m_passwordCharacter = 0;
};

} // namespace

LRESULT EditProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return window.ControlAs<EditControl>().Handle(window, message, wParam, lParam);
}

std::unique_ptr<ControlState> MakeEditState()
{
    return std::make_unique<EditControl>();
}

} // namespace mlt::gui::impl
