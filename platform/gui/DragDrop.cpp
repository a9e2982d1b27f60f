/*
 * Translates the drop-files calls and their effect flags to the toolkit's drag and drop, in both
 * directions. For a drop, the DragQuery calls parse the block behind the handle anew at every call
 * and keep nothing between calls, so the handle must stay allocated until DragFinish frees it. For
 * a drag, the paths become mime data on a toolkit drag, which runs through a replaceable drag
 * loop, and the action it returns is turned back into an effect. A drag asked for on another
 * thread is first moved to the user-interface thread.
 */
#include "DragDrop.h"

#include "FileList.h"
#include "GlobalMemory.h"
#include "UiThread.h"
#include "WindowSystem.h"
#include "impl/DragLoop.h"
#include "impl/FileTransfer.h"
#include "impl/WindowCalls.h"
#include "impl/WindowWidget.h"

#include <QDrag>
#include <QMimeData>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

std::optional<mlt::gui::DropFilesContent> ContentOf(HDROP drop)
{
    const std::vector<std::byte> bytes = mlt::gui::impl::BytesOf(drop);
    return mlt::gui::ParseDropFilesBlock(bytes);
}

Qt::DropActions ActionsOf(DWORD effects)
{
    Qt::DropActions actions;
    if (effects & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (effects & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (effects & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    return actions;
}

DWORD EffectOf(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return DROPEFFECT_COPY;
    case Qt::MoveAction:
        return DROPEFFECT_MOVE;
    case Qt::LinkAction:
        return DROPEFFECT_LINK;
    default:
        return DROPEFFECT_NONE;
    }
}

// The action proposed to the target while the user holds no key: a copy where the drag allows one.
Qt::DropAction ProposedAction(Qt::DropActions allowed)
{
    // The order of the list is the preference: a drag that allows move and link proposes a move.
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
        if (allowed & action)
            return action;
    }
    return Qt::IgnoreAction;
}

Qt::DropAction RunToolkitDrag(QDrag& drag, Qt::DropActions allowed, Qt::DropAction proposed)
{
    return drag.exec(allowed, proposed);
}

// A function-local static, so the loop is set up on first use, whether a drag or ReplaceDragLoop
// comes first.
mlt::gui::impl::DragLoop& CurrentDragLoop()
{
    static mlt::gui::impl::DragLoop loop = RunToolkitDrag;
    return loop;
}

} // namespace

// Returns the loop that was in place, so the caller can put it back afterwards.
mlt::gui::impl::DragLoop mlt::gui::impl::ReplaceDragLoop(DragLoop loop)
{
    return std::exchange(CurrentDragLoop(), std::move(loop));
}

void DragAcceptFiles(HWND window, BOOL accept)
{
    // The style bit and the widget's own flag change together; a window without a widget yet gets
    // just the style bit.
    mlt::gui::impl::Change(window, [on = accept != FALSE](mlt::gui::impl::Window& live) {
        live.exStyle.Update(
            [on](DWORD& style) { style = on ? (style | WS_EX_ACCEPTFILES) : (style & ~WS_EX_ACCEPTFILES); });
        if (live.widget)
            live.widget->setAcceptDrops(on);
    });
}

UINT DragQueryFile(HDROP drop, UINT index, LPTSTR buffer, UINT size)
{
    const std::optional<mlt::gui::DropFilesContent> content = ContentOf(drop);
    if (!content)
        return 0;
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(content->paths.size());
    if (index >= content->paths.size())
        return 0;
    const CString& path = content->paths[index];
    const auto length = static_cast<UINT>(path.GetLength());
    if (!buffer)
        return length;
    if (size == 0)
        return 0;
    // One place is kept for the terminator: a path of 9 characters and a size of 5 copy 4 and put
    // the zero at index 4.
    const UINT copied = std::min(length, size - 1);
    std::copy_n(path.GetString(), copied, buffer);
    buffer[copied] = 0;
    return copied;
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point)
{
    const std::optional<mlt::gui::DropFilesContent> content = ContentOf(drop);
    if (!content || !point)
        return FALSE;
    *point = content->point;
    // The point is filled in even when the answer is FALSE for a drop outside the client area.
    return content->nonClient ? FALSE : TRUE;
}

void DragFinish(HDROP drop)
{
    GlobalFree(drop);
}

DWORD DoDragDropFiles(HWND source, const std::vector<CString>& paths, DWORD allowedEffects)
{
    // The lambda captures by reference and calls this function again; the second call finds itself
    // on the user-interface thread and goes on below.
    if (!IsUiThread()) {
        DWORD effect = DROPEFFECT_NONE;
        mlt::gui::RunModalOnUiThread([&] { effect = DoDragDropFiles(source, paths, allowedEffects); }, "a drag");
        return effect;
    }
    const mlt::gui::impl::WindowPtr window = mlt::gui::impl::FindWindowPtr(source);
    const Qt::DropActions actions = ActionsOf(allowedEffects);
    // A target would take the files of a drag that lets it do nothing with them.
    if (!window || !window->widget || paths.empty() || !actions)
        return DROPEFFECT_NONE;
    // The drag loop disposes of the drag and its data.
    auto* drag = new QDrag(window->widget);
    // The drag takes ownership of the mime data, hence the release.
    drag->setMimeData(mlt::gui::impl::FileTransferData(mlt::gui::FileList{paths, false}).release());
    return EffectOf(CurrentDragLoop()(*drag, actions, ProposedAction(actions)));
}
