#pragma once
// CJpegDcOnlyWalk: reads the DC differences of a run of MCUs whose blocks are each reduced to their DC value,
// passing over the AC codes between them with the Huffman tables' skip tables.
//
// A block is two parts, its DC code and its AC codes; every lookup either stays in its part or ends it, and the
// walk moves to the next part without a branch. A loop that stopped at each end of block would have its exit
// mispredicted once a block, which costs about as much as the block's lookups themselves.

#include "JpegBitReader.h"
#include "JpegFrame.h"
#include "JpegHuffmanTable.h"

#include <array>
#include <cstdint>
#include <vector>

class CJpegDcOnlyWalk {
public:
    static constexpr int kMaxBlocks = 4 * 16; // in an MCU
    // Lays out the parts of the scan's MCU, whose tables must have their skip tables prepared, and room for the
    // differences of a row of MCUs. False when an MCU has more blocks than the walk holds. May throw
    // std::bad_alloc.
    bool Prepare(const JpegFrame& frame, const JpegScan& scan, const std::array<CJpegHuffmanTable, 4>& dcTables,
        const std::array<CJpegHuffmanTable, 4>& acTables);

    // Reads the codes of the next `mcus` MCUs (at most a row), the bits of the scan's data as the block decoder
    // takes them.
    void Walk(CJpegBitReader& reader, JpegBits& bits, int mcus);

    // The DC difference of the walk's block in scan order, counted from the first of the last Walk, whose DC
    // codes come from table.
    int DcDifference(int block, const CJpegHuffmanTable& table) const
    {
        // The bits buffered when the block's DC code was looked up: at least 56, more than the code and its
        // magnitude.
        const uint64_t window = m_windows[2 * static_cast<size_t>(block)];
        const int entry = table.SkipTable()[window >> (64 - CJpegHuffmanTable::kSkipBits)];
        if (entry == CJpegHuffmanTable::kSkipNoCode) [[unlikely]] {
            JpegBits bits{window, 64};
            return table.DecodeDcDifference(bits);
        }
        // The magnitude follows the code; its sign is as random as the data, so it is not taken with a branch.
        const int size = CJpegHuffmanTable::SkipMagnitudeBits(entry);
        const int codeLength = CJpegHuffmanTable::SkipUsedBits(entry) - size;
        const int magnitude = static_cast<int>(((window << codeLength) >> 1) >> (63 - size));
        const int negative = (magnitude - ((1 << size) >> 1)) >> 31; // all ones in the lower half of the category
        return magnitude - (negative & ((1 << size) - 1));
    }

private:
    // The walk itself, built once for any processor and once for those with BMI2.
    void WalkMcus(CJpegBitReader& reader, JpegBits& bits, int mcus);
    void WalkMcusWithBmi2(CJpegBitReader& reader, JpegBits& bits, int mcus);

    struct Part {
        const uint16_t* skip;
        const CJpegHuffmanTable* table;
        const Part* next;
        // The next part's skip table, taken while this part's lookup is under way.
        const uint16_t* nextSkip;
        bool dc;
    };

    // A code taken on its own, where the skip table has no entry for the bits or the block's last coefficient is
    // near; at least 32 bits must be buffered. True when it ends the part; k is the AC position. A DC code's
    // magnitude is passed over, to be read from the window kept.
    [[gnu::always_inline]] static bool TakeCode(JpegBits& bits, const Part& part, int& k);

    static constexpr int kMaxParts = 2 * kMaxBlocks;
    std::array<Part, kMaxParts> m_parts{};
    int m_partCount = 0;
    // One slot for each part: the bits buffered when a DC part's code was looked up, from which its difference is
    // read; an AC part's holds what its last lookup left.
    std::vector<uint64_t> m_windows;
};
