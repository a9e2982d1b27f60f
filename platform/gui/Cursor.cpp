// Cursors: the standard shapes and the program's cursor resources (a PNG with its hot spot).

#include "ResourceModule.h"
#include "UiThread.h"
#include "WinUser.h"
#include "WindowSystem.h"
#include "impl/Window.h"

#include <QCursor>
#include <QPixmap>
#include <QWidget>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// One lock guards the whole table, since any thread may call the cursor functions. cursors owns
// each QCursor by handle, and standard and resources only point to handles in it. That makes a
// handle found in either of those two maps a shared one, which DestroyCursor leaves in place.
struct CursorTable {
    std::mutex mutex;
    std::map<HCURSOR, QCursor> cursors;
    std::map<std::uintptr_t, HCURSOR> standard; // by IDC_ value; never destroyed
    // By module and id: a resource is loaded once and shared, as the system shares it; never destroyed.
    std::map<std::pair<HINSTANCE, std::uintptr_t>, HCURSOR> resources;
    std::uintptr_t lastHandle = 0x30000;
    // The handle last passed to SetCursor, kept only so that the next call can return it.
    HCURSOR current = nullptr;
};

// Never destroyed: buttons destroy their cursors when global windows go at exit.
CursorTable& CursorHandles()
{
    static CursorTable& table = *new CursorTable;
    return table;
}

// The caller holds the table's lock. Handles are made-up numbers, not pointers: the first is
// 0x30004, the next 0x30008, so none is null and a destroyed cursor's number is not given out
// again.
HCURSOR Register(CursorTable& table, QCursor cursor)
{
    table.lastHandle += 4;
    const auto handle = reinterpret_cast<HCURSOR>(table.lastHandle);
    table.cursors.emplace(handle, std::move(cursor));
    return handle;
}

// Standard names are small integers cast to pointers, so they are compared by value and never read
// as text. A name outside the list gets the arrow.
Qt::CursorShape ShapeOf(LPCTSTR name)
{
    static const std::pair<LPCTSTR, Qt::CursorShape> shapes[] = {
        {IDC_IBEAM, Qt::IBeamCursor},
        {IDC_WAIT, Qt::WaitCursor},
        {IDC_CROSS, Qt::CrossCursor},
        {IDC_SIZENWSE, Qt::SizeFDiagCursor},
        {IDC_SIZENESW, Qt::SizeBDiagCursor},
        {IDC_SIZEWE, Qt::SizeHorCursor},
        {IDC_SIZENS, Qt::SizeVerCursor},
        {IDC_SIZEALL, Qt::SizeAllCursor},
        {IDC_NO, Qt::ForbiddenCursor},
        {IDC_HAND, Qt::PointingHandCursor},
    };
    for (const auto& [standard, shape] : shapes) {
        if (standard == name)
            return shape;
    }
    return Qt::ArrowCursor;
}

} // namespace

HCURSOR LoadCursor(HINSTANCE module, LPCTSTR name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    CursorTable& table = CursorHandles();
    if (!module) {
        std::lock_guard lock(table.mutex);
        // The first request for an id creates a null entry here and fills it under the same lock,
        // so no other thread sees it null.
        HCURSOR& handle = table.standard[id];
        if (!handle)
            handle = Register(table, QCursor(ShapeOf(name)));
        return handle;
    }
    {
        // The lock is let go before CallOnUiThread, because the function run there takes the same
        // mutex, which is not recursive.
        std::lock_guard lock(table.mutex);
        if (const auto loaded = table.resources.find({module, id}); loaded != table.resources.end())
            return loaded->second;
    }
    const BinaryResource* resource = module->FindBinary(ResourceKind::Cursor, static_cast<UINT>(id));
    if (!resource)
        return nullptr;
    return mlt::gui::CallOnUiThread([&]() -> HCURSOR {
        QPixmap picture;
        // A picture that fails to decode leaves no entry, so a later call tries again.
        if (!picture.loadFromData(resource->bytes.data(), static_cast<uint>(resource->bytes.size())))
            return nullptr;
        std::lock_guard lock(table.mutex);
        // Another thread may have loaded it meanwhile: the first handle stays the one.
        const auto [loaded, added] = table.resources.try_emplace({module, id}, nullptr);
        if (added)
            loaded->second = Register(table, QCursor(picture, resource->hotSpot.x, resource->hotSpot.y));
        return loaded->second;
    });
}

BOOL DestroyCursor(HCURSOR cursor)
{
    CursorTable& table = CursorHandles();
    std::lock_guard lock(table.mutex);
    for (const auto& entry : table.standard) {
        if (entry.second == cursor)
            return TRUE; // shared cursors stay
    }
    for (const auto& entry : table.resources) {
        if (entry.second == cursor)
            return TRUE;
    }
    // Null and unknown handles erase nothing and give FALSE.
    return table.cursors.erase(cursor) ? TRUE : FALSE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    CursorTable& table = CursorHandles();
    HCURSOR old;
    {
        std::lock_guard lock(table.mutex);
        // The old handle is swapped at once on the calling thread, even when the visible change is
        // posted for later.
        old = std::exchange(table.current, cursor);
    }
    // The pointer's shape belongs to the user-interface thread: a worker's change is posted there.
    const auto apply = [&table, cursor] {
        QWidget* target = mlt::gui::impl::CursorTarget();
        if (!target)
            return;
        std::lock_guard lock(table.mutex);
        // The handle is looked up when the change is applied, not when it was requested: null, or
        // a cursor destroyed in between, hides the pointer.
        const auto found = table.cursors.find(cursor);
        if (found != table.cursors.end())
            target->setCursor(found->second);
        else
            target->setCursor(Qt::BlankCursor);
    };
    if (IsUiThread())
        apply();
    else
        mlt::gui::PostToUiThread(apply);
    return old;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    const QPoint position = QCursor::pos();
    *point = POINT{position.x(), position.y()};
    return TRUE;
}
