/*
 * Turns a JPEG Huffman definition, the number of codes per length plus their symbols, into lookup
 * tables for decoding. Define checks the definition and fills the direct tables indexed by the
 * next bits of the stream; codes too long for those are found by DecodeLongSymbol from per-length
 * limits. PrepareSkip adds a table that tells how many bits and coefficients a lookahead passes
 * over, taken from a mutex-guarded cache common to the process and keyed by the definition's
 * bytes. Define drops the skip table, so PrepareSkip has to follow each successful Define that
 * needs one.
 */
#include "JpegHuffmanTable.h"

#include "JpegTypes.h"

#include <algorithm>
#include <mutex>

namespace {

// ITU T.81 Annex K.3, tables K.3 to K.6.
constexpr uint8_t kDcLumaCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kDcChromaCounts[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
// Both DC count lists add up to 12, so one symbol list serves luma and chroma.
constexpr uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kAcLumaCounts[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr uint8_t kAcLumaValues[162] = {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13,
    0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
    0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57,
    0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
    0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4,
    0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4,
    0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr uint8_t kAcChromaCounts[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr uint8_t kAcChromaValues[162] = {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51,
    0x07, 0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0,
    0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29,
    0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56,
    0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79,
    0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a,
    0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2,
    0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3,
    0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// The skip tables made last, each under the definition of its Huffman table; the oldest gives way.
class CSharedSkipTables {
public:
    // Slots not yet filled have an empty definition, which cannot match a stored key of 17 bytes
    // or more.
    std::shared_ptr<const uint16_t[]> Find(const std::vector<uint8_t>& definition)
    {
        std::lock_guard hold(m_lock);
        for (const Entry& entry : m_entries) {
            if (entry.definition == definition) {
                return entry.table;
            }
        }
        return nullptr;
    }

    // Slots are reused in turn, whether or not Find hit them lately. An overwritten table lives on
    // while a Huffman table still holds its shared pointer.
    void Keep(const std::vector<uint8_t>& definition, std::shared_ptr<const uint16_t[]> table)
    {
        std::lock_guard hold(m_lock);
        Entry& entry = m_entries[m_next];
        m_next = (m_next + 1) % CJpegHuffmanTable::kSharedSkipTables;
        entry.definition = definition;
        entry.table = std::move(table);
    }

private:
    struct Entry {
        std::vector<uint8_t> definition;
        std::shared_ptr<const uint16_t[]> table;
    };

    std::mutex m_lock;
    std::array<Entry, CJpegHuffmanTable::kSharedSkipTables> m_entries;
    int m_next = 0;
};

CSharedSkipTables& SharedSkipTables()
{
    static CSharedSkipTables tables;
    return tables;
}

} // namespace

// Reads 16 counts and then as many values as they add up to, so the caller must have that many
// bytes. A failure leaves the table undefined, since m_defined is set only at the end.
int CJpegHuffmanTable::Define(const uint8_t* counts, const uint8_t* values, bool dc)
{
    m_defined = false;
    m_skip.reset();
    int total = 0;
    for (int length = 1; length <= 16; ++length) {
        total += counts[length - 1];
    }
    // Sixteen byte counts can add up to 4080, so the sum is checked before any value is read or
    // stored.
    if (total > 256) {
        return kJpegBadHuffmanTable;
    }
    for (int i = 0; i < total; ++i) {
        if (dc && values[i] > 16) {
            return kJpegBadHuffmanTable;
        }
        m_values[i] = values[i];
    }
    m_definition.assign(counts, counts + 16);
    // The table class is part of the key: equal counts and values give different skip tables for
    // DC and AC. MakeSkipTable reads it back at index 16.
    m_definition.push_back(dc ? 1 : 0);
    m_definition.insert(m_definition.end(), values, values + total);

    // Canonical codes ascend, so the lookahead patterns of the short codes are consecutive from 0.
    uint32_t code = 0;
    int index = 0;
    int filled = 0;
    for (int length = 1; length <= 16; ++length) {
        const int count = counts[length - 1];
        // No code may be all ones, so the code after this length's last must still fit in the length.
        if (code + count >= (1u << length)) {
            return kJpegBadHuffmanTable;
        }
        // Code plus offset gives the symbol's index. In the standard luma DC table the 3-bit codes
        // start at 2 (010) with index 1, so the offset is -1.
        m_valueOffset[length] = index - static_cast<int>(code);
        // A short code owns every pattern that begins with it. The check above also keeps these
        // spans inside the table.
        if (length <= kFastBits) {
            const int span = 1 << (kFastBits - length);
            for (int i = 0; i < count; ++i, filled += span) {
                const int symbol = m_values[index + i];
                std::fill_n(m_fast.begin() + filled, span, static_cast<uint16_t>((length << 8) | symbol));
                FillFastValue(filled, span, length, symbol, dc);
            }
        }
        code += count;
        index += count;
        // The first code past this length, left-aligned to 16 bits: for the same 3-bit codes, 7 <<
        // 13 = 0xE000. Lookups compare against it without shifting the stream bits for each
        // length.
        m_codeEnd[length] = code << (16 - length);
        code <<= 1;
    }
    m_codeEnd[17] = 0xFFFFFFFF;
    // Zero marks the start of a longer code or of none; real entries have a length of at least 1.
    // This also clears what an earlier definition left.
    std::fill(m_fast.begin() + filled, m_fast.end(), uint16_t{0});
    std::fill(m_fastValue.begin() + filled, m_fastValue.end(), 0);
    m_defined = true;
    return kJpegOk;
}

// Packs value, advance and total bits into one entry, so a single lookup yields a whole
// coefficient. Zero means that the lookahead cannot settle it.
void CJpegHuffmanTable::FillFastValue(int first, int span, int length, int symbol, bool dc)
{
    int32_t* out = m_fastValue.data() + first;
    const int run = dc ? 0 : symbol >> 4;
    const int size = dc ? symbol : symbol & 15;
    if (size == 0) {
        // A DC difference of zero; for AC the end of the block or a run of sixteen zeros (the other AC codes
        // without magnitude are end-of-band runs, which sequential scans do not have: the slow path ends there).
        const int advance = dc ? 0 : (run == 0 ? kEndOfBlock : (run == 15 ? 16 : -1));
        std::fill_n(out, span, advance >= 0 ? advance * 256 + length : 0);
        return;
    }
    if (length + size > kFastBits) {
        std::fill_n(out, span, 0);
        return;
    }
    const int advance = dc ? 0 : run + 1;
    // The bits after the code select the magnitude, so each magnitude gets an equal share of the
    // span.
    const int part = span >> size;
    for (uint32_t magnitude = 0; magnitude < (1u << size); ++magnitude) {
        // Adding keeps the low half intact for negative values: -1 with advance 1 and 4 bits is
        // -65536 + 256 + 4, whose low sixteen bits are 0x0104.
        std::fill_n(out + magnitude * part, part, JpegExtend(magnitude, size) * 65536 + advance * 256 + length + size);
    }
}

void CJpegHuffmanTable::PrepareSkip()
{
    if (m_skip != nullptr) {
        return;
    }
    m_skip = SharedSkipTables().Find(m_definition);
    // The table is built outside the cache's lock, so two threads may both miss and each keep an
    // equal copy.
    if (m_skip == nullptr) {
        m_skip = MakeSkipTable();
        SharedSkipTables().Keep(m_definition, m_skip);
    }
}

// Finds the code at the top of a kSkipBits-wide window, of which only the first left bits are
// real. Length 0 means that no code ends within them.
std::pair<int, int> CJpegHuffmanTable::CodeWithin(uint32_t window, int left) const
{
    const uint32_t aligned = window << (16 - kSkipBits);
    int length = 1;
    while (length <= left && aligned >= m_codeEnd[length]) {
        ++length;
    }
    if (length > left) {
        return {0, 0};
    }
    return {length, m_values[m_valueOffset[length] + static_cast<int>(aligned >> (16 - length))]};
}

std::shared_ptr<const uint16_t[]> CJpegHuffmanTable::MakeSkipTable() const
{
    const auto skip = std::make_shared<uint16_t[]>(1 << kSkipBits);
    const bool dc = m_definition[16] != 0;
    for (uint32_t lookahead = 0; lookahead < (1u << kSkipBits); ++lookahead) {
        if (dc) {
            const auto [length, size] = CodeWithin(lookahead, kSkipBits);
            // For DC the middle field holds the magnitude size instead of an advance. Luma code
            // 010 has size 1, giving 1 << 6 | 4 plus the end flag.
            skip[lookahead] = length != 0 && size <= 15
                ? static_cast<uint16_t>(kSkipEndsPart | size << 6 | (length + size))
                : kSkipNoCode;
            continue;
        }
        int used = 0;
        int advance = 0;
        bool endOfBlock = false;
        // Only the codes must lie within the lookahead; the magnitude bits after the last one may run past it.
        while (!endOfBlock && used < kSkipBits) {
            // Drops the bits already used; the zeros shifted in are kept out of the match by the
            // reduced limit.
            const auto [length, symbol] = CodeWithin((lookahead << used) & ((1u << kSkipBits) - 1), kSkipBits - used);
            if (length == 0) {
                break;
            }
            const int run = symbol >> 4;
            const int size = symbol & 15;
            const int covered = size != 0 ? run + 1 : (run == 15 ? 16 : 0);
            // Stops before the code that would exceed 63, the largest advance that fits the six
            // bits above the bit count.
            if (advance + covered > 63) {
                break;
            }
            used += length + size;
            advance += covered;
            endOfBlock = size == 0 && run != 15;
        }
        // With the standard luma table, 00 1 1010 is a size-1 coefficient and an end of block: 7
        // bits, advance 1, end flag set.
        skip[lookahead]
            = static_cast<uint16_t>(used == 0 ? kSkipNoCode : (endOfBlock ? kSkipEndsPart : 0) | advance << 6 | used);
    }
    return skip;
}

// Any number other than 0 selects the chroma tables.
void CJpegHuffmanTable::DefineStandard(int number, bool dc)
{
    if (dc) {
        Define(number == 0 ? kDcLumaCounts : kDcChromaCounts, kDcValues, true);
    } else {
        Define(number == 0 ? kAcLumaCounts : kAcChromaCounts, number == 0 ? kAcLumaValues : kAcChromaValues, false);
    }
}

// Takes 16 left-aligned bits that m_fast could not resolve; the search therefore starts just past
// kFastBits. The result has the layout of an m_fast entry, length above symbol.
int CJpegHuffmanTable::DecodeLongSymbol(uint32_t code) const
{
    int length = kFastBits + 1;
    while (length <= 16 && code >= m_codeEnd[length]) {
        ++length;
    }
    if (length > 16) {
        // Not a code of this table: corrupt data, read as a zero symbol.
        return 16 << 8;
    }
    return length << 8 | m_values[m_valueOffset[length] + static_cast<int>(code >> (16 - length))];
}
