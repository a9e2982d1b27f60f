/*
 * Checks a path-to-picture index against a plain std::map that holds the same entries. Each test
 * builds its own index from one shared constant table, so changes made in one test cannot reach
 * another. Tests that erase entries make the matching change to a copy of the table, then compare
 * it with everything read back by iteration, which exposes lost, altered and leftover entries
 * alike.
 */
#include "PicturePathIndex.h"

#include "Unicode.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

// Copying into a std::map makes the comparison independent of the index's iteration order. The map
// would silently drop a repeated path, so the result of emplace is checked to report it.
std::map<CString, int> EntriesOf(const CPicturePathIndex& index)
{
    std::map<CString, int> entries;
    for (const auto& [path, pictureId] : index)
        EXPECT_TRUE(entries.emplace(path, pictureId).second) << "twice: " << WideToUtf8(path);
    return entries;
}

// Paths whose folder and name parts could be confused if the split or the join were off by a character: a name
// that looks like a folder, a folder that is another's beginning, no separator at all, the root, names that
// differ only in case; and names on either side of the length the index keeps inside its keys.
const std::map<CString, int> kPaths = {
    {u"/photos/a.jpg", 1},
    {u"/photos/b.jpg", 2},
    {u"/photos/2007/a.jpg", 3},
    {u"/photos2/a.jpg", 4},
    {u"/photo/s2/a.jpg", 5},
    {u"/root.jpg", 6},
    {u"bare.jpg", 7},
    {u"/photos/A.JPG", 8},
    {u"/photos/sub/", 9},
    {u"/photos/IMG_000001.JPEG", 10},
    {u"/photos/IMG_000001.JPE", 11},
    {u"/photos/IMG_000001.JPEG2", 12},
    {u"/photos/IMG_20231225_142312.jpg", 13},
    {u"/photos/\u00e9t\u00e9 \U0001F600.jpg", 14},
};

CPicturePathIndex IndexOf(const std::map<CString, int>& paths)
{
    CPicturePathIndex index;
    for (const auto& [path, pictureId] : paths)
        index.insert_or_assign(path, pictureId);
    return index;
}

TEST(PicturePathIndexTest, GivesBackEveryPathExactlyAsGiven)
{
    const CPicturePathIndex index = IndexOf(kPaths);
    EXPECT_EQ(kPaths.size(), index.size());
    EXPECT_EQ(kPaths, EntriesOf(index));
    for (const auto& [path, pictureId] : kPaths) {
        EXPECT_EQ(pictureId, index.PictureOf(path)) << WideToUtf8(path);
        EXPECT_EQ(pictureId, index.at(path)) << WideToUtf8(path);
        const auto found = index.find(path);
        // ASSERT rather than EXPECT, because the next lines dereference the iterator and must not
        // run on end().
        ASSERT_NE(index.end(), found) << WideToUtf8(path);
        EXPECT_EQ(path, found->first);
        EXPECT_EQ(pictureId, found->second);
    }
}

TEST(PicturePathIndexTest, FindsNoPathThatWasNotGiven)
{
    const CPicturePathIndex index = IndexOf(kPaths);
    // Near misses of stored paths: "/photos/2007a.jpg" is "/photos/2007/a.jpg" without its last
    // separator, "/photos/sub" lacks the stored trailing slash, and "IMG_000001.JPEG3" differs
    // from a stored name only in its last character.
    for (const CString path : {u"/photos/", u"/photos", u"/photos/a.jp", u"photos/a.jpg", u"/photos//a.jpg",
             u"/photos/c.jpg", u"/Photos/a.jpg", u"/photos/2007a.jpg", u"", u"/", u"/photos/sub",
             u"/photos/IMG_000001.JP", u"/photos/IMG_000001.JPEG3", u"/photos/IMG_20231225_142312.jp"}) {
        EXPECT_FALSE(index.contains(path)) << WideToUtf8(path);
        EXPECT_EQ(index.end(), index.find(path)) << WideToUtf8(path);
        EXPECT_THROW(index.at(path), std::out_of_range) << WideToUtf8(path);
    }
}

TEST(PicturePathIndexTest, ErasedPathsLeaveNothingBehind)
{
    CPicturePathIndex index = IndexOf(kPaths);
    EXPECT_EQ(0u, index.erase(u"/photos/c.jpg"));
    EXPECT_EQ(1u, index.erase(u"/photos/2007/a.jpg"));
    // A second erase of the same path must report 0.
    EXPECT_EQ(0u, index.erase(u"/photos/2007/a.jpg"));
    EXPECT_EQ(1u, index.erase(u"bare.jpg"));
    std::map<CString, int> expected = kPaths;
    expected.erase(u"/photos/2007/a.jpg");
    expected.erase(u"bare.jpg");
    EXPECT_EQ(expected.size(), index.size());
    EXPECT_EQ(expected, EntriesOf(index));

    // Walks the expected map, not the index, so erasing cannot invalidate the loop's own iterator.
    for (const auto& [path, pictureId] : expected)
        index.erase(path);
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.end(), index.begin());
}

TEST(PicturePathIndexTest, APathGivenAgainTakesTheNewPicture)
{
    CPicturePathIndex index = IndexOf(kPaths);
    // The table's ids run from 1 to 14, so 41 and 42 cannot be mistaken for old values.
    index.insert_or_assign(u"/photos/a.jpg", 41);
    index[u"/photos/b.jpg"] = 42;
    EXPECT_EQ(kPaths.size(), index.size());
    EXPECT_EQ(41, index.at(u"/photos/a.jpg"));
    EXPECT_EQ(42, index.at(u"/photos/b.jpg"));

    EXPECT_EQ(0, index[u"/new/c.jpg"]) << "made when missing";
    EXPECT_EQ(kPaths.size() + 1, index.size());
}

TEST(PicturePathIndexTest, ErasingAPictureTakesEachOfItsPathsAndOnlyThose)
{
    CPicturePathIndex index = IndexOf(kPaths);
    // Picture 3 now has three paths, one of them in a folder shared with other pictures. Erasing
    // it must take the size from 16 to 13.
    index.insert_or_assign(u"/elsewhere/copy.jpg", 3);
    index.insert_or_assign(u"/photos/copy.jpg", 3);
    index.EraseEntriesOf(3);
    std::map<CString, int> expected = kPaths;
    expected.erase(u"/photos/2007/a.jpg");
    EXPECT_EQ(expected.size(), index.size());
    EXPECT_EQ(expected, EntriesOf(index));

    index.clear();
    EXPECT_TRUE(index.empty());
    EXPECT_FALSE(index.contains(u"/photos/a.jpg"));
}

} // namespace
