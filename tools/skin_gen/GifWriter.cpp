/*
 * Builds an animated GIF in memory from one shared palette and a list of full-size indexed frames.
 * WriteGif appends the header, colour table and loop extension, then each frame's control block,
 * descriptor and pixel data. WriteLzw turns a frame's indices into codes, and CodePacker cuts
 * those into length-prefixed blocks. They all append to the same string, so call order is file
 * order.
 */
#include "GifWriter.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace mlt::skin {
namespace {

void PutWord(std::string& out, int value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Packs variable-width codes least significant bit first into 255-byte sub-blocks.
class CodePacker {
public:
    explicit CodePacker(std::string& out) : m_out(out) {}

    void Put(int code, int width)
    {
        // At most 7 bits are left over between calls, so a 12-bit code makes 19 at most and fits
        // the 32-bit buffer.
        m_bits |= static_cast<std::uint32_t>(code) << m_bitCount;
        m_bitCount += width;
        while (m_bitCount >= 8) {
            PutByte(static_cast<char>(m_bits & 0xFF));
            m_bits >>= 8;
            m_bitCount -= 8;
        }
    }

    void Finish()
    {
        if (m_bitCount > 0)
            PutByte(static_cast<char>(m_bits & 0xFF));
        // An empty block is skipped because its zero length would itself read as the terminator.
        if (!m_block.empty()) {
            m_out += static_cast<char>(m_block.size());
            m_out += m_block;
        }
        m_out += '\0';
    }

private:
    void PutByte(char byte)
    {
        m_block += byte;
        if (m_block.size() == 255) {
            m_out += static_cast<char>(255);
            m_out += m_block;
            m_block.clear();
        }
    }

    std::string& m_out;
    std::string m_block;
    std::uint32_t m_bits = 0;
    int m_bitCount = 0;
};

// LZW as GIF decoders expect it: the code width grows once the next free code no longer fits, checked after
// every emitted code; a full table is cleared.
void WriteLzw(std::string& out, const std::vector<std::uint8_t>& indices, int minCodeSize)
{
    out += static_cast<char>(minCodeSize);
    CodePacker packer(out);
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    int nextCode = endCode + 1;
    int width = minCodeSize + 1;
    const auto emit = [&](int code) {
        packer.Put(code, width);
        // With minCodeSize 2, codes start at 6 and 3 bits wide. Adding 6 and 7 brings nextCode to
        // 8, yet the next code still goes out in 3 bits and only then does the width become 4,
        // because the decoder's table lags one entry behind.
        if (nextCode >= (1 << width) && width < 12)
            ++width;
    };
    std::unordered_map<std::uint32_t, int> table; // (prefix code << 8 | next index) -> code
    emit(clearCode);
    int prefix = -1;
    for (const std::uint8_t index : indices) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8) | index;
        if (const auto found = table.find(key); found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(prefix);
        if (nextCode < 4095) {
            table.emplace(key, nextCode++);
        } else {
            // The clear code must go out at the old width, before the reset below, as the decoder
            // narrows only after reading it.
            emit(clearCode);
            table.clear();
            nextCode = endCode + 1;
            width = minCodeSize + 1;
        }
        prefix = index;
    }
    // The prefix is still -1 only if there were no indices.
    if (prefix >= 0)
        emit(prefix);
    emit(endCode);
    packer.Finish();
}

} // namespace

std::string WriteGif(
    int width, int height, const std::vector<std::uint32_t>& palette, const std::vector<GifFrame>& frames)
{
    if (palette.empty() || palette.size() > 256)
        throw std::invalid_argument("a GIF palette holds 1 to 256 colours");
    int bits = 1;
    // Five colours give 3 bits, so a table of 8 entries, the last three padded with black.
    while ((1 << bits) < static_cast<int>(palette.size()))
        ++bits;
    std::string out = "GIF89a";
    PutWord(out, width);
    PutWord(out, height);
    out += static_cast<char>(0x80 | ((bits - 1) << 4) | (bits - 1)); // global table, its size
    out += '\0'; // background index
    out += '\0'; // aspect
    for (int i = 0; i < (1 << bits); ++i) {
        const std::uint32_t rgb = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0;
        out += static_cast<char>((rgb >> 16) & 0xFF);
        out += static_cast<char>((rgb >> 8) & 0xFF);
        out += static_cast<char>(rgb & 0xFF);
    }
    out += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
    PutWord(out, 0); // loop forever
    out += '\0';
    for (const GifFrame& frame : frames) {
        if (frame.indices.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
            throw std::invalid_argument("a GIF frame must cover the whole picture");
        out += "\x21\xF9\x04";
        // Zero bytes are appended singly because a literal added as a C string ends at its first
        // NUL.
        out += '\0'; // no disposal, no transparency
        PutWord(out, frame.delayCentiseconds);
        out += '\0';
        out += '\0';
        out += '\x2C';
        PutWord(out, 0);
        PutWord(out, 0);
        PutWord(out, width);
        PutWord(out, height);
        out += '\0';
        // Two colours need 1 bit, but a code size of 1 would make the first free code 4 and widen
        // the codes straight after the clear.
        WriteLzw(out, frame.indices, std::max(bits, 2));
    }
    out += '\x3B';
    return out;
}

} // namespace mlt::skin
