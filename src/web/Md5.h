#pragma once
// MD5 message digest (RFC 1321), as plain functions over a context and as a small class giving the digest as
// 32 lower-case hexadecimal digits.

#include "CString.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct Md5Context {
    std::uint32_t state[4];
    std::uint32_t bitCount[2]; // low word first
    unsigned char buffer[64];
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const unsigned char* input, size_t length);
// Pads the message; the digest is then the four state words, each written low byte first. The buffer is
// cleared, so that no byte of the message stays in the context.
void Md5Final(Md5Context* context);
// The 16 digest bytes of a finished context.
void Md5DigestBytes(const Md5Context& context, unsigned char digest[16]);

class Md5Digest {
public:
    virtual ~Md5Digest() = default;
    // Exactly 32 characters: two lower-case hexadecimal digits per digest byte, in digest order.
    std::string hexDigest(const unsigned char* data, size_t length) const;
};

// The same 32 digits as text, of exactly count bytes (none when count is not positive).
CString Md5HexString(const unsigned char* data, int count);
