/*
 * Stamps a list of picture files on several threads and holds the two kinds of stamp, a watermark
 * and a text. RunBatchStamp marks repeated files first, then lets the threads draw indexes from
 * one shared counter; StampOnePicture takes each drawn file through check, load, stamp and save.
 * Both stamps get their corner from PlaceBatchItem, counted from the top, and turn it into the
 * bottom-up rows of the bitmap themselves. The threads call one stamp object without a lock, so
 * PinPlace has to come before the run.
 */
#include "BatchStamp.h"

#include "EditedPictureFile.h"
#include "FileErrorCause.h"
#include "FileSystem.h"
#include "PictureFileTransfer.h"
#include "PictureRewrite.h"
#include "Unicode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <set>
#include <string>
#include <thread>

namespace {

enum class BatchColumn { Left, Centre, Right };

// The remainder is the column: position 5 gives 5 % 3 = 2, the right one.
BatchColumn ColumnOf(int position)
{
    switch (position % 3) {
    case 0:
        return BatchColumn::Left;
    case 1:
        return BatchColumn::Centre;
    default:
        return BatchColumn::Right;
    }
}

// Rows follow the same three steps as columns.
BatchColumn RowOf(int position)
{
    // Left, Centre and Right stand for top, middle and bottom here: position 7 gives 7 / 3 = 2,
    // the bottom row.
    return ColumnOf(position / 3);
}

// With an area of 1000, an item of 200 and a margin of 10, the three places start at 10, 400 and
// 790.
LONG PlaceAlong(BatchColumn where, LONG area, LONG item, LONG margin)
{
    switch (where) {
    case BatchColumn::Left:
        return margin;
    case BatchColumn::Centre:
        // Each half is cut to an integer on its own, so an item of 3 in an area of 4 starts at 2 -
        // 1 = 1, not at 0.
        return area / 2 - item / 2;
    case BatchColumn::Right:
        return area - margin - item;
    }
    return 0;
}

// A failed save has to yield a nonzero code even when errno was left at 0, because 0 counts as
// written.
int LastErrorOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

// Reads, stamps and writes one picture; 0, an errno value or kPictureCutShort.
int StampOnePicture(const CString& source, const IPictureStamp& stamp, const BatchOutput& output)
{
    if (!IsRegularFile(source))
        return ENOENT;
    if (!output.overwrite && !IsFolder(output.folder))
        return ENOTDIR;
    CxImage picture;
    const std::string sourcePath = WideToUtf8(source);
    // The stamped picture is one bitmap: a file holding more (frames, pages, deep samples) would come out less, and
    // the grey a JPEG cut short decodes with would be stamped as part of the picture.
    switch (FileRewriteLoss(sourcePath.c_str())) {
    case RewriteLoss::Nothing:
        break;
    case RewriteLoss::MissingPart:
        return kPictureCutShort;
    case RewriteLoss::MoreThanTheBitmap:
        return ENOTSUP;
    }
    picture.Startup(kImageTypeJpg, sourcePath.c_str(), 0);
    // The type asked is only the expected one: a file of another format is read as what it is.
    if (!picture.Load(sourcePath.c_str(), kImageTypeJpg))
        return EILSEQ;
    if (!stamp.Stamp(picture, source))
        return EINVAL;
    const DWORD type = picture.GetType();
    // Cleared so that a value left over from loading or stamping is not reported as the reason for
    // a failed save.
    errno = 0;
    if (output.overwrite)
        return SaveEditedPicture(picture, type, source, source) ? 0 : LastErrorOr(EIO);
    const CString name = PathFileName(source);
    // The temporary file lies in the output folder itself, so that giving it its final name needs
    // no copy between file systems.
    const CString temporary = HiddenTemporaryPath(output.folder, name);
    if (!SaveEditedPicture(picture, type, temporary, source)) {
        // Read before DeleteFile, which may change errno.
        const int error = LastErrorOr(EIO);
        DeleteFile(temporary);
        return error;
    }
    CString placed;
    return PlaceFileUnderFreeName(temporary, name, output.folder, placed);
}

// Written over, a picture listed under a link and under its own name (or under two links) is one file: only its first
// listing stamps it, or it would carry the stamp twice.
std::vector<bool> ListedEarlier(const std::vector<CString>& paths, const BatchOutput& output)
{
    std::vector<bool> earlier(paths.size(), false);
    // Into a folder each listing gets a file of its own, so repeats are stamped too.
    if (!output.overwrite)
        return earlier;
    // Keyed by the path with its links followed: for a file, a link to it and another file the
    // result is false, true, false.
    std::set<CString> files;
    for (size_t i = 0; i < paths.size(); ++i)
        earlier[i] = !files.insert(PathBehindLinks(paths[i])).second;
    return earlier;
}

} // namespace

POINT PlaceBatchItem(const BatchPlacement& placement, SIZE area, SIZE item)
{
    // Position 8 with margins 10 and 20 puts a 200 x 100 item into a 1000 x 800 area at x = 790, y
    // = 680.
    return {PlaceAlong(ColumnOf(placement.position), area.cx, item.cx, placement.marginX),
        PlaceAlong(RowOf(placement.position), area.cy, item.cy, placement.marginY)};
}

BatchMarginUse MarginsUsedBy(int position)
{
    // PlaceAlong leaves the margin out only for Centre: position 1 uses the vertical margin but
    // not the horizontal one.
    return {ColumnOf(position) != BatchColumn::Centre, RowOf(position) != BatchColumn::Centre};
}

CxImage PrepareBatchMark(const CxImage& mark, int scalePercent, BOOL turn, int angle)
{
    CxImage prepared(mark);
    // An invalid mark is handed back as it is; CBatchWatermarkStamp::Stamp refuses it later.
    if (!prepared.IsValid())
        return prepared;
    if (scalePercent != 100) {
        // The product is cut to an integer, so 5 per cent of 10 pixels gives 0; the lower limit of
        // 1 below keeps the resized mark from vanishing.
        const long width = static_cast<long>(0.01 * scalePercent * prepared.GetWidth());
        const long height = static_cast<long>(0.01 * scalePercent * prepared.GetHeight());
        prepared.IppResize(
            std::max(1L, width), std::max(1L, height), scalePercent > 100 ? kResampleLinear : kResampleSuperSampling);
    }
    if (turn && angle != 0) {
        // The area uncovered by the turn is filled with the mark's transparent colour, so that the
        // watermark does not bring filled corners with it.
        const RGBQUAD replacement = prepared.GetTransRGB();
        prepared.Rotate2(static_cast<float>(angle), nullptr, 2, 2, &replacement, true, false);
    }
    return prepared;
}

CBatchWatermarkStamp::CBatchWatermarkStamp(CxImage mark, int transparency, BatchPlacement placement)
    : m_mark(std::move(mark)),
      m_transparency(transparency),
      m_placement(placement)
{}

// The path is compared as text in Stamp, so it must be spelled as in the list of the run. An empty
// path means that nothing is pinned.
void CBatchWatermarkStamp::PinPlace(const CString& path, POINT leftBottom)
{
    m_pinnedPath = path;
    m_pinnedPlace = leftBottom;
}

bool CBatchWatermarkStamp::Stamp(CxImage& picture, const CString& path) const
{
    // False here becomes EINVAL in StampOnePicture, and the file stays unwritten.
    if (!m_mark.IsValid())
        return false;
    const LONG width = static_cast<LONG>(picture.GetWidth());
    const LONG height = static_cast<LONG>(picture.GetHeight());
    const SIZE markSize{static_cast<LONG>(m_mark.GetWidth()), static_cast<LONG>(m_mark.GetHeight())};
    POINT leftBottom = m_pinnedPlace;
    if (m_pinnedPath.IsEmpty() || path != m_pinnedPath) {
        const POINT topLeft = PlaceBatchItem(m_placement, {width, height}, markSize);
        // Changes the top-left corner into a bottom-left one counted upwards: a 100 pixel mark at
        // top 680 in a picture 800 high gets 800 - 680 - 100 = 20.
        leftBottom = {topLeft.x, height - topLeft.y - markSize.cy};
    }
    return picture.WaterMarking(m_mark, leftBottom.x, leftBottom.y, m_transparency, m_mark.GetTransRGB());
}

// Reduces the mask to one flag a pixel, so that the threads share a small read-only table. Without
// the transparent option the kept share is 0 and the text covers the picture fully.
CBatchTextStamp::CBatchTextStamp(
    const CxImage& mask, COLORREF colour, BatchPlacement placement, BOOL transparent, int transparency)
    : m_colour(colour),
      m_placement(placement),
      m_keepPercent(transparent ? std::clamp(transparency, 0, 100) : 0)
{
    // Leaves m_textPixels empty, which Stamp takes as a failure.
    if (!mask.IsValid())
        return;
    m_maskSize = {static_cast<LONG>(mask.GetWidth()), static_cast<LONG>(mask.GetHeight())};
    m_textPixels.resize(static_cast<size_t>(m_maskSize.cx) * static_cast<size_t>(m_maskSize.cy));
    for (LONG r = 0; r < m_maskSize.cy; ++r) {
        for (LONG c = 0; c < m_maskSize.cx; ++c) {
            // The bitmap's rows count from the bottom: in a mask 10 high, screen row 0 is read
            // from row 9.
            const RGBQUAD pixel = mask.GetPixelColor(c, m_maskSize.cy - 1 - r, false);
            m_textPixels[static_cast<size_t>(r * m_maskSize.cx + c)]
                = pixel.rgbRed == 255 && pixel.rgbGreen == 255 && pixel.rgbBlue == 255;
        }
    }
}

bool CBatchTextStamp::Stamp(CxImage& picture, const CString&) const
{
    // The loop below writes three bytes a pixel, so palette and grey pictures are brought to 24
    // bits first.
    if (m_textPixels.empty() || (picture.GetBpp() != 24 && !picture.IncreaseBpp(24)))
        return false;
    const LONG width = static_cast<LONG>(picture.GetWidth());
    const LONG height = static_cast<LONG>(picture.GetHeight());
    const POINT topLeft = PlaceBatchItem(m_placement, {width, height}, m_maskSize);
    // Blue, green, red, as the rows hold them.
    const int text[3] = {GetBValue(m_colour), GetGValue(m_colour), GetRValue(m_colour)};
    for (LONG r = 0; r < m_maskSize.cy; ++r) {
        const LONG y = topLeft.y + r;
        // Text larger than the picture, or pushed out by its margins, is cut at the edges; without
        // this test and the one on x the loop would write outside the bitmap.
        if (y < 0 || y >= height)
            continue;
        // Row 0 of the bits is the bottom one, so y = 0 in a picture 800 high is row 799.
        BYTE* row = picture.GetBits(static_cast<DWORD>(height - 1 - y));
        for (LONG c = 0; c < m_maskSize.cx; ++c) {
            const LONG x = topLeft.x + c;
            if (x < 0 || x >= width || !m_textPixels[static_cast<size_t>(r * m_maskSize.cx + c)])
                continue;
            BYTE* pixel = row + 3 * x;
            for (int channel = 0; channel < 3; ++channel) {
                // With 30 per cent kept, a picture value of 200 and a text value of 100 give (6000
                // + 7000) / 100 = 130. The weights add up to 100, so the result stays within a
                // byte.
                pixel[channel]
                    = static_cast<BYTE>((pixel[channel] * m_keepPercent + text[channel] * (100 - m_keepPercent)) / 100);
            }
        }
    }
    return true;
}

BatchRunResult RunBatchStamp(const std::vector<CString>& paths, const IPictureStamp& stamp, const BatchOutput& output,
    IBatchProgress* progress, unsigned threads)
{
    const std::vector<bool> listedEarlier = ListedEarlier(paths, output);
    // Sized before the threads start; an element is written only by the thread that drew its
    // index, so no lock is needed.
    std::vector<int> errors(paths.size(), 0);
    std::atomic<size_t> next{0};
    std::atomic<bool> cancelled{false};
    std::atomic<int> written{0};
    const auto work = [&] {
        // The atomic increment hands out an index once, and a thread ends when it draws one past
        // the list.
        for (size_t index = next++; index < paths.size(); index = next++) {
            // The first thread to see the cancel stops the others through the shared flag.
            // Pictures not reached keep error 0 and so count neither as written nor as failed.
            if (cancelled || (progress != nullptr && progress->IsCancelled())) {
                cancelled = true;
                return;
            }
            if (!listedEarlier[index]) {
                errors[index] = StampOnePicture(paths[index], stamp, output);
                if (errors[index] == 0)
                    ++written;
            }
            if (progress != nullptr)
                progress->Step();
        }
    };
    // hardware_concurrency may return 0 when the number is unknown; one thread is used then.
    const unsigned wanted = threads != 0 ? threads : std::max(1U, std::thread::hardware_concurrency());
    // The calling thread works too, and more threads than pictures would be idle: 8 wanted threads
    // and 3 paths give 2 helpers.
    const unsigned helpers = static_cast<unsigned>(std::min<size_t>(wanted - 1, paths.empty() ? 0 : paths.size() - 1));
    {
        // The jthreads join at the end of this block, so the results below are read only after the
        // last helper has finished.
        std::vector<std::jthread> helperThreads;
        helperThreads.reserve(helpers);
        for (unsigned i = 0; i < helpers; ++i)
            helperThreads.emplace_back(work);
        work();
    }
    BatchRunResult result;
    result.written = written;
    result.cancelled = cancelled;
    // Collected by index, so the order does not depend on which thread finished first.
    for (size_t i = 0; i < paths.size(); ++i) {
        if (errors[i] != 0)
            result.failures.push_back({paths[i], errors[i]});
    }
    return result;
}
