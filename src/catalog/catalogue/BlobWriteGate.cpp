/*
 * Counts the transactions under way and records which thread, if any, holds the gate; one mutex
 * guards both. A passage waits for another thread's hold to end, while a hold first claims the
 * gate and then waits for the count to reach 0. A thread must not start a hold while its own
 * counted passage lives, as it would wait for itself until the time runs out.
 */
#include "BlobWriteGate.h"

#include "SQLite3Connection.h"
#include "Sync.h"

#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <thread>

namespace {

struct GateState {
    std::mutex lock;
    int passages = 0;
    std::optional<std::thread::id> holder;
};

GateState& Gate()
{
    static GateState state;
    return state;
}

[[noreturn]] void ThrowBusy()
{
    throw CSQLite3Exception(SQLITE_BUSY, "database is busy");
}

} // namespace

CBlobWriteGate::CPassage::CPassage()
{
    GateState& gate = Gate();
    const auto self = std::this_thread::get_id();
    const bool entered = WaitUntil(
        [&] {
            std::lock_guard lock(gate.lock);
            if (gate.holder && *gate.holder != self)
                return false;
            // A passage inside its own thread's hold stays uncounted, and the destructor then
            // leaves the count alone.
            m_counted = !gate.holder;
            if (m_counted)
                ++gate.passages;
            return true;
        },
        BusyWaitMilliseconds());
    if (!entered)
        ThrowBusy();
}

CBlobWriteGate::CPassage::~CPassage()
{
    if (!m_counted)
        return;
    GateState& gate = Gate();
    std::lock_guard lock(gate.lock);
    --gate.passages;
}

CBlobWriteGate::CHold::CHold()
{
    GateState& gate = Gate();
    {
        // The lock ends with this block, because passages need it to leave while the hold waits.
        std::lock_guard lock(gate.lock);
        if (gate.holder == std::this_thread::get_id())
            return;
        // A second holder fails at once instead of waiting.
        if (gate.holder)
            ThrowBusy();
        // Claimed before the wait, so that other threads can add no passage and the count can only
        // fall.
        gate.holder = std::this_thread::get_id();
        m_owner = true;
    }
    // No transaction begins now; those under way end within their own bounded waits.
    if (!WaitUntil(
            [&] {
                std::lock_guard lock(gate.lock);
                return gate.passages == 0;
            },
            BusyWaitMilliseconds())) {
        // The destructor does not run when a constructor throws, so the claim is withdrawn here;
        // otherwise the gate would stay shut.
        std::lock_guard lock(gate.lock);
        gate.holder.reset();
        ThrowBusy();
    }
}

CBlobWriteGate::CHold::~CHold()
{
    if (!m_owner)
        return;
    GateState& gate = Gate();
    std::lock_guard lock(gate.lock);
    gate.holder.reset();
}
