#pragma once
// One service call of a web page or view on a worker of its own, so that the window never waits for the network.
// The call gets a client of its own; its end is carried to the window's thread, where the window takes the result
// unless the call was stopped meanwhile. Stopping interrupts the client, so the worker ends soon after. The object
// is a member of the window object that takes the result, so that it lives while the window does.

#include "WinTypes.h"
#include "WorkerThread.h"

#include <cstdint>
#include <functional>
#include <memory>

class CWebServiceClient;

class CWebServiceCall {
public:
    // Runs on the worker; gives kCallDone, kCallFailed or kCallFault.
    using Work = std::function<int(CWebServiceClient& client)>;
    // Runs on the window's thread with the work's result.
    using Done = std::function<void(int result)>;

    CWebServiceCall() = default;
    CWebServiceCall(const CWebServiceCall&) = delete;
    CWebServiceCall& operator=(const CWebServiceCall&) = delete;
    ~CWebServiceCall() { Stop(); }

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
