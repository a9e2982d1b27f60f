#pragma once
// What the benchmarks of the thumbnail grid draw with, offscreen: the window system with the program's resources,
// and a memory DC of the grid's size that the panel paints as the thumbnail area does.

#include "DC.h"
#include "Gdi.h"

#include <chrono>
#include <functional>

class CThumbnailPanel;

// The window system (offscreen unless a screen is set), the program's resources, its font and the thumbnails'
// decorations; opened once per process, on the first call, and kept until the benchmarks have run.
void OpenBenchWindowSystem();
// Delivers the window system's messages until done answers true, resting briefly between rounds as the
// program's idle loop does, so that the workers and servers measured keep the processor; false when done is not
// reached within the patience.
bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds patience);

class CGridCanvas {
public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 900;

    CGridCanvas();
    CGridCanvas(const CGridCanvas&) = delete;
    CGridCanvas& operator=(const CGridCanvas&) = delete;
    ~CGridCanvas();

    // The grid's background and its cells; what the panel's DrawGrid answers.
    int Paint(CThumbnailPanel& panel);
    // With MLT_SCREENSHOT_DIR set, the grid as a PNG there, for a person to look at.
    void Save(const char* name);

    CDC dc;

private:
    CBitmap m_bitmap;
    CBitmap* m_old = nullptr;
};
