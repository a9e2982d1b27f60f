#include "impl/MessageQueue.h"

#include "Sync.h"
#include "WinUser.h"
#include "WindowMessages.h"
#include "WindowSystem.h"
#include "impl/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace mlt::gui::impl {
namespace {

const QEvent::Type kTaskEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class TaskEvent : public QEvent {
public:
    explicit TaskEvent(std::function<void()> task) : QEvent(kTaskEvent), m_task(std::move(task)) {}
    void Run() { m_task(); }

private:
    std::function<void()> m_task;
};

class Dispatcher : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() != kTaskEvent)
            return QObject::event(event);
        static_cast<TaskEvent*>(event)->Run();
        return true;
    }
};

struct WaitingCall {
    std::function<void()> call;
    bool done = false;
    bool ran = false;
};

struct Queue {
    std::mutex mutex;
    std::condition_variable finished;
    std::deque<std::shared_ptr<WaitingCall>> calls;
    std::unique_ptr<Dispatcher> dispatcher;
    bool running = false;
};

// Never destroyed: workers may still post while the program's statics go away.
Queue& TheQueue()
{
    static Queue& queue = *new Queue;
    return queue;
}

// Delivers messages to windows from any thread: posts through the queue, sends directly on the user-interface
// thread and as a waiting call from other threads.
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
    }
    SetWindowMessenger(&g_messenger);
    SetSentMessagePump(RunWaitingCalls);
}

void StopMessaging()
{
    SetSentMessagePump(nullptr);
    SetWindowMessenger(nullptr);
    Queue& queue = TheQueue();
    std::deque<std::shared_ptr<WaitingCall>> abandoned;
    {
        std::lock_guard lock(queue.mutex);
        queue.running = false;
        abandoned.swap(queue.calls);
        for (const auto& call : abandoned)
            call->done = true;
    }
    queue.finished.notify_all();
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
    // postEvent is safe from any thread; the dispatcher lives on the user-interface thread.
    QCoreApplication::postEvent(queue.dispatcher.get(), new TaskEvent(std::move(task)));
    return true;
}

void RunWaitingCalls()
{
    Queue& queue = TheQueue();
    while (true) {
        std::shared_ptr<WaitingCall> call;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.calls.empty())
                return;
            call = std::move(queue.calls.front());
            queue.calls.pop_front();
        }
        call->call();
        {
            std::lock_guard lock(queue.mutex);
            call->done = true;
            call->ran = true;
        }
        queue.finished.notify_all();
    }
}

} // namespace mlt::gui::impl

namespace mlt::gui {

bool RunOnUiThread(const std::function<void()>& call)
{
    using namespace impl;
    if (IsUiThread()) {
        call();
        return true;
    }
    Queue& queue = TheQueue();
    const auto waiting = std::make_shared<WaitingCall>();
    waiting->call = call;
    std::unique_lock lock(queue.mutex);
    if (!queue.running)
        return false;
    queue.calls.push_back(waiting);
    QCoreApplication::postEvent(queue.dispatcher.get(), new TaskEvent(RunWaitingCalls));
    queue.finished.wait(lock, [&] { return waiting->done; });
    return waiting->ran;
}

} // namespace mlt::gui
