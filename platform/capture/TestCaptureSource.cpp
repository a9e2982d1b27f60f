/*
 * Plays the part of a camera with a thread that draws a moving pattern and hands it to the sink at
 * a fixed pace. Start launches the thread; Stop asks it to end and waits for it. The format and
 * pattern are indexes set by the caller's thread and read by the drawing one, both under one lock,
 * so a change shows from the next frame that reads them.
 */
#include "TestCaptureSource.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace {

constexpr std::array<CSize, 3> kTestFormatSizes{CSize(320, 240), CSize(640, 480), CSize(160, 120)};
constexpr std::array<COLORREF, 7> kBarColours{RGB(235, 235, 235), RGB(235, 235, 16), RGB(16, 235, 235),
    RGB(16, 235, 16), RGB(235, 16, 235), RGB(235, 16, 16), RGB(16, 16, 235)};
constexpr int kPixelsPerFrame = 4;

CString SizeName(CSize size)
{
    CString name;
    name.Format(u"%d x %d", size.cx, size.cy);
    return name;
}

} // namespace

CTestCaptureSource::~CTestCaptureSource()
{
    Stop();
}

bool CTestCaptureSource::Start(ICaptureFrameSink& sink)
{
    // A second Start replaces the running stream. The new thread keeps a reference to the sink,
    // which must live until Stop returns.
    Stop();
    m_thread = std::jthread([this, &sink](std::stop_token stop) { Run(stop, sink); });
    return true;
}

void CTestCaptureSource::Stop()
{
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_wake.notify_all();
    // Waits for a frame being delivered, so Stop must not be called from the sink, where the
    // thread would be joining itself.
    m_thread.join();
}

CSize CTestCaptureSource::GetImageSize() const
{
    const std::scoped_lock lock(m_lock);
    return kTestFormatSizes[static_cast<size_t>(m_format)];
}

CaptureChoices CTestCaptureSource::GetFormats() const
{
    CaptureChoices formats;
    for (const CSize size : kTestFormatSizes)
        formats.names.push_back(SizeName(size));
    const std::scoped_lock lock(m_lock);
    formats.current = m_format;
    return formats;
}

bool CTestCaptureSource::SelectFormat(int index)
{
    if (index < 0 || index >= static_cast<int>(kTestFormatSizes.size()))
        return false;
    const std::scoped_lock lock(m_lock);
    m_format = index;
    return true;
}

CaptureChoices CTestCaptureSource::GetSources() const
{
    const std::scoped_lock lock(m_lock);
    return {{u"彩条", u"灰阶"}, m_pattern};
}

bool CTestCaptureSource::SelectSource(int index)
{
    if (index < 0 || index > 1)
        return false;
    const std::scoped_lock lock(m_lock);
    m_pattern = index;
    return true;
}

CxImage CTestCaptureSource::DrawFrame(CSize size, int pattern, int number)
{
    // Every row is the same: one is drawn, then copied.
    std::vector<BYTE> row(static_cast<size_t>(size.cx) * 3);
    const int barCount = static_cast<int>(kBarColours.size());
    // For a width of 320 a bar is 45 pixels and seven take 315, so the last 5 start over with the
    // first colour. The minimum of 1 avoids dividing by zero below 7 pixels.
    const int barWidth = std::max(1, size.cx / barCount);
    const int shift = number * kPixelsPerFrame;
    for (int x = 0; x < size.cx; ++x) {
        // The shift moves the bars left: at 320 wide, x = 44 lies in bar 0 for frame 0, and in
        // frame 1 (44 + 4) / 45 gives bar 1.
        const int bar = ((x + shift) / barWidth) % barCount;
        COLORREF colour = kBarColours[static_cast<size_t>(bar)];
        if (pattern == 1) {
            // Seven steps from black to white: bar 1 gives 42, bar 3 gives 127, bar 6 gives 255.
            const auto grey = static_cast<BYTE>(255 * bar / (barCount - 1));
            colour = RGB(grey, grey, grey);
        }
        BYTE* pixel = &row[static_cast<size_t>(x) * 3];
        pixel[0] = GetBValue(colour);
        pixel[1] = GetGValue(colour);
        pixel[2] = GetRValue(colour);
    }
    CxImage frame(static_cast<DWORD>(size.cx), static_cast<DWORD>(size.cy), 24);
    for (int y = 0; y < size.cy; ++y)
        std::copy(row.begin(), row.end(), frame.GetBits(static_cast<DWORD>(y)));
    return frame;
}

void CTestCaptureSource::Run(std::stop_token stop, ICaptureFrameSink& sink)
{
    auto next = std::chrono::steady_clock::now();
    for (int number = 0; !stop.stop_requested(); ++number) {
        CSize size;
        int pattern = 0;
        {
            const std::scoped_lock lock(m_lock);
            size = kTestFormatSizes[static_cast<size_t>(m_format)];
            pattern = m_pattern;
        }
        sink.OnCaptureFrame(std::make_shared<const CxImage>(DrawFrame(size, pattern, number)));
        // The deadline advances from the last one and not from the present time, so drawing time
        // does not add up as drift.
        next += std::chrono::milliseconds(kFrameMilliseconds);
        std::unique_lock lock(m_lock);
        // The predicate is never true, so the wait ends only at the deadline or on a stop request;
        // the lock is free meanwhile.
        m_wake.wait_until(lock, stop, next, [] { return false; });
    }
}
