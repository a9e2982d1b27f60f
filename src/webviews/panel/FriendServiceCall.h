#pragma once
// One service call of a friend view on a worker of its own, so that the window never waits for the network.
// The call gets a client of its own; its end is carried to the view's thread, where the view takes the result
// unless the call was stopped meanwhile. Stopping interrupts the client, so the worker ends soon after.

#include "WinTypes.h"
#include "WorkerThread.h"

#include <atomic>
#include <functional>
#include <memory>

class CWebServiceClient;

class CFriendServiceCall {
public:
    // Runs on the worker; gives kCallDone, kCallFailed or kCallFault.
    using Work = std::function<int(CWebServiceClient& client)>;
    // Runs on the window's thread with the work's result.
    using Done = std::function<void(int result)>;

    CFriendServiceCall() = default;
    CFriendServiceCall(const CFriendServiceCall&) = delete;
    CFriendServiceCall& operator=(const CFriendServiceCall&) = delete;
    ~CFriendServiceCall() { Stop(); }

    // Stops a call under way, then starts this one; done is carried to the window.
    void Start(HWND window, Work work, Done done);
    // The call under way ends without its done being run.
    void Stop();
    bool IsRunning() const { return m_client != nullptr; }

private:
    void Ended(std::uint64_t call, int result, const Done& done);

    CWorkerThread m_worker;
    std::shared_ptr<CWebServiceClient> m_client;
    std::uint64_t m_call = 0; // the call whose end is awaited; a stopped call's end finds another number
};
