#include "impl/MessageQueue.h"

#include "Log.h"
#include "Sync.h"
#include "WinUser.h"
#include "WindowMessages.h"
#include "WindowSystem.h"
#include "impl/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace mlt::gui::impl {
namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

void RunNextTask();

// Each of its events runs the oldest posted task. The tasks travel in the queue below, under its lock; the
// toolkit's event only wakes the loop and carries nothing.
class Dispatcher : public QObject {
protected:
    void customEvent(QEvent*) override { RunNextTask(); }
};

enum class CallKind { Plain, Modal };

struct WaitingCall {
    std::function<void()> call;
    CallKind kind = CallKind::Plain;
    bool done = false;
    bool ran = false;
};

struct Queue {
    std::mutex mutex;
    std::condition_variable finished;
    std::deque<std::function<void()>> tasks; // posted, in order; each has its wake event
    std::deque<std::shared_ptr<WaitingCall>> calls;
    std::unique_ptr<Dispatcher> dispatcher;
    bool running = false;
    bool modalRefused = false;
};

// Never destroyed: workers may still post while the program's statics go away.
Queue& TheQueue()
{
    static Queue& queue = *new Queue;
    return queue;
}

// Ends the calls that can no longer run; the queue's lock is held.
void FailCalls(Queue& queue, CallKind kind)
{
    const auto failing = [kind](const std::shared_ptr<WaitingCall>& call) { return call->kind == kind; };
    for (const auto& call : queue.calls) {
        if (failing(call))
            call->done = true;
    }
    std::erase_if(queue.calls, failing);
    queue.finished.notify_all();
}

// Queues the task and wakes the loop for it; the queue's lock is held.
void Enqueue(Queue& queue, std::function<void()> task)
{
    queue.tasks.push_back(std::move(task));
    // postEvent is safe from any thread; the dispatcher lives on the user-interface thread.
    QCoreApplication::postEvent(queue.dispatcher.get(), new QEvent(kWakeEvent));
}

void RunNextTask()
{
    Queue& queue = TheQueue();
    std::function<void()> task;
    {
        std::lock_guard lock(queue.mutex);
        if (queue.tasks.empty())
            return;
        task = std::move(queue.tasks.front());
        queue.tasks.pop_front();
    }
    task();
}

bool MayStartNow(const WaitingCall& call)
{
    return call.kind == CallKind::Plain || !IsInBoundedWait();
}

void Run(const std::shared_ptr<WaitingCall>& call)
{
    call->call();
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    call->done = true;
    call->ran = true;
    queue.finished.notify_all();
}

// The loop's turn of one call, in order with what its thread posted before it (a wait may have run it
// already). Reached inside a bounded wait that runs the toolkit's events, a modal call is held back and looked
// at again shortly, so that it starts once the wait is over.
void RunFromLoop(const std::shared_ptr<WaitingCall>& call)
{
    Queue& queue = TheQueue();
    bool heldBack = false;
    {
        std::lock_guard lock(queue.mutex);
        const auto waiting = std::find(queue.calls.begin(), queue.calls.end(), call);
        if (waiting == queue.calls.end())
            return;
        heldBack = !MayStartNow(*call);
        if (!heldBack)
            queue.calls.erase(waiting);
    }
    if (heldBack)
        QTimer::singleShot(10, queue.dispatcher.get(), [call] { RunFromLoop(call); });
    else
        Run(call);
}

// Queues a call for the user-interface thread and waits until it ran or can no longer run.
bool CarryToUiThread(const std::function<void()>& call, CallKind kind)
{
    if (IsUiThread()) {
        call();
        return true;
    }
    Queue& queue = TheQueue();
    const auto waiting = std::make_shared<WaitingCall>();
    waiting->call = call;
    waiting->kind = kind;
    std::unique_lock lock(queue.mutex);
    if (!queue.running || (kind == CallKind::Modal && queue.modalRefused))
        return false;
    queue.calls.push_back(waiting);
    Enqueue(queue, [waiting] { RunFromLoop(waiting); });
    queue.finished.wait(lock, [&] { return waiting->done; });
    return waiting->ran;
}

// Delivers messages to windows from any thread: posts through the queue, sends directly on the user-interface
// thread and as a carried call from other threads.
class Messenger : public IWindowMessenger {
public:
    BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (!WindowExists(window))
            return FALSE;
        // The pointer's position is only asked on the user-interface thread, which owns the toolkit.
        POINT cursor{};
        if (IsUiThread())
            GetCursorPos(&cursor);
        const MSG msg{window, message, wParam, lParam, GetTickCount(), cursor};
        return PostTask([msg] { DispatchQueued(msg); });
    }

    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (!WindowExists(window))
            return 0;
        return CallOnUiThread([&] { return Deliver(window, message, wParam, lParam); });
    }

    BOOL Exists(HWND window) override { return WindowExists(window); }
};

Messenger g_messenger;

} // namespace

void StartMessaging()
{
    Queue& queue = TheQueue();
    {
        std::lock_guard lock(queue.mutex);
        queue.dispatcher = std::make_unique<Dispatcher>();
        queue.running = true;
        queue.modalRefused = false;
    }
    SetWindowMessenger(&g_messenger);
    SetUiThreadPump(RunWaitingCalls);
}

void EndModalCalls()
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    queue.modalRefused = true;
    FailCalls(queue, CallKind::Modal);
}

void StopMessaging()
{
    SetUiThreadPump(nullptr);
    SetWindowMessenger(nullptr);
    Queue& queue = TheQueue();
    {
        std::lock_guard lock(queue.mutex);
        queue.running = false;
        queue.tasks.clear();
        FailCalls(queue, CallKind::Plain);
        FailCalls(queue, CallKind::Modal);
    }
    queue.dispatcher.reset();
}

bool IsMessagingRunning()
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    return queue.running;
}

bool PostTask(std::function<void()> task)
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    if (!queue.running)
        return false;
    Enqueue(queue, std::move(task));
    return true;
}

void RunWaitingCalls()
{
    Queue& queue = TheQueue();
    while (true) {
        std::shared_ptr<WaitingCall> call;
        {
            std::lock_guard lock(queue.mutex);
            const auto next = std::find_if(queue.calls.begin(), queue.calls.end(),
                [](const std::shared_ptr<WaitingCall>& waiting) { return MayStartNow(*waiting); });
            if (next == queue.calls.end())
                return;
            call = std::move(*next);
            queue.calls.erase(next);
        }
        Run(call);
    }
}

} // namespace mlt::gui::impl

namespace mlt::gui {

bool RunOnUiThread(const std::function<void()>& call)
{
    return impl::CarryToUiThread(call, impl::CallKind::Plain);
}

bool RunModalOnUiThread(const std::function<void()>& call, const char* what)
{
    if (const int held = IsUiThread() ? 0 : HeldCriticalSections()) {
        // Refused rather than risked: the loop would run on the user-interface thread while this thread keeps
        // the lock, and a paint inside the loop that waits for it would stop everything for good.
        LogError("refused %s asked for by thread %u while it holds %d critical section(s); a worker must let go of "
                 "its locks before it asks for a modal loop",
            what, static_cast<unsigned>(GetCurrentThreadId()), held);
        return false;
    }
    return impl::CarryToUiThread(call, impl::CallKind::Modal);
}

bool PostToUiThread(std::function<void()> task)
{
    return impl::PostTask(std::move(task));
}

} // namespace mlt::gui
