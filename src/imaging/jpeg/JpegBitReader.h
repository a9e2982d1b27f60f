#pragma once
// CJpegBitReader: the entropy-coded bits of a scan, most significant first, with stuffed zero bytes removed.
// At a marker it supplies zero bits, as decoders customarily do for a scan cut short; at the physical end of
// the data it supplies zero bits too but counts them, so that a decoder can tell whether what it decoded came
// from the data alone (PassedEnd) and end the scan with kJpegEndOfData where it did not.
//
// The block decoders take the bit buffer out as a JpegBits value (Load), work on it and put it back (Store):
// a value that never has its address taken stays in registers through the hot loops.

#include "JpegByteReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

struct JpegBits {
    uint64_t bits = 0; // left-aligned; the bits below `count` are zero
    int count = 0;

    // n in 1..32; at least n bits must be buffered.
    uint32_t Peek(int n) const { return static_cast<uint32_t>(bits >> (64 - n)); }
    void Skip(int n)
    {
        bits <<= n;
        count -= n;
    }
    uint32_t Take(int n)
    {
        const uint32_t value = Peek(n);
        Skip(n);
        return value;
    }
};

class CJpegBitReader {
public:
    explicit CJpegBitReader(CJpegByteReader& bytes) : m_bytes(&bytes) {}

    // Drops buffered bits, as at the start of a scan or a restart interval.
    void Reset()
    {
        m_state = {};
        m_atMarker = false;
        m_padding = 0;
    }

    // True once the decoder has taken a bit from beyond the end of the data.
    bool PassedEnd(const JpegBits& state) const { return m_overrun || state.count < m_padding; }
    bool PassedEnd() const { return PassedEnd(m_state); }

    JpegBits Load() const { return m_state; }
    void Store(JpegBits state) { m_state = state; }

    // Guarantees at least `wanted` bits (up to 32) in the buffer; a refill tops it up to 57 or more. The slow
    // refill stays out of line and works on values, so that the caller's state never leaves its registers.
    [[gnu::always_inline]] void Ensure(JpegBits& state, int wanted = 32)
    {
        if (state.count < wanted) {
            state = Refill(state);
        }
    }

    // The view of the data that TopUp works on, taken out like the bit buffer to stay in registers through a loop:
    // the cursor, the end of the bytes that may be read eight at a time (the cursor itself at a marker) and the
    // last cursor from which eight bytes before the next 0xFF can be read, as an address (0 where there is none),
    // which the fast top-up tests in one comparison.
    struct Bytes {
        const uint8_t* cursor;
        const uint8_t* wholeEnd;
        uintptr_t lastClean;
    };
    Bytes LoadBytes(const JpegBits& state) const
    {
        const uint8_t* cursor = m_bytes->Cursor();
        const uint8_t* limit = m_bytes->Limit();
        // A full buffer has no room for the fast top-up's byte: the byte path tops up until the next reload.
        if (m_atMarker || state.count > 63) {
            return {cursor, cursor, 0};
        }
        return {cursor, limit, LastClean(cursor, limit)};
    }
    void StoreBytes(const Bytes& bytes) { m_bytes->Advance(static_cast<int>(bytes.cursor - m_bytes->Cursor())); }

    // Tops the buffer up to at least 56 bits. Unlike Ensure it has no branch that depends on the bits
    // taken, which a loop of few steps a refill would mispredict often: it puts in the whole bytes that fit, and
    // the bytes after them as well, unaccounted; those are the data's own next bits, which a later refill puts in
    // again. Only eight bytes that hold a 0xFF take a slower path.
    [[gnu::always_inline]] void TopUp(JpegBits& state, Bytes& bytes)
    {
        if (reinterpret_cast<uintptr_t>(bytes.cursor) <= bytes.lastClean) [[likely]] {
            uint64_t raw;
            std::memcpy(&raw, bytes.cursor, sizeof raw);
            state.bits |= __builtin_bswap64(raw) >> state.count;
            // The whole bytes that fit; 63 - count is count ^ 63 for a count below 64, and unsigned it steps the
            // address without being widened first.
            bytes.cursor += (static_cast<unsigned>(state.count) ^ 63u) >> 3;
            state.count |= 56;
            return;
        }
        TopUpNearFf(state, bytes);
    }

    // A single bit, for the refinement scans.
    int TakeBit(JpegBits& state)
    {
        Ensure(state, 1);
        return static_cast<int>(state.Take(1));
    }

private:
    // TopUp where the eight bytes hold a 0xFF: the bytes before it go in while they are enough.
    [[gnu::always_inline]] void TopUpNearFf(JpegBits& state, Bytes& bytes)
    {
        if (bytes.wholeEnd - bytes.cursor >= 8) {
            uint64_t raw;
            std::memcpy(&raw, bytes.cursor, sizeof raw);
            const uint64_t marked = FfMarks(raw);
            const int whole = (63 - state.count) >> 3;
            if ((marked & ((uint64_t{1} << (8 * whole)) - 1)) == 0) {
                const uint64_t clean = ((marked & (0 - marked)) >> 7) - 1; // the bytes before the first 0xFF
                state.bits |= __builtin_bswap64(raw & clean) >> state.count;
                bytes.cursor += whole;
                state.count |= 56;
                return;
            }
            if (TakeStuffedFf(state, bytes, raw, marked, whole)) {
                return;
            }
        }
        if (state.count <= 56) {
            StoreBytes(bytes);
            state = RefillByBytes(state);
            bytes = LoadBytes(state);
        }
    }

    // Where the first 0xFF of the eight bytes, among the whole bytes wanted, is a stuffed one (most are): the bytes
    // up to it and those after its stuffed zero go in together, up to the next 0xFF, as long as they make 56 bits.
    // Otherwise false, with nothing changed, for the byte path.
    [[gnu::always_inline]] bool TakeStuffedFf(JpegBits& state, Bytes& bytes, uint64_t raw, uint64_t marked, int whole)
    {
        const int ff = __builtin_ctzll(marked) >> 3;
        if (bytes.wholeEnd - bytes.cursor < 9 || bytes.cursor[ff + 1] != 0x00) {
            return false;
        }
        uint64_t following; // from the stuffed zero on, the bytes one place later stand where the data has them
        std::memcpy(&following, bytes.cursor + 1, sizeof following);
        const uint64_t throughFf = ((marked & (0 - marked)) << 1) - 1;
        const uint64_t unstuffed = (raw & throughFf) | (following & ~throughFf);
        const uint64_t later = FfMarks(unstuffed & ~throughFf);
        const uint64_t clean = later == 0 ? ~uint64_t{0} : ((later & (0 - later)) >> 7) - 1;
        const int taken = std::min(whole, later == 0 ? 8 : __builtin_ctzll(later) >> 3);
        if (state.count + 8 * taken < 56) {
            return false;
        }
        state.bits |= __builtin_bswap64(unstuffed & clean) >> state.count;
        state.count += 8 * taken;
        bytes.cursor += taken + 1;
        bytes.lastClean = LastClean(bytes.cursor, bytes.wholeEnd);
        return true;
    }

    // The last cursor from which eight bytes before the next 0xFF can be read, as an address; 0 where there is none.
    static uintptr_t LastClean(const uint8_t* cursor, const uint8_t* limit)
    {
        const void* ff = std::memchr(cursor, 0xFF, static_cast<size_t>(limit - cursor));
        const uint8_t* cleanEnd = ff != nullptr ? static_cast<const uint8_t*>(ff) : limit;
        return cleanEnd - cursor >= 8 ? reinterpret_cast<uintptr_t>(cleanEnd - 8) : 0;
    }

    // Eight bytes are looked at together: the ones before the first 0xFF are data as they stand and go in at
    // once; only a 0xFF in first place (a stuffed byte or a marker) takes the byte-by-byte path.
    [[gnu::always_inline]] JpegBits Refill(JpegBits state)
    {
        const uint8_t* cursor = m_bytes->Cursor();
        if (m_bytes->Limit() - cursor >= 8 && !m_atMarker) {
            uint64_t raw;
            std::memcpy(&raw, cursor, sizeof raw);
            const int clean = BytesBeforeFf(raw);
            if (clean > 0) {
                const int bytes = std::min((64 - state.count) >> 3, clean);
                const uint64_t chunk = __builtin_bswap64(raw) & (~uint64_t{0} << (64 - 8 * bytes));
                state.bits |= chunk >> state.count;
                state.count += 8 * bytes;
                m_bytes->Advance(bytes);
                return state;
            }
        }
        return RefillByBytes(state);
    }

    [[gnu::noinline]] JpegBits RefillByBytes(JpegBits state)
    {
        while (state.count <= 56) {
            if (!AddByte(state)) {
                if (m_hitEnd) {
                    // The bits still buffered are the data's, followed by the zeros added before.
                    m_overrun = m_overrun || state.count < m_padding;
                    m_padding = m_overrun ? 64 : m_padding + 64 - state.count;
                }
                state.count = 64; // the rest reads as zero bits
                break;
            }
        }
        return state;
    }

    // How many of the eight bytes, in memory order (little-endian), come before the first 0xFF; 8 when none is.
    // The borrow of the zero-byte test only runs towards later bytes, so the first byte it marks is exact.
    static int BytesBeforeFf(uint64_t raw)
    {
        const uint64_t marked = FfMarks(raw);
        return marked == 0 ? 8 : __builtin_ctzll(marked) >> 3;
    }

    // The top bit of each 0xFF byte, exact up to the first: the others may be marked too.
    static uint64_t FfMarks(uint64_t raw)
    {
        const uint64_t inverted = ~raw;
        return (inverted - 0x0101010101010101ULL) & ~inverted & 0x8080808080808080ULL;
    }

    // Adds one data byte; false at a marker or at the end of the data.
    bool AddByte(JpegBits& state)
    {
        if (m_atMarker || m_hitEnd) {
            return false;
        }
        const int buffered = m_bytes->Available();
        const uint8_t* cursor = m_bytes->Cursor();
        // A last 0xFF is half of a stuffed byte or of a marker: the data ends before it.
        if (buffered < 1 || (buffered < 2 && cursor[0] == 0xFF)) {
            m_hitEnd = true;
            return false;
        }
        const uint8_t value = cursor[0];
        if (value == 0xFF) {
            if (cursor[1] != 0x00) {
                m_atMarker = true; // left unread for the marker loop
                return false;
            }
            m_bytes->Advance(2);
        } else {
            m_bytes->Advance(1);
        }
        state.bits |= static_cast<uint64_t>(value) << (56 - state.count);
        state.count += 8;
        return true;
    }

    CJpegByteReader* m_bytes;
    JpegBits m_state;
    bool m_atMarker = false;
    bool m_hitEnd = false;
    int m_padding = 0; // zero bits at the end of the buffer that lie beyond the data
    bool m_overrun = false; // bits beyond the data were taken
};
