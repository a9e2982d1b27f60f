#pragma once
// Handles of the platform's C-style objects (open keys, menus, memory blocks): numbers that map to objects, so a
// stale or made-up handle is refused instead of touching freed memory. Only the platform's sources use it.

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace mlt::core {

template <typename Handle, typename Object>
class CHandleTable {
public:
    Handle Add(Object object)
    {
        std::lock_guard lock(m_mutex);
        // Steps of 4 keep handles apart from small integers and from the predefined registry roots.
        m_next += 4;
        m_objects.emplace(m_next, std::move(object));
        return reinterpret_cast<Handle>(m_next);
    }

    bool Remove(Handle handle)
    {
        std::lock_guard lock(m_mutex);
        return m_objects.erase(reinterpret_cast<std::uintptr_t>(handle)) > 0;
    }

    // Calls use(object) under the table's lock; false when the handle is unknown.
    template <typename Use>
    bool With(Handle handle, Use&& use)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (found == m_objects.end())
            return false;
        use(found->second);
        return true;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, Object> m_objects;
    std::uintptr_t m_next = 0x10000;
};

} // namespace mlt::core
