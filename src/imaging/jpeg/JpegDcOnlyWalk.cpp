#include "JpegDcOnlyWalk.h"

namespace {

// a where choose is all ones, b where it is zero.
template <class T>
T* Select(uintptr_t choose, T* a, T* b)
{
    return reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(a) & choose) | (reinterpret_cast<uintptr_t>(b) & ~choose));
}

} // namespace

bool CJpegDcOnlyWalk::Prepare(const JpegFrame& frame, const JpegScan& scan,
    const std::array<CJpegHuffmanTable, 4>& dcTables, const std::array<CJpegHuffmanTable, 4>& acTables)
{
    m_partCount = 0;
    for (int i = 0; i < scan.componentCount; ++i) {
        const JpegComponent& component = frame.components[scan.componentIndex[i]];
        const int blocks = component.h * component.v;
        if (m_partCount + 2 * blocks > kMaxParts) {
            return false;
        }
        for (int block = 0; block < blocks; ++block) {
            const CJpegHuffmanTable& dc = dcTables[component.dcTable];
            const CJpegHuffmanTable& ac = acTables[component.acTable];
            m_parts[m_partCount++] = {dc.SkipTable(), &dc, nullptr, 0, true};
            m_parts[m_partCount++] = {ac.SkipTable(), &ac, nullptr, 0, false};
        }
    }
    for (int i = 0; i < m_partCount; ++i) {
        Part& part = m_parts[i];
        part.next = &m_parts[(i + 1) % m_partCount];
        part.skipStep = reinterpret_cast<uintptr_t>(part.next->skip) - reinterpret_cast<uintptr_t>(part.skip);
    }
    m_windows.resize(static_cast<size_t>(frame.mcusAcross) * m_partCount);
    return true;
}

inline bool CJpegDcOnlyWalk::TakeCode(JpegBits& bits, const Part& part, int& k)
{
    const int symbol = part.table->DecodeSymbol(bits);
    if (part.dc) {
        bits.Skip(symbol);
        return true;
    }
    const int run = symbol >> 4;
    const int magnitude = symbol & 15;
    if (magnitude == 0 && run != 15) {
        return true;
    }
    bits.Skip(magnitude);
    k += magnitude == 0 ? 16 : run + 1;
    return k > 63;
}

void CJpegDcOnlyWalk::Walk(CJpegBitReader& reader, JpegBits& state, int mcus)
{
    // Locals whose address is never taken, so that they stay in registers: the stores of the windows could
    // otherwise alias them.
    JpegBits bits = state;
    CJpegBitReader::Bytes bytes = reader.LoadBytes(bits);
    if (bits.count < 56) {
        reader.TopUp(bits, bytes);
    }
    uint64_t* window = m_windows.data();
    uint64_t* const end = window + static_cast<size_t>(mcus) * m_partCount;
    const Part* part = m_parts.data();
    uintptr_t skip = reinterpret_cast<uintptr_t>(part->skip);
    int k = 1;
    // At the top of each step at least 28 bits are buffered, enough for the lookup; topped up, enough for any
    // code and its magnitude.
    while (window != end) {
        // The lookup's bits are there before the top-up, which thus stays off the chain from lookup to lookup.
        const uint32_t lookahead = bits.Peek(CJpegHuffmanTable::kSkipBits);
        reader.TopUp(bits, bytes);
        // Kept for every lookup, and read again for the DC parts alone: a branch on the kind of part would be
        // mispredicted as often as one on the end of the block.
        *window = bits.bits;
        // Widened as it is loaded: the mask of the part's end is taken from it without a further step on the chain
        // from lookup to lookup.
        const intptr_t wide = static_cast<int16_t>(reinterpret_cast<const uint16_t*>(skip)[lookahead]);
        const int entry = static_cast<int>(wide);
        const int next = k + CJpegHuffmanTable::SkipAdvance(entry);
        // All ones when the part ends. Masks rather than conditions, which the compiler may turn into the very
        // branch the walk avoids; the entry's sign gives it in one step, for the next lookup waits on it.
        intptr_t ends;
        // Codes that would reach the last coefficient are taken one by one: what follows them belongs to the
        // next block.
        if (next > 63) [[unlikely]] {
            ends = TakeCode(bits, *part, k) ? -1 : 0;
        } else {
            bits.Skip(CJpegHuffmanTable::SkipUsedBits(entry));
            ends = wide >> 15;
            k = next;
        }
        window += ends & 1;
        k = (k & ~static_cast<int>(ends)) | static_cast<int>(ends & 1);
        skip += static_cast<uintptr_t>(ends) & part->skipStep;
        part = Select(static_cast<uintptr_t>(ends), part->next, part);
    }
    reader.StoreBytes(bytes);
    state = bits;
}
