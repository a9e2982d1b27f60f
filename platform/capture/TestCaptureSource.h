#pragma once
// A capture source of ours that films nothing: a thread of its own draws moving colour bars at 24 frames a
// second, so that capture windows are tested without a camera. Its formats are three picture sizes, its sources
// two patterns.

#include "CaptureSource.h"

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

class CTestCaptureSource final : public ICaptureSource {
public:
    static constexpr int kFrameMilliseconds = 41;

    CTestCaptureSource() = default;
    ~CTestCaptureSource() override;

    bool Start(ICaptureFrameSink& sink) override;
    void Stop() override;
    CSize GetImageSize() const override;
    CaptureChoices GetFormats() const override;
    bool SelectFormat(int index) override;
    CaptureChoices GetSources() const override;
    bool SelectSource(int index) override;

    // The frame of that number: the pattern moves a few pixels a frame.
    static CxImage DrawFrame(CSize size, int pattern, int number);

private:
    void Run(std::stop_token stop, ICaptureFrameSink& sink);

    // Format and pattern change while the thread draws.
    mutable std::mutex m_lock;
    std::condition_variable_any m_wake;
    int m_format = 0;
    int m_pattern = 0;
    std::jthread m_thread;
};
