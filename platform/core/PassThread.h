#pragma once
// Threads for the shares of a pass over a picture or a graph, which starts a few of them each time it runs. They
// get a stack of their own size: with the system's default of 8 MB, the threads of one pass need more stacks than
// the C library keeps for reuse, so that every start maps a stack and every end unmaps one. The shares' work runs
// loops over the heap's memory and needs little stack.

#include <functional>
#include <pthread.h>

class CPassThread {
public:
    // Starts the work on a new thread. Throws std::system_error when the system gives no thread and
    // std::bad_alloc without memory; the work has not begun then.
    explicit CPassThread(std::function<void()> work);
    CPassThread(CPassThread&& other) noexcept;
    CPassThread& operator=(CPassThread&&) = delete;
    CPassThread(const CPassThread&) = delete;
    CPassThread& operator=(const CPassThread&) = delete;
    // Waits for the work to end.
    ~CPassThread();

private:
    pthread_t m_thread{};
    bool m_joinable = true;
};

// The cores this process may run on: fewer than the machine has where it is confined to some.
unsigned UsableCores();
