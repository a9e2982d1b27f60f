#include "WebServiceCall.h"

#include "WebServiceClient.h"
#include "Wnd.h"

void CWebServiceCall::Start(HWND window, Work work, Done done)
{
    Stop();
    m_client = std::make_shared<CWebServiceClient>(true);
    const std::uint64_t call = ++m_call;
    m_worker.Start([this, window, call, client = m_client, work = std::move(work), done = std::move(done)] {
        const int result = work(*client);
        // The object outlives the window that holds it, and a call to a window that is gone is dropped.
        PostWindowCall(window, [this, call, result, done](CWnd&) { Ended(call, result, done); });
        return DWORD{0};
    });
}

void CWebServiceCall::Ended(std::uint64_t call, int result, const Done& done)
{
    if (call != m_call || !m_client)
        return;
    m_worker.Wait(INFINITE);
    m_client.reset();
    done(result);
}

void CWebServiceCall::Stop()
{
    if (m_client)
        m_client->interrupt();
    m_worker.Wait(INFINITE);
    m_client.reset();
    ++m_call;
}
