#pragma once
// Asking the web service for recognition results starts a job there; a user clicking again while it runs would
// only pile up jobs. A request is let through when more than five whole seconds passed since the last one let
// through, or since the main window was made.

#include <chrono>

class CRecognitionRequestPacing {
public:
    using Clock = std::chrono::system_clock;

    explicit CRecognitionRequestPacing(Clock::time_point since = Clock::now()) : m_lastRequest(since) {}

    // True, and the time remembered, when the request may go to the service now.
    bool TakeRequest(Clock::time_point now = Clock::now())
    {
        if (std::chrono::duration_cast<std::chrono::seconds>(now - m_lastRequest) <= kMinimumGap)
            return false;
        m_lastRequest = now;
        return true;
    }

private:
    static constexpr std::chrono::seconds kMinimumGap{5};

    Clock::time_point m_lastRequest;
};
