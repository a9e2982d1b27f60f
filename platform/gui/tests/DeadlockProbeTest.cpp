// What ordinary worker code does to windows, tried against the one user-interface thread: none of it may
// freeze or deadlock that thread, and the waits of workers end when the window system does.

#include "DeadlockProbe.h"
#include "Clipboard.h"
#include "Dialog.h"
#include "DragDrop.h"
#include "Menu.h"
#include "Sync.h"
#include "WindowSystem.h"
#include "Wnd.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using mlt::test::CAskingWorker;
using mlt::test::DeadlockProbe;
using mlt::test::PumpUntil;
using mlt::test::ShownDialog;
using Clock = std::chrono::steady_clock;

constexpr UINT kProbeMessage = WM_USER + 7;
// Answered under the lock the paint takes.
constexpr UINT kLockedProbeMessage = WM_USER + 8;
constexpr UINT kDialogTemplate = 609;
constexpr int kChildId = 1001;
constexpr DWORD kBoundedWait = 300;

// A window whose paint takes a lock that workers also hold while they draw and ask for rectangles, as the
// thumbnail loader and the paint of its panel do; it answers a message with its wParam plus one.
class CProbeWnd : public CWnd {
public:
    explicit CProbeWnd(CCriticalSection& paintLock) : m_paintLock(paintLock) {}

    BOOL CreateWithChild()
    {
        return CreateEx(0, nullptr, u"probe", WS_POPUP | WS_VISIBLE, CRect(40, 40, 240, 190), nullptr, 0)
            && child.Create(nullptr, u"child", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), this, kChildId);
    }

    CWnd child;
    CEvent paintWaitsForLock{true, false};
    std::atomic<int> paints{0};
    std::atomic<int> answered{0};
    std::atomic<bool> destroyedWhilePainting{false};

protected:
    void OnPaint()
    {
        CPaintDC dc(this);
        m_painting = true;
        paintWaitsForLock.SetEvent();
        {
            std::lock_guard hold(m_paintLock);
            ++paints;
        }
        m_painting = false;
    }

    void OnDestroy() { destroyedWhilePainting = m_painting; }

    LRESULT OnProbe(WPARAM wParam, LPARAM)
    {
        ++answered;
        return static_cast<LRESULT>(wParam) + 1;
    }

    LRESULT OnLockedProbe(WPARAM wParam, LPARAM lParam)
    {
        std::lock_guard hold(m_paintLock);
        return OnProbe(wParam, lParam);
    }

    DECLARE_MESSAGE_MAP()

private:
    CCriticalSection& m_paintLock;
    bool m_painting = false;
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_MESSAGE(kProbeMessage, &CProbeWnd::OnProbe)
ON_MESSAGE(kLockedProbeMessage, &CProbeWnd::OnLockedProbe)
END_MESSAGE_MAP()

class WindowsFromWorkers : public DeadlockProbe {
protected:
    CCriticalSection m_paintLock;
};

TEST_F(WindowsFromWorkers, AWorkerHoldingThePaintLockInvalidatesAndQueriesTheWindow)
{
    CProbeWnd window(m_paintLock);
    ASSERT_TRUE(window.CreateWithChild());
    CEvent locked(true, false);
    struct {
        CRect client;
        BOOL visible = FALSE;
        CWnd* parent = nullptr;
        CWnd* item = nullptr;
    } answers;
    std::thread worker([&] {
        std::lock_guard hold(m_paintLock);
        locked.SetEvent();
        window.paintWaitsForLock.Wait(INFINITE);
        window.Invalidate();
        window.GetClientRect(&answers.client);
        answers.visible = window.IsWindowVisible();
        answers.parent = window.child.GetParent();
        answers.item = window.GetDlgItem(kChildId);
    });
    ASSERT_EQ(WAIT_OBJECT_0, locked.Wait(INFINITE));
    window.UpdateWindow(); // the paint waits for the worker's lock
    worker.join();
    EXPECT_EQ(1, window.paints.load());
    EXPECT_EQ(CRect(0, 0, 200, 150), answers.client);
    EXPECT_TRUE(answers.visible);
    EXPECT_EQ(&window, answers.parent);
    EXPECT_EQ(&window.child, answers.item);
    EXPECT_TRUE(PumpUntil([&] { return window.paints.load() == 2; })) << "the worker's invalidation is painted";
}

// The waits a user-interface thread makes for its workers; each must answer a worker's send meanwhile, or the
// worker blocked in it never gets to what the wait waits for.
struct UiWait {
    const char* name;
    // Starts a worker that calls send (and so needs the user-interface thread) before it lets the wait end.
    std::function<void(CCriticalSection& lock, const std::function<void()>& send)> waitForWorkerThatSends;
};

const UiWait kUiWaits[] = {
    {"an event",
        [](CCriticalSection&, const std::function<void()>& send) {
            CEvent done;
            std::thread worker([&] {
                send();
                done.SetEvent();
            });
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, INFINITE));
            worker.join();
        }},
    {"a thread's end",
        [](CCriticalSection&, const std::function<void()>& send) {
            CWorkerThread worker;
            worker.Start([&] {
                send();
                return DWORD{0};
            });
            EXPECT_TRUE(worker.Wait(INFINITE));
        }},
    {"a thread object going away",
        [](CCriticalSection&, const std::function<void()>& send) {
            CWorkerThread worker;
            worker.Start([&] {
                send();
                return DWORD{0};
            });
        }},
    {"a critical section",
        [](CCriticalSection& lock, const std::function<void()>& send) {
            CEvent holding(true, false);
            std::thread worker([&] {
                std::lock_guard hold(lock);
                holding.SetEvent();
                Sleep(50);
                send();
            });
            holding.Wait(INFINITE);
            lock.Lock();
            lock.Unlock();
            worker.join();
        }},
    {"a condition polled until it holds",
        [](CCriticalSection&, const std::function<void()>& send) {
            std::atomic<bool> done{false};
            std::thread worker([&] {
                send();
                done = true;
            });
            EXPECT_TRUE(WaitUntil([&] { return done.load(); }, INFINITE));
            worker.join();
        }},
};

TEST_F(WindowsFromWorkers, EveryWaitOfTheUserInterfaceThreadAnswersAWorkersSend)
{
    for (const UiWait& wait : kUiWaits) {
        CProbeWnd window(m_paintLock);
        ASSERT_TRUE(window.CreateWithChild());
        const HWND handle = window;
        std::atomic<LRESULT> result{0};
        wait.waitForWorkerThatSends(m_paintLock, [&] { result = ::SendMessage(handle, kProbeMessage, 41, 0); });
        EXPECT_EQ(42, result.load()) << wait.name;
        EXPECT_EQ(1, window.answered.load()) << wait.name;
    }
}

TEST_F(WindowsFromWorkers, ASleepOfTheUserInterfaceThreadAnswersAWorkersSend)
{
    CProbeWnd window(m_paintLock);
    ASSERT_TRUE(window.CreateWithChild());
    const HWND handle = window;
    std::thread worker([&] { ::SendMessage(handle, kProbeMessage, 1, 0); });
    Sleep(kBoundedWait);
    EXPECT_EQ(1, window.answered.load()) << "answered while this thread slept";
    worker.join();
}

// A dialog that a worker runs modally; the test ends it as the user would.
class CWorkerDialog : public CDialog {
public:
    CWorkerDialog() : CDialog(kDialogTemplate) {}
};

// The bounded waits of a user-interface thread: each must end without running the modal dialog a worker asks
// for meanwhile, which must come up only once the thread is back in its loop. The dialog is answered as soon as
// it shows, so that a wait that ran its loop ends with the dialog answered instead of hanging the probe.
struct BoundedWait {
    const char* name;
    std::function<void()> wait;
};

TEST_F(WindowsFromWorkers, AWorkersModalDialogWaitsUntilABoundedWaitHasEnded)
{
    CEvent never(true, false);
    CWorkerThread neverEnds;
    neverEnds.Start([&] {
        never.Wait(INFINITE);
        return DWORD{0};
    });
    const BoundedWait waits[] = {
        {"Sleep", [] { Sleep(kBoundedWait); }},
        {"an event", [&] { EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(never, kBoundedWait)); }},
        {"a thread's end", [&] { EXPECT_FALSE(neverEnds.Wait(kBoundedWait)); }},
        {"a polled condition", [] { EXPECT_FALSE(WaitUntil([] { return false; }, kBoundedWait)); }},
        {"putting a new window on the screen, which runs the toolkit's events",
            [this] {
                CProbeWnd shown(m_paintLock);
                ASSERT_TRUE(shown.CreateWithChild());
                EXPECT_TRUE(PresentWindowNow(shown));
            }},
    };
    for (const BoundedWait& bounded : waits) {
        CWorkerDialog dialog;
        const mlt::test::CDialogAnswer ok = mlt::test::ClickOnce(IDOK);
        CAskingWorker worker([&] { return dialog.DoModal(); });
        bounded.wait();
        EXPECT_EQ(0, ok.AnsweredCount()) << bounded.name << ": no modal loop inside the wait";
        EXPECT_EQ(nullptr, ShownDialog()) << bounded.name;
        EXPECT_TRUE(PumpUntil([&] { return worker.HasAnswer(); })) << bounded.name;
        EXPECT_EQ(IDOK, worker.Answer()) << bounded.name << ": the dialog came up from the loop";
    }
    never.SetEvent();
}

// What a worker may ask for that opens a modal loop on the user-interface thread, as the refusal names it, and
// the answer it gets when the loop does not come up.
struct ModalRequest {
    const char* name;
    INT_PTR failure;
    std::function<INT_PTR(HWND owner)> ask;
};

// The modal requests of the layer, each for a window of the test's.
class CModalRequests {
public:
    CModalRequests()
    {
        m_menu.CreatePopupMenu();
        m_menu.AppendMenu(MF_STRING, 5, u"第一");
    }

    std::vector<ModalRequest> All()
    {
        const HMENU popup = m_menu;
        return {
            {"a dialog", -1, [this](HWND) { return m_dialog.DoModal(); }},
            {"a pop-up menu", 0,
                [popup](HWND owner) {
                    return static_cast<INT_PTR>(::TrackPopupMenu(popup, TPM_RETURNCMD, 60, 60, 0, owner, nullptr));
                }},
            {"a drag", DROPEFFECT_NONE,
                [](HWND source) {
                    return static_cast<INT_PTR>(DoDragDropFiles(source, {u"/tmp/probe.jpg"}, DROPEFFECT_COPY));
                }},
            {"a modal call", FALSE,
                [](HWND) { return static_cast<INT_PTR>(mlt::gui::RunModalOnUiThread([] {}, "a modal call")); }},
        };
    }

private:
    CWorkerDialog m_dialog;
    CMenu m_menu;
};

// The other order: the worker holds the lock and asks for the modal loop, inside which the paint waits for it.
TEST_F(WindowsFromWorkers, AWorkerHoldingALockThePaintTakesIsRefusedAModalLoop)
{
    CModalRequests requests;
    for (const ModalRequest& request : requests.All()) {
        CProbeWnd window(m_paintLock);
        ASSERT_TRUE(window.CreateWithChild());
        const HWND handle = window;
        window.Invalidate();
        ::testing::internal::CaptureStderr();
        CAskingWorker worker([&] {
            std::lock_guard hold(m_paintLock);
            return request.ask(handle);
        });
        EXPECT_TRUE(PumpUntil([&] { return worker.HasAnswer() && window.paints.load() > 0; })) << request.name;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(request.failure, worker.Answer()) << request.name;
        EXPECT_NE(std::string::npos, log.find(request.name)) << request.name << ": the refusal is logged: " << log;
        EXPECT_EQ(nullptr, ShownDialog()) << request.name;
        EXPECT_EQ(nullptr, FindWindow(u"#32768", nullptr)) << request.name;
    }
}

// The same worker met inside bounded waits of the user-interface thread: the paint of a window put on the screen
// at once, and the send of a third thread answered during a sleep, wait for its lock. The worker is refused its
// dialog and lets the lock go, so the waits end; had they run its dialog, the probe's watchdog would end them.
TEST_F(WindowsFromWorkers, ABoundedWaitEndsOnTimeThoughALockWaitInsideItWaitsForAWorkerAskingForADialog)
{
    const BoundedWait waits[] = {
        {"putting a new window on the screen",
            [this] {
                CProbeWnd shown(m_paintLock);
                ASSERT_TRUE(shown.CreateWithChild());
                EXPECT_TRUE(PresentWindowNow(shown));
            }},
        {"Sleep while a third thread's send takes the lock",
            [this] {
                CProbeWnd window(m_paintLock);
                ASSERT_TRUE(window.CreateWithChild());
                const HWND handle = window;
                std::thread sending([handle] { ::SendMessage(handle, kLockedProbeMessage, 1, 0); });
                Sleep(kBoundedWait);
                sending.join();
                EXPECT_EQ(1, window.answered.load()) << "answered while this thread slept";
            }},
    };
    for (const BoundedWait& bounded : waits) {
        CWorkerDialog dialog;
        CAskingWorker worker([&] {
            std::lock_guard hold(m_paintLock);
            return dialog.DoModal();
        });
        bounded.wait();
        EXPECT_EQ(-1, worker.Answer()) << bounded.name;
    }
}

// A worker's destroy that a lock wait inside one of the window's messages runs: the window goes once that message
// has returned, never under it.
TEST_F(WindowsFromWorkers, AWorkersDestroyWaitsUntilTheMessageItInterruptedHasReturned)
{
    enum class Target { PaintingWindow, ItsOwner };
    for (const Target target : {Target::PaintingWindow, Target::ItsOwner}) {
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        CProbeWnd window(m_paintLock);
        ASSERT_TRUE(window.Create(nullptr, u"painting", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &owner, 7));
        CWnd& destroyed = target == Target::PaintingWindow ? static_cast<CWnd&>(window) : owner;
        CEvent locked(true, false);
        std::atomic<BOOL> answer{FALSE};
        std::thread worker([&] {
            std::lock_guard hold(m_paintLock);
            locked.SetEvent();
            window.paintWaitsForLock.Wait(INFINITE);
            answer = destroyed.DestroyWindow();
        });
        ASSERT_EQ(WAIT_OBJECT_0, locked.Wait(INFINITE));
        window.UpdateWindow(); // the paint waits for the worker's lock, and runs its destroy meanwhile
        worker.join();
        EXPECT_TRUE(answer.load());
        EXPECT_EQ(1, window.paints.load());
        EXPECT_FALSE(window.destroyedWhilePainting.load()) << (target == Target::PaintingWindow ? "window" : "owner");
        EXPECT_EQ(nullptr, window.GetSafeHwnd()) << "destroyed once its paint returned";
        EXPECT_EQ(target == Target::ItsOwner, owner.GetSafeHwnd() == nullptr);
    }
}

TEST_F(WindowsFromWorkers, AWorkersPopupMenuComesUpFromTheLoopAndFailsWhenTheWindowSystemStops)
{
    CProbeWnd owner(m_paintLock);
    ASSERT_TRUE(owner.CreateWithChild());
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 5, u"第一");
    const HMENU popup = menu;
    const HWND ownerHandle = owner;
    const auto track
        = [&] { return static_cast<INT_PTR>(::TrackPopupMenu(popup, TPM_RETURNCMD, 60, 60, 0, ownerHandle, nullptr)); };
    // Another thread plays the user: it chooses the first item once the menu shows.
    std::thread user([] {
        const auto deadline = Clock::now() + std::chrono::milliseconds(mlt::test::kPumpPatience);
        HWND shown = nullptr;
        while (!(shown = FindWindow(u"#32768", nullptr)) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::PostMessage(shown, WM_KEYDOWN, VK_DOWN, 0);
        ::PostMessage(shown, WM_KEYDOWN, VK_RETURN, 0);
    });
    {
        CAskingWorker worker(track);
        Sleep(kBoundedWait);
        EXPECT_EQ(nullptr, FindWindow(u"#32768", nullptr)) << "no menu loop inside a bounded wait";
        EXPECT_TRUE(PumpUntil([&] { return worker.HasAnswer(); }));
        EXPECT_EQ(5, worker.Answer()) << "the worker has the chosen command";
    }
    user.join();
    CAskingWorker stopped(track);
    StopWindowSystem();
    EXPECT_EQ(0, stopped.Answer()) << "a menu that never came up";
}

TEST_F(WindowsFromWorkers, AWorkersDoModalAndSendFailWhenTheWindowSystemStops)
{
    CWorkerDialog dialog;
    CProbeWnd window(m_paintLock);
    ASSERT_TRUE(window.CreateWithChild());
    const HWND handle = window;
    CAskingWorker modal([&] { return dialog.DoModal(); });
    CAskingWorker sending([&] { return ::SendMessage(handle, kProbeMessage, 1, 0); });
    StopWindowSystem(); // before this thread took anything from its queue, as at the program's end
    EXPECT_EQ(-1, modal.Answer()) << "a dialog that never came up";
    EXPECT_EQ(0, sending.Answer());
    EXPECT_EQ(0, window.answered.load());
}

TEST_F(WindowsFromWorkers, AWorkersClipboardWriteFailsWhenTheWindowSystemStops)
{
    StopWindowSystem();
    std::atomic<BOOL> written{TRUE};
    std::thread worker([&] {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardText(u"不会到达桌面");
        written = CloseClipboard();
    });
    worker.join();
    EXPECT_FALSE(written.load()) << "nothing reached the desktop";
}

TEST_F(WindowsFromWorkers, AWorkersDoModalFailsOnceTheMessageLoopHasEnded)
{
    PostQuitMessage(3);
    ASSERT_EQ(3, RunMessageLoop());
    CWorkerDialog dialog;
    // The program's shut-down waits for its workers: none may wait for a dialog that nobody will see.
    CAskingWorker worker([&] { return dialog.DoModal(); });
    EXPECT_EQ(-1, worker.Answer());
}

TEST_F(WindowsFromWorkers, AWorkersEndDialogMadeBeforeTheDialogsWindowExistsIsKept)
{
    CWorkerDialog dialog;
    std::thread worker([&] { dialog.EndDialog(IDOK); });
    worker.join();
    EXPECT_EQ(IDOK, dialog.DoModal()) << "ended as soon as its window was made";
    EXPECT_EQ(nullptr, ShownDialog());
}

// A dialog that shows itself while it initialises, as the popups that animate their opening do.
class CSelfShowingDialog : public CDialog {
public:
    CSelfShowingDialog() : CDialog(kDialogTemplate) {}

    bool modalWhenShown = false;
    bool modalWhileRunning = false;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        ShowWindow(SW_SHOW);
        modalWhenShown = mlt::test::IsModalWindow(m_hWnd);
        SetTimer(1, 30);
        return TRUE;
    }

    void OnTimer(UINT_PTR)
    {
        KillTimer(1);
        modalWhileRunning = mlt::test::IsModalWindow(m_hWnd);
        EndDialog(IDOK);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfShowingDialog, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(WindowsFromWorkers, AModalDialogIsModalFromItsFirstMessage)
{
    CSelfShowingDialog dialog;
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(dialog.modalWhenShown);
    EXPECT_TRUE(dialog.modalWhileRunning);
}

} // namespace
