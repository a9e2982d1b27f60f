/*
 * Builds a popup menu from a fixed table of editing commands, greys the ones that the text, its
 * read-only or hidden state or the clipboard rules out, and returns the message of the chosen row.
 * The states are worked out once, before the menu opens. The message is only returned; sending it
 * to the control is left to the caller.
 */
#include "impl/EditMenu.h"

#include "Edit.h"
#include "Menu.h"
#include "WinUser.h"
#include "impl/MenuPopup.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <array>

namespace mlt::gui::impl {
namespace {

struct EditMenuItem {
    const char16_t* text; // null: a separator
    TextCommand command;
    bool enabled = false;
};

bool ClipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

std::optional<TextCommand> TrackEditMenu(HWND window, const TextEditing& editing, QPoint at, TextCommand selectAll)
{
    const bool writable = !editing.IsReadOnly();
    const bool selected = editing.SelectedLength() > 0;
    // Hidden text (a password) must not reach the clipboard, so it rules out cut and copy; paste
    // and delete stay possible.
    const bool readable = !editing.HidesText();
    const std::array<EditMenuItem, 8> items{{
        {u"撤消(&U)", {EM_UNDO}, writable && editing.CanUndo()},
        {nullptr, {}},
        {u"剪切(&T)", {WM_CUT}, writable && readable && selected},
        {u"复制(&C)", {WM_COPY}, readable && selected},
        {u"粘贴(&P)", {WM_PASTE}, writable && ClipboardHasText()},
        {u"删除(&D)", {WM_CLEAR}, writable && selected},
        {nullptr, {}},
        {u"全选(&A)", selectAll, editing.Length() > 0 && editing.SelectedLength() < editing.Length()},
    }};
    CMenu menu;
    menu.CreatePopupMenu();
    // Ids are the row index plus one, because 0 is the answer for no choice. Separators use up an
    // index too: WM_CUT sits at index 2, gets id 3 and is read back below as items[2].
    for (size_t index = 0; index < items.size(); ++index) {
        const EditMenuItem& item = items[index];
        if (!item.text)
            menu.AppendMenu(MF_SEPARATOR);
        else
            menu.AppendMenu(MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), index + 1, item.text);
    }
    const BOOL chosen = TrackMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, POINT{at.x(), at.y()}, window);
    if (chosen <= 0 || static_cast<size_t>(chosen) > items.size())
        return std::nullopt;
    return items[static_cast<size_t>(chosen) - 1].command;
}

} // namespace mlt::gui::impl
