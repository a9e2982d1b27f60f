/*
 * Checks the movable memory blocks behind HGLOBAL handles and the figure given for physical
 * memory. Each block test takes the same path: allocate a handle, lock it to reach the bytes,
 * unlock, then free. Bad handles and oversized requests must come back as plain failure values,
 * and the memory total is compared with /proc/meminfo.
 */
#include "GlobalMemory.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(GlobalMemory, BlockStartsZeroFilledAndKeepsItsBytesAcrossLocks)
{
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16U);

    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    // Eight bytes are the seven letters and the terminating null, which lets the second lock read
    // them back as a C string.
    std::memcpy(bytes, "picture", 8);
    EXPECT_EQ(GlobalUnlock(block), FALSE);

    EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), "picture");
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, UnlockTellsWhetherTheBlockStaysLocked)
{
    const HGLOBAL block = GlobalAlloc(GHND, 4);
    EXPECT_EQ(GlobalUnlock(block), FALSE); // not locked: nothing to undo
    // Locks are counted: after two, the first unlock leaves one and gives TRUE, the second leaves
    // none and gives FALSE.
    GlobalLock(block);
    GlobalLock(block);
    EXPECT_EQ(GlobalUnlock(block), TRUE);
    EXPECT_EQ(GlobalUnlock(block), FALSE);
    GlobalFree(block);
}

TEST(GlobalMemory, EmptyBlockLocksToAnAddressOfItsOwn)
{
    const HGLOBAL first = GlobalAlloc(GHND, 0);
    const HGLOBAL second = GlobalAlloc(GHND, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GlobalSize(first), 0U);
    void* const firstBytes = GlobalLock(first);
    EXPECT_NE(firstBytes, nullptr);
    // Both blocks are still allocated here, so equal addresses could not come from reuse of a
    // freed one.
    EXPECT_NE(firstBytes, GlobalLock(second));
    GlobalFree(first);
    GlobalFree(second);
}

TEST(GlobalMemory, RefusesHugeBlocks)
{
    EXPECT_EQ(GlobalAlloc(GHND, std::size_t{1} << 31), nullptr);
    EXPECT_EQ(GlobalAlloc(GHND, static_cast<std::size_t>(-1)), nullptr);
}

TEST(GlobalMemory, StaleAndMadeUpHandlesFailSafely)
{
    const HGLOBAL freed = GlobalAlloc(GHND, 8);
    ASSERT_EQ(GlobalFree(freed), nullptr);
    const HGLOBAL madeUp = reinterpret_cast<HGLOBAL>(std::uintptr_t{0x1234});
    // GlobalFree signals failure by handing the handle back and success by null, so for the null
    // handle both look alike.
    for (const HGLOBAL handle : {freed, madeUp, HGLOBAL{}}) {
        EXPECT_EQ(GlobalLock(handle), nullptr);
        EXPECT_EQ(GlobalUnlock(handle), FALSE);
        EXPECT_EQ(GlobalSize(handle), 0U);
        EXPECT_EQ(GlobalFree(handle), handle); // a second free is refused, not a double free
    }
}

TEST(GlobalMemory, PhysicalMemoryIsWhatTheKernelReports)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kilobytes = 0;
    meminfo >> key >> kilobytes;
    ASSERT_EQ(key, "MemTotal:");
    // The kernel counts whole pages; its report is in kilobytes.
    const std::uint64_t reported = kilobytes * 1024;
    const std::uint64_t total = GetTotalPhysicalMemory();
    // The slack is added rather than subtracted because the values are unsigned and a subtraction
    // could wrap.
    EXPECT_GE(total + 4096, reported);
    EXPECT_LE(total, reported + 4096);
}

} // namespace
