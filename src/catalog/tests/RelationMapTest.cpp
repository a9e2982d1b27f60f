/*
 * Checks that a map from a key to several values keeps the values in the order they were added,
 * whatever is removed in between. The main test runs once for each way of lookup, since both must
 * give the same answers. A second test uses a map with very small order numbers, so that they run
 * out within a few hundred additions.
 */
#include "RelationMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace {

class RelationMapLookup : public testing::TestWithParam<RelationMap::Lookup> {};

TEST_P(RelationMapLookup, KeepsTheOrderOfAdditionThroughRemovals)
{
    RelationMap map(GetParam());
    // Additions to key 7 are mixed with ones to 2 and 8, its neighbours on both sides, so a walk
    // that runs past the key's own range would show.
    for (const auto& [key, value] : {std::pair{7, 5}, {2, 1}, {7, 3}, {8, 4}, {7, 9}, {7, 1}, {7, 3}})
        map.Add(key, value);
    EXPECT_EQ((std::vector<int>{5, 3, 9, 1, 3}), map.ValuesOf(7)) << "a pair held twice stays twice";

    EXPECT_TRUE(map.EraseFirst(7, 3));
    EXPECT_EQ((std::vector<int>{5, 9, 1, 3}), map.ValuesOf(7)) << "the copy added first goes";
    map.Add(7, 5);
    map.Add(7, 2);
    EXPECT_EQ((std::vector<int>{5, 9, 1, 3, 5, 2}), map.ValuesOf(7)) << "an addition goes after the others";
    // Two copies of 5 are held by now, one from the start and one just added. Both go in one call,
    // and the next call finds none.
    EXPECT_EQ(2, map.EraseEvery(7, 5));
    EXPECT_EQ(0, map.EraseEvery(7, 5));
    // 4 is held, but only by key 8.
    EXPECT_FALSE(map.EraseFirst(7, 4)) << "the value of another key";
    EXPECT_EQ((std::vector<int>{9, 1, 3, 2}), map.ValuesOf(7));

    EXPECT_TRUE(map.Holds(7, 9));
    EXPECT_FALSE(map.Holds(7, 5));
    EXPECT_FALSE(map.Holds(9, 7)) << "a key above every key";
    EXPECT_EQ(4u, map.count(7));

    map.EraseKey(7);
    EXPECT_FALSE(map.contains(7));
    EXPECT_FALSE(map.Holds(7, 1));
    EXPECT_EQ((std::vector<int>{1}), map.ValuesOf(2)) << "the neighbours stay";
    EXPECT_EQ((std::vector<int>{4}), map.ValuesOf(8));
    EXPECT_EQ(2u, map.size());
    map.Add(7, 6);
    EXPECT_EQ((std::vector<int>{6}), map.ValuesOf(7));
}

INSTANTIATE_TEST_SUITE_P(
    ByWalkAndByIndex, RelationMapLookup, testing::Values(RelationMap::Lookup::kByWalk, RelationMap::Lookup::kByIndex));

// A key whose additions and removals outrun its numbers, as a folder's might in a long session, keeps its order:
// a map with a number of eight bits runs out after 255 additions.
TEST(RelationMap, KeepsTheOrderWhenTheNumbersOfAKeyRunOut)
{
    BasicRelationMap<std::uint8_t> map(BasicRelationMap<std::uint8_t>::Lookup::kByIndex);
    // Keys 2 and 4 lie on either side of key 3 and must come through its renumbering unchanged.
    map.Add(2, 100);
    map.Add(4, 100);
    std::deque<int> held;
    for (int value = 0; value < 1000; ++value) {
        map.Add(3, value);
        held.push_back(value);
        // At most ten values stay held, so only the numbers run out, never the room. After 1000
        // additions the map holds 990 to 999, which is why 989 is the nearest value that must be
        // gone.
        if (held.size() > 10) {
            EXPECT_TRUE(map.EraseFirst(3, held.front()));
            held.pop_front();
        }
    }
    EXPECT_EQ(std::vector<int>(held.begin(), held.end()), map.ValuesOf(3));
    EXPECT_TRUE(map.Holds(3, 999));
    EXPECT_FALSE(map.Holds(3, 989));
    EXPECT_EQ((std::vector<int>{100}), map.ValuesOf(2));
    EXPECT_EQ((std::vector<int>{100}), map.ValuesOf(4));
}

} // namespace
