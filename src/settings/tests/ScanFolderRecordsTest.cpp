/*
 * Checks that removal goes by a case-sensitive text prefix: "/home/a" takes "/home/ab" with it as
 * well as "/home/a/b", while "/home/A" stays.
 */
#include "ScanFolderRecords.h"

#include <gtest/gtest.h>

namespace {

TEST(ScanFolderRecords, RemovePathsUnderFolder)
{
    std::vector<ScanFolderRecord> records
        = {{u"/home/a", 0}, {u"/home/a/b", 1}, {u"/home/ab", 2}, {u"/home/A", 0}, {u"/mnt", 2}};
    RemovePathsUnderFolder(records, {u"/home/a", 0});
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(CString(u"/home/A"), records[0].path);
    EXPECT_EQ(CString(u"/mnt"), records[1].path);
}

} // namespace
