#pragma once
// The batch tools' work on files: one watermark or one text stamped on every picture of a list. Each picture is
// read, stamped and written, over its own file when asked or else into an output folder under a free name, always
// through a temporary file renamed into place; a JPEG keeps the metadata (Exif and the like) of its source. The
// pictures are shared out over every core; a failing picture is noted and the others go on. No window calls: the
// caller runs it on a worker and watches it through IBatchProgress.

#include "CString.h"
#include "WinTypes.h"
#include "xImage.h"

#include <vector>

// The nine places of the batch views' position list, in the list's order.
enum BatchPosition : int {
    kBatchTopLeft = 0,
    kBatchTopCentre = 1,
    kBatchTopRight = 2,
    kBatchMiddleLeft = 3,
    kBatchCentre = 4,
    kBatchMiddleRight = 5,
    kBatchBottomLeft = 6,
    kBatchBottomCentre = 7,
    kBatchBottomRight = 8,
};

// The position list's items, in its order.
inline constexpr const char16_t* kBatchPositionNames[]
    = {u"左上角", u"中上方", u"右上角", u"左中", u"中央", u"右中", u"左下角", u"中下方", u"右下角"};

// The batch views' margin boxes go up to this many pixels.
inline constexpr int kLargestBatchMargin = 100;

struct BatchPlacement {
    int position = kBatchCentre;
    // From the left or right edge, and from the top or bottom edge; the centred directions ignore theirs.
    int marginX = 0;
    int marginY = 0;
};

// The top-left corner, counted from the area's top-left, of an item of the size placed in an area of the size.
// Halves are integer halves; an item larger than the area may start before it.
POINT PlaceBatchItem(const BatchPlacement& placement, SIZE area, SIZE item);

// Which offset boxes a position uses: {horizontal, vertical}.
struct BatchMarginUse {
    bool horizontal;
    bool vertical;
};
BatchMarginUse MarginsUsedBy(int position);

// What a batch puts on one picture.
class IPictureStamp {
public:
    virtual ~IPictureStamp() = default;
    // Stamps the picture read from the file at path; false when it could not.
    virtual bool Stamp(CxImage& picture, const CString& path) const = 0;
};

// The mark, prepared once: scaled by the percentage (bilinear when enlarged, averaged when reduced) and turned by
// the angle in degrees when turn is set and the angle is not 0.
CxImage PrepareBatchMark(const CxImage& mark, int scalePercent, BOOL turn, int angle);

class CBatchWatermarkStamp : public IPictureStamp {
public:
    // mark: as PrepareBatchMark made it; transparency: the mark's weight in per cent.
    CBatchWatermarkStamp(CxImage mark, int transparency, BatchPlacement placement);
    // The picture shown in the editor gets the mark where the preview showed it: left, and bottom counted up from
    // the picture's bottom edge, in picture pixels.
    void PinPlace(const CString& path, POINT leftBottom);
    bool Stamp(CxImage& picture, const CString& path) const override;
    const CxImage& Mark() const { return m_mark; }

private:
    CxImage m_mark;
    int m_transparency;
    BatchPlacement m_placement;
    CString m_pinnedPath;
    POINT m_pinnedPlace{};
};

class CBatchTextStamp : public IPictureStamp {
public:
    // mask: the text, white (255, 255, 255) on anything else, rows as on the screen. colour: 0x00BBGGRR.
    // transparent: the text mixes with the picture, keeping transparency per cent of the picture.
    CBatchTextStamp(const CxImage& mask, COLORREF colour, BatchPlacement placement, BOOL transparent, int transparency);
    bool Stamp(CxImage& picture, const CString& path) const override;

private:
    SIZE m_maskSize{};
    // The mask's text pixels, rows from the top.
    std::vector<bool> m_textPixels;
    COLORREF m_colour;
    BatchPlacement m_placement;
    // The share of the picture's own colour that stays under the text, in per cent.
    int m_keepPercent;
};

struct BatchOutput {
    // Write over each picture's own file; otherwise into the folder.
    BOOL overwrite = TRUE;
    CString folder;
};

struct BatchFailure {
    CString path;
    // An errno value, or kPictureCutShort (FileErrorCause.h).
    int error = 0;
};

struct BatchRunResult {
    int written = 0;
    bool cancelled = false;
    // In the order of the paths.
    std::vector<BatchFailure> failures;
};

class IBatchProgress {
public:
    virtual ~IBatchProgress() = default;
    // Asked before each picture; true ends the run before it, what is written stays written.
    virtual bool IsCancelled() = 0;
    // One picture done, written or failed; called from any of the run's threads.
    virtual void Step() = 0;
};

// Stamps the pictures on the calling thread and helpers (threads 0: one a core). The stamp is shared by the
// threads and must not change while the run lasts. Written over, a file listed again under another name through
// links is stamped at its first listing only; every listing counts a step.
BatchRunResult RunBatchStamp(const std::vector<CString>& paths, const IPictureStamp& stamp, const BatchOutput& output,
    IBatchProgress* progress, unsigned threads = 0);
