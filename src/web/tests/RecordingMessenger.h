#pragma once
// Stands in for the window layer in the web tests: records what workers post to windows, as "message:wParam"
// lines, and lets a test wait for them.

#include "TestSupport.h"
#include "WindowMessages.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace mlt::test {

class CRecordingMessenger : public IWindowMessenger {
public:
    CRecordingMessenger() { SetWindowMessenger(this); }
    CRecordingMessenger(const CRecordingMessenger&) = delete;
    CRecordingMessenger& operator=(const CRecordingMessenger&) = delete;
    ~CRecordingMessenger() override { SetWindowMessenger(nullptr); }

    BOOL Post(HWND, UINT message, WPARAM wParam, LPARAM) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_posted.push_back(std::to_string(message) + ":" + std::to_string(static_cast<long long>(wParam)));
        }
        m_changed.notify_all();
        return TRUE;
    }
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return Post(window, message, wParam, lParam);
    }
    BOOL Exists(HWND) override { return TRUE; }

    std::vector<std::string> Posted() const
    {
        const std::lock_guard lock(m_mutex);
        return m_posted;
    }
    // What was posted once at least count messages are there, or when the time is up.
    std::vector<std::string> WaitForPosted(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(
            lock, std::chrono::milliseconds(mlt::test::kWaitPatience), [&] { return m_posted.size() >= count; });
        return m_posted;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_posted;
};

} // namespace mlt::test
