/*
 * Checks the MD5 code against known digests, against itself when a message arrives in pieces, and
 * for message bytes left behind. The tests use both the one-call forms that return hex text and
 * the context form, where Md5Init, Md5Update and Md5Final must run in that order before
 * Md5DigestBytes takes the 16 bytes out.
 */
#include "Md5.h"

#include "CString.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string Hex(const std::string& text)
{
    return Md5Digest().hexDigest(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

TEST(Md5, ReferenceSuite)
{
    // The last two inputs are 62 and 80 bytes long. With 62 the padding no longer fits into the
    // same 64-byte block, and 80 fills one block and leaves 16 bytes for the next.
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, digest] : cases)
        EXPECT_EQ(digest, Hex(input)) << input;
}

TEST(Md5, PiecewiseUpdatesEqualOneUpdate)
{
    std::string data(65, 'x');
    // Gives 65 different byte values, one more than a block holds, so a byte that is lost or
    // misplaced changes the digest. The last one is 64 * 7 = 448, which wraps to 192.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // Splits of 0 and 65 make one of the two updates empty. After 63 the second update completes
    // the block with one byte and carries one over; after 64 the block is already full.
    for (size_t split : {size_t{0}, size_t{1}, size_t{55}, size_t{56}, size_t{63}, size_t{64}, size_t{65}}) {
        Md5Context whole, pieces;
        Md5Init(&whole);
        Md5Update(&whole, bytes, data.size());
        Md5Final(&whole);
        Md5Init(&pieces);
        Md5Update(&pieces, bytes, split);
        Md5Update(&pieces, bytes + split, data.size() - split);
        Md5Final(&pieces);
        unsigned char a[16], b[16];
        Md5DigestBytes(whole, a);
        Md5DigestBytes(pieces, b);
        EXPECT_EQ(0, std::memcmp(a, b, 16)) << "split at " << split;
    }
}

// The login digests the password: nothing of it may stay behind in the finished context.
TEST(Md5, FinishedContextKeepsNoMessageBytes)
{
    // A message of 55 bytes just fits into one block with its padding, 64 leaves the padding a
    // block of its own, and 130 leaves two bytes after two full blocks.
    for (const std::string& secret :
        {std::string("pw"), std::string(55, 's'), std::string(64, 's'), std::string(130, 's')}) {
        Md5Context context;
        Md5Init(&context);
        Md5Update(&context, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
        Md5Final(&context);
        const unsigned char zeros[sizeof context.buffer] = {};
        EXPECT_EQ(0, std::memcmp(zeros, context.buffer, sizeof zeros)) << secret.size();
    }
}

TEST(Md5HexString, TakesExactlyTheCount)
{
    // The array has four bytes, as the literal brings its terminating zero along.
    const unsigned char abc[] = "abc";
    EXPECT_EQ(CString(u"900150983cd24fb0d6963f7d28e17f72"), Md5HexString(abc, 3));
    EXPECT_EQ(CString(u"d41d8cd98f00b204e9800998ecf8427e"), Md5HexString(abc, 0));
    EXPECT_NE(Md5HexString(abc, 3), Md5HexString(abc, 4)) << "the terminator counts when asked for";
}

} // namespace
