#pragma once
// CJpegHuffmanTable: one DC or AC code table with the lookups that decode most codes in a single step.

#include "JpegBitReader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The signed value of a magnitude category of s bits (s in 1..16): the lower half of the category is negative.
// The sign is as random as the data, so it is worked out without a branch.
inline int JpegExtend(uint32_t bits, int s)
{
    const int value = static_cast<int>(bits);
    const int negative = (value - (1 << (s - 1))) >> 31; // all ones below half the category
    return value + (negative & (1 - (1 << s)));
}

class CJpegHuffmanTable {
public:
    static constexpr int kFastBits = 11;
    static constexpr int kEndOfBlock = 64;

    // Defines the table from its 16 code counts and its values; kJpegBadHuffmanTable when the counts do not
    // describe a prefix code or a DC value is out of range.
    int Define(const uint8_t* counts, const uint8_t* values, bool dc);
    // The tables of ITU T.81 Annex K.3 for luminance (number 0) and chrominance (number 1).
    void DefineStandard(int number, bool dc);

    bool IsDefined() const { return m_defined; }
    void Clear()
    {
        m_defined = false;
        m_skip.reset();
    }

    // At least 16 bits must be buffered.
    int DecodeSymbol(JpegBits& bits) const
    {
        int entry = m_fast[bits.Peek(kFastBits)];
        if (entry == 0) {
            entry = DecodeLongSymbol(bits.Peek(16));
        }
        bits.Skip(entry >> 8);
        return entry & 0xFF;
    }

    // The difference a DC code and its magnitude bits give; at least 32 bits must be buffered, or as many as the
    // two need.
    int DecodeDcDifference(JpegBits& bits) const
    {
        if (const int32_t fast = FastValue(bits.Peek(kFastBits)); fast != 0) {
            bits.Skip(fast & 0xFF);
            return fast >> 16;
        }
        const int size = DecodeSymbol(bits);
        return size != 0 ? JpegExtend(bits.Take(size), size) : 0;
    }

    // A code and its magnitude bits together, when both fit in kFastBits; 0 otherwise. Holds
    // value << 16 | advance << 8 | bit count. For AC tables, advance is the run of zeros plus one (16 for a run
    // of sixteen zeros, kEndOfBlock for the end of the block: enough to step past the last coefficient); for DC
    // tables it is 0 and value is the difference.
    int32_t FastValue(uint32_t lookahead) const { return m_fastValue[lookahead]; }

    // For blocks whose AC coefficients are read and dropped, looked up in the next kSkipBits bits. For AC tables:
    // as many whole codes as start and end within them, each with its magnitude bits, which need not lie within
    // them (they are passed over unread); the entry holds end-of-block << 15 | advance << 6 | bit count, where
    // advance is how many coefficient positions the codes cover. For DC tables: the one code, when its magnitude
    // has at most 15 bits, as 1 << 15 | magnitude bits << 6 | bit count: the DC part of a block always ends with
    // it. Where not even one code lies within the bits, the entry is kSkipNoCode, whose advance no block has
    // room for. The bit count is at most kSkipMaxBits and bit 5 stays clear, so that the entry's low six bits are
    // the count: a shift takes them without a mask. The end flag is the sign of the entry as an int16_t, from
    // which a shift makes a mask. Made on demand, as it pays for itself only on pictures with more blocks than it
    // has entries, and shared by the decoders of every thread that meet the same table: most pictures of a camera
    // or an encoder carry the same.
    static constexpr int kSkipBits = 13;
    static constexpr int kSkipMaxBits = kSkipBits + 15;
    static constexpr int kSkipEndsPart = 1 << 15;
    static constexpr int kSkipNoCode = 63 << 6;
    static int SkipUsedBits(int entry) { return entry & 63; }
    static int SkipAdvance(int entry) { return (entry >> 6) & 63; }
    static int SkipMagnitudeBits(int entry) { return (entry >> 6) & 15; }
    static bool SkipEndsBlock(int entry) { return (entry & kSkipEndsPart) != 0; }
    void PrepareSkip();
    // The table, or null before PrepareSkip.
    const uint16_t* SkipTable() const { return m_skip.get(); }
    // The skip tables kept for later decoders.
    static constexpr int kSharedSkipTables = 8;

private:
    // length << 8 | symbol for a code longer than kFastBits, from the next 16 bits.
    int DecodeLongSymbol(uint32_t code) const;
    // The fast entries of one short code, whose lookahead patterns start at first.
    void FillFastValue(int first, int span, int length, int symbol, bool dc);
    std::shared_ptr<const uint16_t[]> MakeSkipTable() const;
    // The length of the code at the top of the kSkipBits-bit window and its symbol; length 0 when none lies within.
    std::pair<int, int> CodeWithin(uint32_t window, int left) const;

    bool m_defined = false;
    // Filled by Define before any use; left uninitialised so that a decoder costs nothing to construct.
    std::array<uint8_t, 256> m_values;
    // The code counts and values as defined, which name the table in the shared skip tables.
    std::vector<uint8_t> m_definition;
    std::array<uint16_t, 1 << kFastBits> m_fast;
    std::array<int32_t, 1 << kFastBits> m_fastValue;
    std::shared_ptr<const uint16_t[]> m_skip;
    // End[l]: one past the last code of length l, left-aligned to 16 bits; ValueOffset[l] maps a code of
    // length l to its value's index.
    std::array<uint32_t, 18> m_codeEnd{};
    std::array<int, 17> m_valueOffset{};
};
