#include "JpegDcOnlyWalk.h"

namespace {

// The next part and its skip table where ends is negative, else the part and table as they are. Conditional moves,
// which wait on ends for one step where masks would take three; the compiler, left to itself, turns the condition
// into a branch, which would be mispredicted once a part.
template <class Part>
void MoveOnWhereEnds(intptr_t ends, const Part*& part, const uint16_t*& skip)
{
#if defined(__x86_64__)
    asm("test %[ends], %[ends]\n\t"
        "cmovs %[nextSkip], %[skip]\n\t"
        "cmovs %[next], %[part]"
        : [part] "+r"(part), [skip] "+r"(skip)
        : [ends] "r"(ends), [next] "m"(part->next), [nextSkip] "m"(part->nextSkip)
        : "cc");
#else
    if (ends < 0) {
        skip = part->nextSkip;
        part = part->next;
    }
#endif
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
            m_parts[m_partCount++] = {dc.SkipTable(), &dc, nullptr, nullptr, true};
            m_parts[m_partCount++] = {ac.SkipTable(), &ac, nullptr, nullptr, false};
        }
    }
    for (int i = 0; i < m_partCount; ++i) {
        Part& part = m_parts[i];
        part.next = &m_parts[(i + 1) % m_partCount];
        part.nextSkip = part.next->skip;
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

void CJpegDcOnlyWalk::Walk(CJpegBitReader& reader, JpegBits& bits, int mcus)
{
#if defined(MLT_JPEG_X86_KERNELS)
    // Chosen here rather than by the loader: a resolver that the loader runs before the sanitizers' runtimes are
    // up crashes their builds at start.
    static const bool hasBmi2 = __builtin_cpu_supports("bmi2") != 0;
    if (hasBmi2) {
        WalkMcusWithBmi2(reader, bits, mcus);
        return;
    }
#endif
    WalkMcus(reader, bits, mcus);
}

[[gnu::always_inline]] inline void CJpegDcOnlyWalk::WalkMcus(CJpegBitReader& reader, JpegBits& state, int mcus)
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
    const uint16_t* skip = part->skip;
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
        // Negative when the part ends: the entry's own sign, widened as it is loaded, so that the next lookup's
        // table is chosen one step after this lookup. Masks and conditional moves rather than conditions, which
        // the compiler may turn into the very branch the walk avoids.
        intptr_t ends = static_cast<int16_t>(skip[lookahead]);
        const int entry = static_cast<int>(ends);
        const int next = k + CJpegHuffmanTable::SkipAdvance(entry);
        // Codes that would reach the last coefficient are taken one by one: what follows them belongs to the
        // next block.
        if (next > 63) [[unlikely]] {
            ends = TakeCode(bits, *part, k) ? -1 : 0;
        } else {
            bits.Skip(CJpegHuffmanTable::SkipUsedBits(entry));
            k = next;
        }
        MoveOnWhereEnds(ends, part, skip);
        const intptr_t endMask = ends >> (8 * sizeof ends - 1);
        window = reinterpret_cast<uint64_t*>(reinterpret_cast<uintptr_t>(window) + (endMask & sizeof *window));
        k = (k & ~static_cast<int>(endMask)) | static_cast<int>(endMask & 1);
    }
    reader.StoreBytes(bytes);
    state = bits;
}

#if defined(MLT_JPEG_X86_KERNELS)
// BMI2's shifts by a register take one step each where the older ones take two, and need no copy of the count
// into CL.
[[gnu::target("bmi2")]] void CJpegDcOnlyWalk::WalkMcusWithBmi2(CJpegBitReader& reader, JpegBits& bits, int mcus)
{
    WalkMcus(reader, bits, mcus);
}
#endif
