// Every frame of a GIF turns as its palette indices, so nothing changes but the places of the pixels: each
// frame's rectangle moves to where the turn takes it on the turned screen, and every extension (frame timing,
// transparency, looping, comments) is copied as it stands.

#include "FormatTurns.h"

#include "Geometry.h"
#include "PictureLimits.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <gif_lib.h>

namespace {

// Rewrites a GIF held in memory in one pass: giflib decodes from the input bytes while a second
// giflib handle encodes straight into the output bytes. TurnGifFile opens both handles and writes
// the screen descriptor, then TurnRecords hands each record in file order to CopyExtension or
// TurnFrame until the terminator. Both handles carry the same GifStreams as UserData, through
// which ReadInput keeps its place and WriteOutput finds its target. A result other than Turned
// ends the work at once, and the output may then hold part of a GIF.
struct GifStreams {
    InputBytes input;
    std::size_t position = 0;
    EncodedBytes* output = nullptr;
};

// Hands out no more than what is left, so position never passes the end. A count below length
// tells giflib that the data ran out, and its call then fails.
int ReadInput(GifFileType* gif, GifByteType* out, int length)
{
    auto* streams = static_cast<GifStreams*>(gif->UserData);
    const std::size_t count
        = std::min<std::size_t>(static_cast<std::size_t>(length), streams->input.size() - streams->position);
    std::memcpy(out, streams->input.data() + streams->position, count);
    streams->position += count;
    return static_cast<int>(count);
}

int WriteOutput(GifFileType* gif, const GifByteType* data, int length)
{
    auto* streams = static_cast<GifStreams*>(gif->UserData);
    // An exception must not pass through giflib's C code, so a failed allocation becomes a count
    // of 0, which giflib takes as a write error.
    try {
        streams->output->insert(streams->output->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return length;
}

struct ReaderCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Closes the writer on the early returns. Closing still writes through WriteOutput, so the
// GifStreams must outlive the handle.
struct WriterCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

// The rows of an interlaced frame come in four passes.
template <typename EachRow>
bool ForEachRowInFileOrder(int height, bool interlaced, EachRow eachRow)
{
    // For a height of 10 the passes give rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
    static constexpr int kPassStart[] = {0, 4, 2, 1};
    static constexpr int kPassStep[] = {8, 8, 4, 2};
    const int passes = interlaced ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int row = interlaced ? kPassStart[pass] : 0; row < height; row += interlaced ? kPassStep[pass] : 1) {
            if (!eachRow(row))
                return false;
        }
    }
    return true;
}

struct FrameRect {
    int left;
    int top;
    int width;
    int height;
};

FrameRect TurnedRect(FrameRect rect, int screenWidth, int screenHeight, Orientation turn)
{
    // The transposition comes first because the mirrors act on the turned screen. On a 100 x 50
    // screen, a 20 x 10 frame at left 10, top 5 becomes 10 x 20 at left 5, top 10 on a 50 x 100
    // screen; mirroring the columns then puts its left at 50 - 5 - 10 = 35.
    if (turn.transpose) {
        rect = {rect.top, rect.left, rect.height, rect.width};
        std::swap(screenWidth, screenHeight);
    }
    if (turn.mirrorColumns)
        rect.left = screenWidth - rect.left - rect.width;
    if (turn.mirrorRows)
        rect.top = screenHeight - rect.top - rect.height;
    return rect;
}

// The pixel aspect byte (width over height of a pixel: (byte + 15) / 64) of the turned screen.
GifByteType TurnedAspect(GifByteType aspect, Orientation turn)
{
    // An aspect of 0 means that none is given, so there is nothing to invert.
    if (aspect == 0 || !turn.transpose)
        return aspect;
    // Inverts the ratio with rounding: byte 113 is 128/64, and (4096 + 64) / 128 - 15 = 17 stands
    // for 32/64. Byte 255 would give 0, which means no aspect, hence the lower bound of 1.
    const int inverted = (64 * 64 + (aspect + 15) / 2) / (aspect + 15) - 15;
    return static_cast<GifByteType>(std::clamp(inverted, 1, 255));
}

TurnResult CopyExtension(GifFileType* in, GifFileType* out)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(in, &code, &block) == GIF_ERROR)
        return TurnResult::Unreadable;
    if (EGifPutExtensionLeader(out, code) == GIF_ERROR)
        return TurnResult::FileError;
    // Each block starts with its own length byte, and a null block marks the end of the extension.
    // An extension without blocks still gets its leader and trailer.
    while (block != nullptr) {
        if (EGifPutExtensionBlock(out, block[0], block + 1) == GIF_ERROR)
            return TurnResult::FileError;
        if (DGifGetExtensionNext(in, &block) == GIF_ERROR)
            return TurnResult::Unreadable;
    }
    return EGifPutExtensionTrailer(out) == GIF_ERROR ? TurnResult::FileError : TurnResult::Turned;
}

// The two buffers belong to TurnRecords, so their memory is reused from frame to frame.
TurnResult TurnFrame(GifFileType* in, GifFileType* out, Orientation turn, std::vector<GifPixelType>& pixels,
    std::vector<GifPixelType>& turned)
{
    if (DGifGetImageDesc(in) == GIF_ERROR)
        return TurnResult::Unreadable;
    const GifImageDesc& frame = in->Image;
    if (frame.Width <= 0 || frame.Height <= 0 || !kOwnPictureBounds.AllowsSize(frame.Width, frame.Height))
        return TurnResult::Unreadable;
    // A frame's indices are held as read and as turned.
    const std::uint64_t framePixels
        = static_cast<std::uint64_t>(frame.Width) * static_cast<std::uint64_t>(frame.Height);
    if (!kOwnPictureBounds.AllowsBytes(2 * framePixels, framePixels))
        return TurnResult::Unreadable;
    // A frame that reaches past the screen would be turned off it.
    if (frame.Left < 0 || frame.Top < 0 || frame.Left + frame.Width > in->SWidth
        || frame.Top + frame.Height > in->SHeight)
        return TurnResult::WouldLoseContent;
    const auto size = static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height);
    pixels.resize(size);
    turned.resize(size);
    // Rows arrive in file order but are stored at their place in the picture, so the turn works on
    // plain top-to-bottom rows even for an interlaced frame.
    const bool read = ForEachRowInFileOrder(frame.Height, frame.Interlace, [&](int row) {
        return DGifGetLine(in, &pixels[static_cast<std::size_t>(row) * frame.Width], frame.Width) != GIF_ERROR;
    });
    if (!read)
        return TurnResult::Unreadable;
    const FrameRect rect
        = TurnedRect({frame.Left, frame.Top, frame.Width, frame.Height}, in->SWidth, in->SHeight, turn);
    // One index takes 8 bits and rows are packed without padding, so each stride equals the width
    // of its side.
    ReorientPixels(pixels.data(), frame.Width, frame.Width, frame.Height, 8, turned.data(), rect.width, turn);
    if (EGifPutImageDesc(out, rect.left, rect.top, rect.width, rect.height, frame.Interlace, frame.ColorMap)
        == GIF_ERROR)
        return TurnResult::FileError;
    // The turned frame stays interlaced if it was, but the passes are worked out anew from its own
    // height, which differs once the sides are swapped.
    const bool written = ForEachRowInFileOrder(rect.height, frame.Interlace, [&](int row) {
        return EGifPutLine(out, &turned[static_cast<std::size_t>(row) * rect.width], rect.width) != GIF_ERROR;
    });
    return written ? TurnResult::Turned : TurnResult::FileError;
}

TurnResult TurnRecords(GifFileType* in, GifFileType* out, Orientation turn)
{
    std::vector<GifPixelType> pixels;
    std::vector<GifPixelType> turned;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(in, &record) == GIF_ERROR)
            return TurnResult::Unreadable;
        // Stays Unreadable for a record type the switch does not handle, which ends the loop
        // below.
        TurnResult result = TurnResult::Unreadable;
        switch (record) {
        case TERMINATE_RECORD_TYPE:
            return TurnResult::Turned;
        case EXTENSION_RECORD_TYPE:
            result = CopyExtension(in, out);
            break;
        case IMAGE_DESC_RECORD_TYPE:
            result = TurnFrame(in, out, turn, pixels, turned);
            break;
        default:
            break;
        }
        if (result != TurnResult::Turned)
            return result;
    }
}

} // namespace

TurnResult TurnGifFile(InputBytes gif, Orientation turn, EncodedBytes& out)
{
    GifStreams streams{gif, 0, &out};
    int error = 0;
    const std::unique_ptr<GifFileType, ReaderCloser> in(DGifOpen(&streams, ReadInput, &error));
    if (!in || in->SWidth <= 0 || in->SHeight <= 0)
        return TurnResult::Unreadable;
    std::unique_ptr<GifFileType, WriterCloser> writer(EGifOpen(&streams, WriteOutput, &error));
    if (!writer)
        return TurnResult::FileError;
    // The version the file had: a GIF89a keeps its extensions.
    EGifSetGifVersion(writer.get(), std::memcmp(gif.data(), "GIF89a", 6) == 0);
    // Must be set before EGifPutScreenDesc, which writes the aspect byte out with the screen size.
    writer->AspectByte = TurnedAspect(in->AspectByte, turn);
    const int width = turn.transpose ? in->SHeight : in->SWidth;
    const int height = turn.transpose ? in->SWidth : in->SHeight;
    if (EGifPutScreenDesc(writer.get(), width, height, in->SColorResolution, in->SBackGroundColor, in->SColorMap)
        == GIF_ERROR)
        return TurnResult::FileError;
    if (const TurnResult result = TurnRecords(in.get(), writer.get(), turn); result != TurnResult::Turned)
        return result;
    // Closing writes the terminator and can fail, so it is done here where the result can be
    // checked; release() keeps WriterCloser from closing the handle a second time.
    return EGifCloseFile(writer.release(), &error) == GIF_ERROR ? TurnResult::FileError : TurnResult::Turned;
}
