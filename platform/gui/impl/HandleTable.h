#pragma once
// Handles that find what they stand for, on every thread: drawing objects, image lists. A handle that was let go
// finds nothing, so calls with a stale handle fail.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace mlt::gui::impl {

template <typename Handle, typename Data>
class HandleTable {
public:
    explicit HandleTable(std::uintptr_t firstHandle) : m_lastHandle(firstHandle) {}

    Handle Register(const std::shared_ptr<Data>& data)
    {
        std::lock_guard lock(m_mutex);
        m_lastHandle += 4;
        const auto handle = reinterpret_cast<Handle>(m_lastHandle);
        m_items.emplace(handle, data);
        m_handles.emplace(data.get(), handle);
        return handle;
    }

    std::shared_ptr<Data> Find(Handle handle) const
    {
        if (!handle)
            return nullptr;
        std::lock_guard lock(m_mutex);
        const auto found = m_items.find(handle);
        return found != m_items.end() ? found->second : nullptr;
    }

    // The handle of data that has one; null otherwise.
    Handle HandleOf(const Data* data) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_handles.find(data);
        return found != m_handles.end() ? found->second : nullptr;
    }

    void Release(Handle handle)
    {
        std::shared_ptr<Data> released; // freed once the lock is let go
        std::lock_guard lock(m_mutex);
        const auto found = m_items.find(handle);
        if (found == m_items.end())
            return;
        released = std::move(found->second);
        m_handles.erase(released.get());
        m_items.erase(found);
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<Handle, std::shared_ptr<Data>> m_items;
    std::unordered_map<const Data*, Handle> m_handles;
    std::uintptr_t m_lastHandle;
};

} // namespace mlt::gui::impl
