#pragma once
// Video capture devices behind one small interface: the computer's capture drivers by index, a live stream of
// frames from the one connected, its picture formats and its sources (what the device films and how), and the
// newest frame as a still. The capture window (CaptureWnd.h) shows the stream; nothing here touches a window.

#include "CString.h"
#include "Rect.h"
#include "xImage.h"

#include <memory>
#include <vector>

// One picture of the stream; shared, never changed once delivered.
using CaptureFrame = std::shared_ptr<const CxImage>;

// Takes the frames of a connected source.
class ICaptureFrameSink {
public:
    virtual ~ICaptureFrameSink() = default;
    // Called on the capture backend's own thread for every new frame; must return at once.
    virtual void OnCaptureFrame(CaptureFrame frame) = 0;
};

// Named choices of which one is in use (-1: none).
struct CaptureChoices {
    std::vector<CString> names;
    int current = -1;
};

// One capture driver, opened. Every call comes from the user-interface thread.
class ICaptureSource {
public:
    virtual ~ICaptureSource() = default;
    // Starts the stream into the sink; false when the device cannot be opened.
    virtual bool Start(ICaptureFrameSink& sink) = 0;
    // Ends the stream: once it returns the sink hears nothing more.
    virtual void Stop() = 0;
    // The size of the frames of the format in use.
    virtual CSize GetImageSize() const = 0;
    // Picture formats (size, rate) and sources (input, picture settings); empty when the device offers none.
    virtual CaptureChoices GetFormats() const = 0;
    virtual bool SelectFormat(int index) = 0;
    virtual CaptureChoices GetSources() const = 0;
    virtual bool SelectSource(int index) = 0;
};

// The descriptions of the computer's capture drivers, in index order.
std::vector<CString> GetCaptureDriverDescriptions();
// The driver of that index, or null when there is none.
std::unique_ptr<ICaptureSource> OpenCaptureDriver(int index);

// The environment variable that puts test sources of ours in place of the computer's devices: its value is
// how many (0: the computer has no capture device).
inline constexpr const char* kTestCaptureVariable = "MIRELTO_TEST_CAPTURE";
