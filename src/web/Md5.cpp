#include "Md5.h"

#include "Unicode.h"

#include <cstring>
#include <string.h>

namespace {

constexpr std::uint32_t kSine[64] = {
    0xd76aa478,
    0xe8c7b756,
    0x242070db,
    0xc1bdceee,
    0xf57c0faf,
    0x4787c62a,
    0xa8304613,
    0xfd469501,
    0x698098d8,
    0x8b44f7af,
    0xffff5bb1,
    0x895cd7be,
    0x6b901122,
    0xfd987193,
    0xa679438e,
    0x49b40821,
    0xf61e2562,
    0xc040b340,
    0x265e5a51,
    0xe9b6c7aa,
    0xd62f105d,
    0x02441453,
    0xd8a1e681,
    0xe7d3fbc8,
    0x21e1cde6,
    0xc33707d6,
    0xf4d50d87,
    0x455a14ed,
    0xa9e3e905,
    0xfcefa3f8,
    0x676f02d9,
    0x8d2a4c8a,
    0xfffa3942,
    0x8771f681,
    0x6d9d6122,
    0xfde5380c,
    0xa4beea44,
    0x4bdecfa9,
    0xf6bb4b60,
    0xbebfbc70,
    0x289b7ec6,
    0xeaa127fa,
    0xd4ef3085,
    0x04881d05,
    0xd9d4d039,
    0xe6db99e5,
    0x1fa27cf8,
    0xc4ac5665,
    0xf4292244,
    0x432aff97,
    0xab9423a7,
    0xfc93a039,
    0x655b59c3,
    0x8f0ccc92,
    0xffeff47d,
    0x85845dd1,
    0x6fa87e4f,
    0xfe2ce6e0,
    0xa3014314,
    0x4e0811a1,
    0xf7537e82,
    0xbd3af235,
    0x2ad7d2bb,
    0xeb86d391,
};

constexpr int kShift[64] = {
    7,
    12,
    17,
    22,
    7,
    12,
    17,
    22,
    7,
    12,
    17,
    22,
    7,
    12,
    17,
    22,
    5,
    9,
    14,
    20,
    5,
    9,
    14,
    20,
    5,
    9,
    14,
    20,
    5,
    9,
    14,
    20,
    4,
    11,
    16,
    23,
    4,
    11,
    16,
    23,
    4,
    11,
    16,
    23,
    4,
    11,
    16,
    23,
    6,
    10,
    15,
    21,
    6,
    10,
    15,
    21,
    6,
    10,
    15,
    21,
    6,
    10,
    15,
    21,
};

std::uint32_t RotateLeft(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

void Transform(std::uint32_t state[4], const unsigned char block[64])
{
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = std::uint32_t(block[i * 4]) | (std::uint32_t(block[i * 4 + 1]) << 8)
            | (std::uint32_t(block[i * 4 + 2]) << 16) | (std::uint32_t(block[i * 4 + 3]) << 24);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const std::uint32_t next = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

void Md5Init(Md5Context* context)
{
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    context->bitCount[0] = context->bitCount[1] = 0;
    std::memset(context->buffer, 0, sizeof context->buffer);
}

void Md5Update(Md5Context* context, const unsigned char* input, size_t length)
{
    size_t fill = (context->bitCount[0] >> 3) & 0x3F;
    const std::uint64_t bits
        = (std::uint64_t(context->bitCount[1]) << 32 | context->bitCount[0]) + (std::uint64_t(length) << 3);
    context->bitCount[0] = static_cast<std::uint32_t>(bits);
    context->bitCount[1] = static_cast<std::uint32_t>(bits >> 32);
    size_t i = 0;
    if (fill + length >= 64) {
        const size_t head = 64 - fill;
        std::memcpy(context->buffer + fill, input, head);
        Transform(context->state, context->buffer);
        for (i = head; i + 64 <= length; i += 64)
            Transform(context->state, input + i);
        fill = 0;
    }
    if (i < length)
        std::memcpy(context->buffer + fill, input + i, length - i);
}

void Md5Final(Md5Context* context)
{
    unsigned char count[8];
    for (int i = 0; i < 4; ++i) {
        count[i] = static_cast<unsigned char>(context->bitCount[0] >> (8 * i));
        count[i + 4] = static_cast<unsigned char>(context->bitCount[1] >> (8 * i));
    }
    static const unsigned char padding[64] = {0x80};
    const size_t fill = (context->bitCount[0] >> 3) & 0x3F;
    const size_t padLength = fill < 56 ? 56 - fill : 120 - fill;
    Md5Update(context, padding, padLength);
    Md5Update(context, count, 8);
    // The buffer still holds the tail of the message (for the login, of the password); the digest is in the
    // state words now.
    explicit_bzero(context->buffer, sizeof context->buffer);
}

void Md5DigestBytes(const Md5Context& context, unsigned char digest[16])
{
    for (int word = 0; word < 4; ++word)
        for (int byte = 0; byte < 4; ++byte)
            digest[word * 4 + byte] = static_cast<unsigned char>(context.state[word] >> (8 * byte));
}

std::string Md5Digest::hexDigest(const unsigned char* data, size_t length) const
{
    Md5Context context;
    Md5Init(&context);
    Md5Update(&context, data, length);
    Md5Final(&context);
    unsigned char digest[16];
    Md5DigestBytes(context, digest);
    static const char kHex[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = kHex[digest[i] >> 4];
        text[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
    // Unlike memset, a clear that the optimiser may not drop although the context is not read again.
    explicit_bzero(&context, sizeof context);
    explicit_bzero(digest, sizeof digest);
    return text;
}

CString Md5HexString(const unsigned char* data, int count)
{
    const std::string hex = Md5Digest().hexDigest(data, count > 0 ? static_cast<size_t>(count) : 0);
    return Utf8ToCString(hex);
}
