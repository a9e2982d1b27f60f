// The window class "ComboBox": a QComboBox hosted in the window, editable for CBS_DROPDOWN.

#include "ComboBox.h"
#include "DC.h"
#include "impl/GdiData.h"
#include "impl/HostedControl.h"
#include "impl/QtConvert.h"
#include "impl/TextEditing.h"
#include "impl/WindowWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace mlt::gui::impl {
namespace {

// Added to the font's height to make the height of the closed box, which is never less than
// kSmallestFace: a font 11 high would give 19 and gets 20, one of 16 gives 24. FaceHeight does the
// sum.
constexpr int kFacePadding = 8;
constexpr int kSmallestFace = 20;
// The desktop's combo boxes drop at least this many items (as many as they have), whatever height they were
// given: forms that move a box with the height of its face leave it a useful list.
constexpr int kLeastVisibleItems = 30;
const QColor kOwnerDrawnSelection(51, 153, 255);

// Takes the handle and not the window, because the Qt callbacks that call it may run when the
// window is already gone; then nothing is sent. The parent reads the code from the high word of
// wParam and the control's id from the low one.
void NotifyParent(HWND combo, WORD code)
{
    if (const WindowPtr window = FindWindowPtr(combo))
        Deliver(window->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(window->id), code),
            reinterpret_cast<LPARAM>(window->handle));
}

class ComboControl;
// Declared ahead of the class because the two Qt classes below reach their control through it.
ComboControl* ControlOf(HWND combo);

// The toolkit's combo box with the notifications of the list's opening and closing, and the owner's drawing.
class HostedComboBox : public QComboBox {
public:
    HostedComboBox(HWND window, QWidget* parent) : QComboBox(parent), m_window(window) {}

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A handle and not a pointer: it is looked up anew for each use, so a window destroyed in the
    // meantime is noticed instead of being followed.
    HWND m_window;
};

// Stands in for Qt's own drawing of the rows in the open list. It holds no drawing code itself:
// paint and sizeHint turn Qt's request into owner-draw state and pass it to the ComboControl,
// which asks the parent.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(HWND window, QObject* parent) : QStyledItemDelegate(parent), m_window(window) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    HWND m_window;
};

// The state of one combo box window. Messages from the program come in through Handle and are
// carried out on the Qt widget; what the user does comes back as Qt signals, which turn into CBN_
// notifications. The items and the selection live in the widget alone, so no second copy has to be
// kept in step.
class ComboControl : public HostedControl {
public:
    void Create(Window& window, const CREATESTRUCT& cs) override
    {
        const DWORD style = static_cast<DWORD>(cs.style);
        m_sorted = (style & CBS_SORT) != 0;
        m_ownerDrawn = (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
        // An owner-drawn box without CBS_HASSTRINGS keeps no text. Its items are the bare values
        // passed as lParam, which Insert stores as item data.
        m_hasStrings = !m_ownerDrawn || (style & CBS_HASSTRINGS);
        const HWND handle = window.handle;
        auto* combo = new HostedComboBox(handle, window.widget);
        m_combo = combo;
        // The two low bits are a number, not flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
        // CBS_DROPDOWNLIST 3. A test for the single bit of CBS_DROPDOWN would make the drop-down
        // list editable as well. This must come before lineEdit() below, which is null in a box
        // that isn't editable.
        combo->setEditable((style & 0x3) == CBS_DROPDOWN || (style & 0x3) == CBS_SIMPLE);
        // Without this Qt would add what the user types to the list when Enter is pressed.
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (m_ownerDrawn)
            combo->setItemDelegate(new OwnerDrawDelegate(handle, combo)); // the combo box owns it
        // The lambdas capture the handle and look the control up when the signal arrives. With the
        // combo box as the context object, Qt drops the connections when it is destroyed.
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [handle](int) {
            if (ComboControl* control = ControlOf(handle))
                control->SelectionChanged(handle);
        });
        QObject::connect(combo, &QComboBox::activated, combo, [handle](int) {
            // A choice in the open list ends it; the arrow keys on the closed box only change the selection.
            ComboControl* control = ControlOf(handle);
            if (!control || !control->m_listOpen)
                return;
            control->m_activated = true;
            NotifyParent(handle, CBN_SELENDOK);
        });
        QObject::connect(combo, &QComboBox::currentTextChanged, combo, [handle, combo](const QString&) {
            // The text now, not the signal's: a handler of the edit's change may have set another meanwhile.
            if (const WindowPtr live = FindWindowPtr(handle))
                live->text.Set(FromQString(combo->currentText()));
        });
        if (QLineEdit* edit = combo->lineEdit()) {
            m_editing = EditingOf(*edit);
            // Qt sends textEdited for the user's typing and not for setText, so text set by the
            // program raises no CBN_EDITUPDATE or CBN_EDITCHANGE.
            QObject::connect(edit, &QLineEdit::textEdited, combo, [handle](const QString& text) {
                // The parent reads the new text while it hears of it.
                if (const WindowPtr live = FindWindowPtr(handle))
                    live->text.Set(FromQString(text));
                NotifyParent(handle, CBN_EDITUPDATE);
                NotifyParent(handle, CBN_EDITCHANGE);
            });
            edit->setText(ToQString(window.text.Get()));
        }
        Host(window, combo);
    }

    // As on the desktop, the requested height is that of the box with its list open. It is
    // remembered for the list, and the window itself gets the height of its face: a request of 100
    // by 200 with a face of 24 gives 100 by 24.
    QSize SizeFor(QSize requested) override
    {
        m_listHeight = requested.height();
        FitList();
        return QSize(requested.width(), FaceHeight());
    }

    LRESULT Handle(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The shared handling of input and text commands comes first, and a message that either of
        // them answers doesn't reach the switch below.
        if (const std::optional<LRESULT> input = HandleInput(window, message, wParam, lParam))
            return *input;
        if (const std::optional<LRESULT> command = HandleTextCommand(window, message))
            return *command;
        switch (message) {
        case WM_CHAR:
            // With an edit part the character is typed into it; a drop-down list uses it to look
            // for an item.
            if (m_editing)
                Type(window, static_cast<char16_t>(wParam));
            else
                ChooseByInitial(static_cast<char16_t>(wParam));
            return 0;
        case WM_SETFOCUS:
            Notify(window, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            Notify(window, CBN_KILLFOCUS);
            return 0;
        case WM_SETTEXT:
            return SetText(window, message, wParam, lParam);
        case WM_ENABLE:
            // Painted again in the new state, the owner's frame with it.
            InvalidateWindow(window, false);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_WANTARROWS | (m_editing ? DLGC_HASSETSEL : 0);
        case WM_SETFONT:
            DefaultProcedure(window, message, wParam, lParam);
            ApplyFont(window);
            // The face is measured again from the new font when it is next asked for. This also
            // drops a height set by CB_SETITEMHEIGHT. SizeFor reads a requested height as the
            // list's, which is why m_listHeight is passed on here and not the height of the client
            // area.
            m_faceHeight = 0;
            SetWindowGeometry(
                window, QRect(QPoint(), QSize(window.clientSize.Get().width(), m_listHeight)), false, true);
            return 0;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            // The edit part's colours are the parent's to choose, as for any control of it.
            return window.parent ? Deliver(window.parent, message, wParam, lParam)
                                 : DefaultProcedure(window, message, wParam, lParam);
        case WM_ERASEBKGND:
            return TRUE;
        case WM_PAINT: {
            // Nothing is drawn here, as the hosted Qt widget paints itself; the paint DC only
            // opens and closes the paint.
            const CPaintDC dc(window.object.Get());
            return 0;
        }
        default:
            return ListMessage(window, message, wParam, lParam);
        }
    }

    // Lets the owner draw into a bitmap of its own and then copies the result to Qt's painter,
    // because the owner draws through an HDC and Qt through a QPainter. Coordinates in the
    // structure therefore start at (0, 0), not at the item's place in the list. The background is
    // filled beforehand, so an owner that draws only text still gets the selection colour.
    void PaintItem(Window& window, QPainter& painter, const QRect& rect, int index, UINT state)
    {
        if (rect.isEmpty())
            return;
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, rect.width(), rect.height());
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, rect.width(), rect.height(),
            (state & ODS_SELECTED) ? ToColorRef(kOwnerDrawnSelection.rgb()) : GetSysColor(COLOR_WINDOW));
        // With nothing selected index is -1, which reaches the owner as the largest UINT, and its
        // item data is 0. Owners have to expect that value when the closed face is drawn.
        DRAWITEMSTRUCT draw{ODT_COMBOBOX, window.id, static_cast<UINT>(index), ODA_DRAWENTIRE, state, window.handle,
            dc.m_hDC, CRect(0, 0, rect.width(), rect.height()), ItemData(index)};
        Deliver(window.parent, WM_DRAWITEM, window.id, reinterpret_cast<LPARAM>(&draw));
        // The bitmap is taken out of the DC before its pixels are read, and before either of them
        // is destroyed.
        dc.SelectObject(old);
        if (const std::shared_ptr<GdiData> pixels = bitmap.Data())
            painter.drawImage(rect.topLeft(), pixels->image);
    }

    int ItemHeight(Window& window)
    {
        if (m_itemHeight <= 0) {
            // Measured when first needed: the owner's object has taken the control over by then.
            MEASUREITEMSTRUCT measure{ODT_COMBOBOX, window.id, 0, 0, 0, ItemData(0)};
            Deliver(window.parent, WM_MEASUREITEM, window.id, reinterpret_cast<LPARAM>(&measure));
            // An owner that leaves itemHeight at zero gets the face's height less 4, so a face of
            // 24 gives rows of 20. The result is kept, and the owner is asked once;
            // CB_SETITEMHEIGHT can replace it later.
            m_itemHeight = measure.itemHeight > 0 ? static_cast<int>(measure.itemHeight) : FaceHeight() - 4;
        }
        return m_itemHeight;
    }

    bool IsOwnerDrawn() const { return m_ownerDrawn; }

    // Keeps two notions of open apart. m_dropped follows the popup at once and answers
    // CB_GETDROPPEDSTATE, while m_listOpen stays set after the popup has gone, until ListClosed,
    // so that a choice reported after the closing still counts. Opening clears the choice of the
    // time before.
    void Dropped(bool dropped)
    {
        m_dropped = dropped;
        if (dropped) {
            m_activated = false;
            m_listOpen = true;
        }
    }
    // The list has closed and the parent has heard of its end.
    void ListClosed() { m_listOpen = false; }
    bool WasActivated() const { return m_activated; }

private:
    // A change the program makes tells the parent nothing; one the user makes is CBN_SELCHANGE.
    class Programmatic {
    public:
        // A counter and not a flag, so that guards may nest: the end of an inner one doesn't
        // switch the notifications back on while an outer one still stands. The destructor counts
        // down on each way out of the scope.
        explicit Programmatic(ComboControl& control) : m_control(control) { ++m_control.m_programmatic; }
        ~Programmatic() { --m_control.m_programmatic; }
        Programmatic(const Programmatic&) = delete;
        Programmatic& operator=(const Programmatic&) = delete;

    private:
        ComboControl& m_control;
    };

    void SelectionChanged(HWND handle)
    {
        if (m_programmatic == 0)
            NotifyParent(handle, CBN_SELCHANGE);
    }

    int FaceHeight()
    {
        // Zero means not measured yet. The system font stands in while there is no combo box to
        // ask.
        if (m_faceHeight <= 0) {
            const QFontMetrics metrics(m_combo ? m_combo->font() : SystemFont()->font);
            m_faceHeight = std::max(kSmallestFace, metrics.height() + kFacePadding);
        }
        return m_faceHeight;
    }

    void FitList()
    {
        // With a list height of 760 and a face of 24 the rows count as 20 high, and (760 - 24) /
        // 20 = 36 items show. A height of 200 would give 8 and is raised to 30. The inner maximum
        // prevents a division by zero for a very low face.
        if (m_combo)
            m_combo->setMaxVisibleItems(
                std::max(kLeastVisibleItems, (m_listHeight - FaceHeight()) / std::max(1, FaceHeight() - 4)));
    }

    std::uintptr_t ItemData(int index) const
    {
        if (!m_combo || index < 0 || index >= m_combo->count())
            return 0;
        return m_combo->itemData(index).value<quintptr>();
    }

    // Start 0 and end -1 select the whole text. CB_SETEDITSEL reads both words as signed, so the
    // 0xFFFF in the high word becomes -1 again.
    TextCommand SelectAllCommand() const override { return {CB_SETEDITSEL, 0, MAKELPARAM(0, -1)}; }

    // A drop-down list goes to the next item that begins with the typed character.
    void ChooseByInitial(char16_t character)
    {
        // Codes below 0x20 are control characters such as Enter, Tab and Escape, which don't name
        // an item.
        if (!m_combo || character < 0x20)
            return;
        const QString wanted = QString(QChar(character));
        const int count = m_combo->count();
        for (int n = 1; n <= count; ++n) {
            // The search starts after the current item and wraps round, so repeated typing of one
            // letter steps through the items that begin with it; the current one comes last. With
            // nothing selected the index is -1 and the search starts at 0. There is no
            // Programmatic guard here: this is the user's doing, and the parent gets
            // CBN_SELCHANGE.
            const int index = (m_combo->currentIndex() + n) % count;
            if (m_combo->itemText(index).startsWith(wanted, Qt::CaseInsensitive)) {
                m_combo->setCurrentIndex(index);
                return;
            }
        }
    }

    LRESULT SetText(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        const QString text = lParam ? ToQString(reinterpret_cast<LPCTSTR>(lParam)) : QString();
        if (m_editing) {
            // The edit part and the window's stored text are both set: the default stores what
            // WM_GETTEXT will answer.
            m_editing->SetText(text);
            return DefaultProcedure(window, message, wParam, lParam);
        }
        // A drop-down list shows only its items: the text chooses the one that reads so.
        const int index = m_combo ? m_combo->findText(text, Qt::MatchFixedString) : -1;
        if (index < 0)
            return CB_ERR;
        const Programmatic quiet(*this);
        m_combo->setCurrentIndex(index);
        return TRUE;
    }

    int Find(int after, const QString& text, bool exact) const
    {
        const int count = m_combo ? m_combo->count() : 0;
        for (int n = 1; n <= count; ++n) {
            // Starts after the given item and comes back round to it: from 2 in a list of 5 the
            // order is 3, 4, 0, 1, 2. Passing -1 starts at 0, because count is added before the
            // remainder is taken. The given item is itself tried last, so a single match is found
            // again.
            const int index = (after + n + count) % count;
            const QString item = m_combo->itemText(index);
            if (exact ? item.compare(text, Qt::CaseInsensitive) == 0 : item.startsWith(text, Qt::CaseInsensitive))
                return index;
        }
        return CB_ERR;
    }

    int Insert(int index, LPARAM lParam)
    {
        const QString text = m_hasStrings && lParam ? ToQString(reinterpret_cast<LPCTSTR>(lParam)) : QString();
        // Without strings lParam is the item's value and not a pointer to text, so it goes into
        // the item data, where CB_GETITEMDATA and the owner's drawing find it. Items with strings
        // start with 0.
        const auto data = m_hasStrings ? 0 : static_cast<quintptr>(lParam);
        const int count = m_combo->count();
        // An index outside the list appends. SortedPlace relies on this when it answers -1.
        if (index < 0 || index > count)
            index = count;
        const Programmatic quiet(*this);
        // The toolkit chooses the first item of an empty box, and shows it in the edit; the desktop does neither.
        const QString edited = m_editing ? m_editing->Text() : QString();
        m_combo->insertItem(index, text, QVariant::fromValue<quintptr>(data));
        // Undoes the selection Qt made, under the same guard, so the parent hears neither of the
        // selection nor of its removal. The edit's text is put back only if the insertion changed
        // it.
        if (count == 0)
            m_combo->setCurrentIndex(-1);
        if (m_editing && m_editing->Text() != edited)
            m_editing->SetText(edited);
        return index;
    }

    int SortedPlace(LPARAM lParam) const
    {
        // The answer -1 stands for the end of the list, both for a box that doesn't sort and for a
        // text that belongs after the others.
        if (!m_sorted || !m_hasStrings || !lParam)
            return -1;
        const QString text = ToQString(reinterpret_cast<LPCTSTR>(lParam));
        for (int i = 0; i < m_combo->count(); ++i) {
            // Stops at the first item that sorts after the text, so an equal text goes behind
            // those already there: "b" into "a", "B", "c" gives 2. It relies on the list being in
            // order; items placed by CB_INSERTSTRING are not sorted in.
            if (QString::compare(text, m_combo->itemText(i), Qt::CaseInsensitive) < 0)
                return i;
        }
        return -1;
    }

    LRESULT ListMessage(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (!m_combo)
            return DefaultProcedure(window, message, wParam, lParam);
        const int count = m_combo->count();
        // wParam is unsigned, but callers pass -1 in it to mean no item, the whole list or the
        // face. Going through INT_PTR brings the sign back.
        const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
        const bool valid = index >= 0 && index < count;
        switch (message) {
        case CB_ADDSTRING:
            return Insert(SortedPlace(lParam), lParam);
        case CB_INSERTSTRING:
            return Insert(index, lParam);
        case CB_DELETESTRING:
            if (!valid)
                return CB_ERR;
            {
                const Programmatic quiet(*this);
                // Removing the current item makes Qt change the selection; the guard keeps that
                // from reaching the parent as CBN_SELCHANGE.
                m_combo->removeItem(index);
            }
            return m_combo->count();
        case CB_RESETCONTENT: {
            const Programmatic quiet(*this);
            m_combo->clear();
            return 0;
        }
        case CB_GETCOUNT:
            return count;
        case CB_GETCURSEL:
            return m_combo->currentIndex() >= 0 ? m_combo->currentIndex() : CB_ERR;
        case CB_SETCURSEL: {
            const Programmatic quiet(*this);
            // An index outside the list clears the selection and answers CB_ERR, so a caller that
            // passes -1 on purpose gets CB_ERR as well.
            m_combo->setCurrentIndex(valid ? index : -1);
            return valid ? index : CB_ERR;
        }
        case CB_GETLBTEXT: {
            if (!valid || !lParam)
                return CB_ERR;
            const CString text = FromQString(m_combo->itemText(index));
            auto* buffer = reinterpret_cast<char16_t*>(lParam);
            // The message carries no buffer size. The caller must have room for the length
            // CB_GETLBTEXTLEN reports and one more character for the terminating null.
            std::copy_n(text.GetString(), text.GetLength(), buffer);
            buffer[text.GetLength()] = 0;
            return text.GetLength();
        }
        case CB_GETLBTEXTLEN:
            return valid ? static_cast<LRESULT>(m_combo->itemText(index).size()) : CB_ERR;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
        case CB_SELECTSTRING: {
            const QString text = lParam ? ToQString(reinterpret_cast<LPCTSTR>(lParam)) : QString();
            const int found = Find(index, text, message == CB_FINDSTRINGEXACT);
            // CB_SELECTSTRING finds an item by its beginning, as CB_FINDSTRING does, and selects
            // it silently. When nothing matches the selection stays.
            if (message == CB_SELECTSTRING && found >= 0) {
                const Programmatic quiet(*this);
                m_combo->setCurrentIndex(found);
            }
            return found;
        }
        case CB_GETITEMDATA:
            return valid ? static_cast<LRESULT>(ItemData(index)) : CB_ERR;
        case CB_SETITEMDATA:
            if (!valid)
                return CB_ERR;
            m_combo->setItemData(index, QVariant::fromValue<quintptr>(static_cast<quintptr>(lParam)));
            return 0;
        case CB_SHOWDROPDOWN:
            // The comparison with m_dropped makes a repeated request harmless: opening an open
            // list would send CBN_DROPDOWN again.
            if (wParam && !m_dropped)
                m_combo->showPopup();
            else if (!wParam && m_dropped)
                m_combo->hidePopup();
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return m_dropped ? TRUE : FALSE;
        case CB_LIMITTEXT:
            // Zero stands for the largest limit. The minimum is taken before the cast, so a wParam
            // too large for an int doesn't turn negative.
            m_limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
            return TRUE;
        case CB_GETEDITSEL:
            return m_editing ? m_editing->SelectionAnswer(wParam, lParam) : CB_ERR;
        case CB_SETEDITSEL:
            if (!m_editing)
                return CB_ERR;
            m_editing->SetSelection(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam))));
            return TRUE;
        case CB_SETITEMHEIGHT:
            if (index == -1) {
                // For the index -1 the height is that of the face's content, to which 6 is added
                // for the frame; CB_GETITEMHEIGHT takes the 6 off again. Setting 20 makes a face
                // of 26 and reads back as 20. Other indexes set one height for all the rows, not
                // for the one named.
                m_faceHeight = std::max(1, static_cast<int>(lParam)) + 6;
                SetWindowGeometry(
                    window, QRect(QPoint(), QSize(window.clientSize.Get().width(), m_listHeight)), false, true);
            } else {
                m_itemHeight = std::max(1, static_cast<int>(lParam));
            }
            return 0;
        case CB_GETITEMHEIGHT:
            return index == -1 ? FaceHeight() - 6 : ItemHeight(window);
        case CB_SETDROPPEDWIDTH:
            m_combo->view()->setMinimumWidth(static_cast<int>(wParam));
            return static_cast<LRESULT>(wParam);
        case CB_GETDROPPEDWIDTH:
            // The list is never narrower than the box, so a smaller width that was set earlier is
            // answered with the box's own.
            return std::max(m_combo->view()->minimumWidth(), window.clientSize.Get().width());
        default:
            return DefaultProcedure(window, message, wParam, lParam);
        }
    }

    // Turns null by itself when Qt destroys the widget, which is why methods test it before use.
    QPointer<HostedComboBox> m_combo;
    bool m_sorted = false;
    bool m_ownerDrawn = false;
    bool m_hasStrings = true;
    bool m_dropped = false;
    bool m_listOpen = false; // from the list's opening until the parent heard of its closing
    bool m_activated = false;
    int m_programmatic = 0;
    int m_listHeight = 0;
    int m_faceHeight = 0;
    // Zero here and in m_faceHeight means not known yet; the value is worked out on first use and
    // kept.
    int m_itemHeight = 0;
};

// The handle must belong to a window whose state is a ComboControl, as the state is taken for one
// without a check. Callers look the control up again after notifying the parent and don't keep the
// pointer, since a handler may have destroyed the window.
ComboControl* ControlOf(HWND combo)
{
    const WindowPtr window = FindWindowPtr(combo);
    return window ? &window->ControlAs<ComboControl>() : nullptr;
}

void HostedComboBox::showPopup()
{
    // The parent is told before the list opens, so it can still fill the list in its CBN_DROPDOWN
    // handler; CB_GETDROPPEDSTATE answers FALSE during that call.
    NotifyParent(m_window, CBN_DROPDOWN);
    if (ComboControl* control = ControlOf(m_window))
        control->Dropped(true);
    QComboBox::showPopup();
}

void HostedComboBox::hidePopup()
{
    QComboBox::hidePopup();
    ComboControl* control = ControlOf(m_window);
    if (!control)
        return;
    control->Dropped(false);
    // The choice (activated) may still follow the closing: the parent hears of both in the desktop's order.
    const HWND window = m_window;
    // Queued, so it runs after Qt has finished the present event, and with it a choice that comes
    // after the closing. A choice gives CBN_SELENDOK and then CBN_CLOSEUP; without one it is
    // CBN_SELENDCANCEL and then CBN_CLOSEUP. ListClosed stands between so that later key presses
    // on the closed box aren't taken for a choice in the list. If the combo box is destroyed
    // first, Qt drops the call.
    QMetaObject::invokeMethod(
        this,
        [window] {
            ComboControl* closed = ControlOf(window);
            if (!closed)
                return;
            if (!closed->WasActivated())
                NotifyParent(window, CBN_SELENDCANCEL);
            closed->ListClosed();
            NotifyParent(window, CBN_CLOSEUP);
        },
        Qt::QueuedConnection);
}

void HostedComboBox::paintEvent(QPaintEvent* event)
{
    ComboControl* control = ControlOf(m_window);
    const WindowPtr window = FindWindowPtr(m_window);
    // An editable box shows its line edit in the face, so the owner's drawing is used there for
    // the rows of the list alone.
    if (!control || !window || !control->IsOwnerDrawn() || isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    // The frame and arrow are the toolkit's; the face shows the chosen item as its owner draws it.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // ODS_COMBOBOXEDIT tells the owner that it draws the closed face and not a row of the list,
    // for which the delegate leaves the flag out. A focused face is shown as selected.
    UINT state = ODS_COMBOBOXEDIT;
    if (hasFocus())
        state |= ODS_SELECTED | ODS_FOCUS;
    if (!isEnabled())
        state |= ODS_DISABLED;
    control->PaintItem(*window, painter, field, currentIndex(), state);
}

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    ComboControl* control = ControlOf(m_window);
    const WindowPtr window = FindWindowPtr(m_window);
    if (!control || !window)
        return;
    UINT state = 0;
    // The row under the mouse counts as selected too, so the owner's highlight follows the pointer
    // through the open list.
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
        state |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus)
        state |= ODS_FOCUS;
    control->PaintItem(*window, *painter, option.rect, index.row(), state);
}

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    ComboControl* control = ControlOf(m_window);
    const WindowPtr window = FindWindowPtr(m_window);
    if (!control || !window)
        return QStyledItemDelegate::sizeHint(option, index);
    // Rows share one height, whatever the index. The first call may send WM_MEASUREITEM to the
    // parent, and later ones use the stored answer.
    return QSize(option.rect.width(), control->ItemHeight(*window));
}

} // namespace

LRESULT ComboBoxProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return window.ControlAs<ComboControl>().Handle(window, message, wParam, lParam);
}

std::unique_ptr<ControlState> MakeComboBoxState()
{
    return std::make_unique<ComboControl>();
}

} // namespace mlt::gui::impl
