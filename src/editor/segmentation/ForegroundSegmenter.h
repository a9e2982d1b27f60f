#pragma once
// A picture that cuts out its foreground: it brings the picture down to a working size, runs the GrabCut engine
// on the user's rectangle, brings the engine's background mask back to the picture's size and makes a preview in
// which the background is washed towards white. Later strokes refine the cut, and the cut is rendered at other
// sizes for the canvas. Everything runs on the caller's thread, but for passes over whole pictures and the
// max-flow, which spread over threads of their own and join them before the call returns.
//
// Picture rows count from the bottom, as the image library counts them; the mask's rows, like the engine's, count
// from the top, so mask row r belongs to picture row height - 1 - r. Coordinates that the callers pass (the
// rectangle, the strokes) count y from the top.
//
// A cut that cannot be made (running out of memory or stopped included) is refused: the picture, the mask, the
// engine's cut and the output picture stay as they were. The strokes of a refused refinement stay marked in the engine
// and take effect with the next one.

#include "GrabCut.h"
#include "PixelGrid.h"
#include "xImage.h"

#include <atomic>
#include <functional>
#include <memory>
#include <span>

// What a cut came to.
enum class CutResult {
    Done,
    InvalidPicture, // no picture, or an output picture of another size
    NoEngine, // strokes before the first cut
    NoStrokes,
    OutOfMemory,
    Stopped, // the stop flag was raised
};

// The text for the user when a cut was refused for want of memory.
inline constexpr const char* kCutOutOfMemoryText = "Not enough memory!";

// The mask resampled bilinearly to width x height, as the segmenter brings masks to other sizes: target (j, i)
// takes the source at (j * W / width, i * H / height); the last source row and column are not interpolated beyond.
PixelGrid<float> ResampledMask(const PixelGrid<float>& mask, int width, int height);
// The same into the target, at the target's size; all it allocates comes before it writes. Each target row i,
// once written, goes to rowWritten(i), when given, on the thread that wrote it.
void ResampleMaskInto(
    const PixelGrid<float>& mask, PixelGrid<float>& target, const std::function<void(int)>& rowWritten = nullptr);

class CForegroundSegmenter : public CxImage {
public:
    CForegroundSegmenter();
    CForegroundSegmenter(const CForegroundSegmenter&) = delete;
    CForegroundSegmenter& operator=(const CForegroundSegmenter&) = delete;
    virtual ~CForegroundSegmenter();

    // The scale of the working picture: pictures of 600 pixels or more each way are cut at a quarter of their
    // side, those of 200 or more at half of it, smaller ones as they are.
    static float WorkingScale(DWORD width, DWORD height);
    // The washed value of a background pixel's colour byte: a fifth of it above 204, so white stays white.
    static BYTE Wash(BYTE value);

    // Cuts the picture with the rectangle (picture pixels, y from the top, corners in any order) and writes the
    // preview to the output, which has the picture's size. The mask then has the picture's size.
    CutResult Segment(CxImage* output, int left, int top, int right, int bottom);
    // Marks a square of about two picture pixels on each side of every point (y from the top) as background or
    // foreground, cuts once more and writes the preview to the output (a copy of the picture when it has none).
    CutResult Refine(CxImage* output, std::span<const POINT> points, bool background);

    // The mask becomes the engine's mask resampled to width x height; nothing happens without an engine. Like
    // any allocation, both throw std::bad_alloc when memory runs out.
    void ResampleMask(int width, int height);
    // The mask becomes itself resampled to width x height; nothing happens without a mask.
    void RescaleMask(int width, int height);
    // The output becomes the picture resized to width x height with the background washed, and the mask the
    // engine's mask at that size; the picture itself does not change. False without an engine or when memory ran
    // out, and nothing changed.
    bool RenderWashed(CxImage* output, int width, int height);
    // The target gets the picture resized to width x height, washed by this mask resampled to that size, and that
    // mask; the picture itself does not change. False when memory ran out or the picture could not be resized.
    bool CopyScaledTo(CForegroundSegmenter& target, int width, int height);

    // A flag another thread raises to stop the cut under way (Segment and Refine then give Stopped); null for
    // none. Borrowed: it must outlive the cuts.
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

    // Above 0.5 where the picture is background.
    const PixelGrid<float>& Mask() const { return m_mask; }
    const CGrabCut* Engine() const { return m_engine.get(); }

private:
    // Where the mask of the picture's size goes: the mask itself, or the room.
    PixelGrid<float>& FullSizeMask(PixelGrid<float>& room);
    // The engine's mask resampled into the full-size mask, and the picture washed by it into the preview.
    void ResampleAndWash(const PixelGrid<float>& mask, PixelGrid<float>& fullSize, CxImage& preview);
    // Why the engine gave up: stopped, or out of memory.
    CutResult FailedCut() const;

    PixelGrid<float> m_mask;
    std::unique_ptr<CGrabCut> m_engine;
    const std::atomic<bool>* m_stop = nullptr;
};
