#pragma once
// Touches the pages of a fresh buffer for the first time on a thread of the lowest priority, which runs only where
// a core would otherwise be idle. The system clears a page when it is first touched, and on some machines that
// costs more than the work later done on it: a buffer that is written only at the end of a long computation can
// have its pages touched while the computation leaves a core free. A touch writes a zero to the first byte of a
// page: the buffer's contents are to be written whole afterwards. Until Finish returns, nothing else may use the
// buffer; what has not been touched by then is touched by whoever writes it first.

#include "PassThread.h"

#include <atomic>
#include <cstddef>
#include <optional>

class CIdlePageToucher {
public:
    // Starts touching the bytes. Where the system gives no thread, nothing is touched; like any allocation, it
    // throws std::bad_alloc when memory runs out.
    CIdlePageToucher(void* buffer, std::size_t bytes);
    CIdlePageToucher(const CIdlePageToucher&) = delete;
    CIdlePageToucher& operator=(const CIdlePageToucher&) = delete;
    ~CIdlePageToucher();

    // Stops the touching where it got and waits for the thread.
    void Finish();

private:
    std::atomic<bool> m_stop{false};
    std::optional<CPassThread> m_thread;
};
