#pragma once
// The control against the web service double: the control's settings aimed at the double, the account "ann"
// signed in (g_authString is its session), the upload server of a visit known, and a panel that records what
// the control posts and sends it.

#include "ComTestSupport.h"
#include "ControlAtDouble.h"
#include "Registry.h"
#include "ServiceDoubleTest.h"
#include "Unicode.h"
#include "UploadGlobals.h"
#include "UploadQueue.h"
#include "WindowMessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace mlt::test {

inline const HWND kPanel = reinterpret_cast<HWND>(0x1559);

// The upload panel: what it was posted and sent, with the texts of the message boxes it was asked for.
class CRecordingPanel : public IWindowMessenger {
public:
    BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Record(window, message, wParam, lParam);
        if (afterPost)
            afterPost(message);
        return TRUE;
    }
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_UPLOAD_MESSAGE) {
            const std::lock_guard lock(m_lock);
            m_texts.push_back(WideToUtf8(*reinterpret_cast<const CString*>(wParam)));
        }
        Record(window, message, wParam, lParam);
        return 1;
    }
    BOOL Exists(HWND window) override { return window == kPanel; }

    // Runs on the posting thread after a message is recorded; set before the messages come.
    std::function<void(UINT message)> afterPost;

    std::vector<std::string> Texts()
    {
        const std::lock_guard lock(m_lock);
        return m_texts;
    }
    // "message:wParam:lParam" of every message, in order; pointers show as what they point to.
    std::vector<std::string> Messages()
    {
        const std::lock_guard lock(m_lock);
        return m_messages;
    }

private:
    void Record(HWND, UINT message, WPARAM wParam, LPARAM lParam)
    {
        const std::lock_guard lock(m_lock);
        const std::string first = message == WM_UPLOAD_MESSAGE ? "text" : std::to_string(wParam);
        const std::string second = message == WM_UPLOAD_QUEUED ? "list" : std::to_string(lParam);
        m_messages.push_back(std::to_string(message) + ":" + first + ":" + second);
    }

    std::mutex m_lock;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_messages;
};

class UploadServiceTest : public ServiceDoubleTest {
protected:
    UploadServiceTest()
    {
        AimControlAtDouble(m_double);
        std::snprintf(g_uploadServerHost, sizeof g_uploadServerHost, "127.0.0.1");
        g_uploadServerPort = m_double.UploadPort();
        g_activePanel = kPanel;
        SetWindowMessenger(&m_panel);
    }
    ~UploadServiceTest() override
    {
        SetWindowMessenger(nullptr);
        g_activePanel = nullptr;
        g_authString.clear();
        g_uploadServers.clear();
    }

    // The requests of one method, in the order they came.
    std::vector<CServiceRequest> RequestsOf(const std::string& method)
    {
        std::vector<CServiceRequest> found;
        for (CServiceRequest& request : m_double.Requests())
            if (request.method == "mirelto.client." + method)
                found.push_back(std::move(request));
        return found;
    }
    // A part of the service's state as a Python literal ("pictures", "albums", "notices", "accounts").
    std::string State(const std::string& what) { return m_double.Service("state", "{'what': '" + what + "'}"); }
    // Changes the account, e.g. SetAccount("'capacity': 25").
    void SetAccount(const std::string& settings)
    {
        m_double.Service("set_account", "{'name': 'ann', " + settings + "}");
    }
    // The account's remaining upload capacity, as the service keeps it.
    long Capacity()
    {
        const std::string accounts = State("accounts");
        const size_t at = accounts.find("'capacity': ");
        return at == std::string::npos ? -1 : std::stol(accounts.substr(at + 12));
    }

    CTempRegistry m_registry;
    CRecordingPanel m_panel;
};

} // namespace mlt::test
