#pragma once
// group -> pictures or picture -> groups: several values per key, in the order of their addition within a key.
//
// The entries lie in B-trees, where an entry costs a few bytes rather than a node of its own, which counts at half
// a million pictures. They are ordered by key and, within a key, by a number that each addition to the key takes
// after the last one's. A map whose keys hold many values (a group's pictures) keeps beside them an index ordered
// by key and value, which finds a given pair at once: without it, a picture leaving a folder or date of many
// pictures would walk all of them, and a move of a whole folder's pictures would take the square of their number.
// A map whose keys hold a few values each (a picture's groups) walks them instead, and spares the index's memory
// and upkeep.
//
// Unlike the standard maps, a change invalidates every iterator into the map: take the values out before
// changing it.

#include "absl/container/btree_map.h"
#include "absl/container/btree_set.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

template <typename Order>
class BasicRelationMap {
public:
    // An int as an unsigned number of the same order.
    static constexpr std::uint32_t Biased(int number) { return static_cast<std::uint32_t>(number) ^ 0x80000000u; }
    // Two numbers in one, ordered as the pair of them is.
    static constexpr std::uint64_t Packed(std::uint32_t high, std::uint32_t low)
    {
        return (std::uint64_t{high} << 32) | low;
    }
    static_assert(sizeof(Order) <= sizeof(std::uint32_t));

    // Where an entry stands: its key and its place among the key's entries.
    struct Place {
        int key;
        Order order;
        friend bool operator==(const Place&, const Place&) = default;
        // One comparison of integers, which the checks of an assertion build fold away as they do for int keys.
        friend bool operator<(const Place& a, const Place& b)
        {
            return Packed(Biased(a.key), a.order) < Packed(Biased(b.key), b.order);
        }
    };
    using Entries = absl::btree_map<Place, int>;
    using const_iterator = typename Entries::const_iterator;

    enum class Lookup { kByWalk, kByIndex };

    explicit BasicRelationMap(Lookup lookup = Lookup::kByWalk) : m_indexed(lookup == Lookup::kByIndex) {}
    BasicRelationMap(std::initializer_list<std::pair<int, int>> pairs)
    {
        for (const auto& [key, value] : pairs)
            Add(key, value);
    }

    // --- Reading, as of a multimap whose entries are (Place, value).
    // The key's entries in the order of their addition.
    std::pair<const_iterator, const_iterator> equal_range(int key) const
    {
        return {m_entries.lower_bound(Place{key, 0}), m_entries.upper_bound(Place{key, kLastOrder})};
    }
    // Copied, so that the caller may change the map while it walks them.
    std::vector<int> ValuesOf(int key) const
    {
        std::vector<int> values;
        for (auto entry = m_entries.lower_bound(Place{key, 0}); entry != end() && entry->first.key == key; ++entry)
            values.push_back(entry->second);
        return values;
    }
    bool contains(int key) const
    {
        const auto first = m_entries.lower_bound(Place{key, 0});
        return first != m_entries.end() && first->first.key == key;
    }
    std::size_t count(int key) const
    {
        const auto [first, last] = equal_range(key);
        return static_cast<std::size_t>(std::distance(first, last));
    }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    bool Holds(int key, int value) const
    {
        // A key above every key held, as a new picture's id is, is told from the last entry, without a walk from
        // the root.
        if (m_entries.empty() || m_entries.rbegin()->first.key < key)
            return false;
        if (m_indexed) {
            const auto found = m_index.lower_bound(Pair{key, value, 0});
            return found != m_index.end() && found->key == key && found->value == value;
        }
        return FirstByWalk(key, value) != m_entries.end();
    }

    // --- Changes.
    // After the key's other entries; a pair held already is held once more.
    void Add(int key, int value)
    {
        // The place of a new picture's pair, whose id lies above the others, and of a folder's pictures, which
        // come together, is mostly the end of the map: found there without a walk from the root.
        const auto next = m_entries.empty() || m_entries.rbegin()->first.key <= key
            ? m_entries.end()
            : m_entries.upper_bound(Place{key, kLastOrder});
        Order order = 0;
        if (next != m_entries.begin()) {
            const Place& last = std::prev(next)->first;
            if (last.key == key) {
                if (last.order == kLastOrder) {
                    Renumber(key);
                    Add(key, value);
                    return;
                }
                order = last.order + 1;
            }
        }
        m_entries.emplace_hint(next, Place{key, order}, value);
        if (!m_indexed)
            return;
        const Pair pair{key, value, order};
        if (m_index.empty() || *m_index.rbegin() < pair)
            m_index.emplace_hint(m_index.end(), pair);
        else
            m_index.insert(pair);
    }
    // The pair added first; false when the key does not hold the value.
    bool EraseFirst(int key, int value)
    {
        if (!m_indexed) {
            const auto entry = FirstByWalk(key, value);
            if (entry == m_entries.end())
                return false;
            m_entries.erase(entry);
            return true;
        }
        const auto found = m_index.lower_bound(Pair{key, value, 0});
        if (found == m_index.end() || found->key != key || found->value != value)
            return false;
        m_entries.erase(Place{key, found->order});
        m_index.erase(found);
        return true;
    }
    // Every entry of the pair; their number.
    int EraseEvery(int key, int value)
    {
        int erased = 0;
        while (EraseFirst(key, value))
            ++erased;
        return erased;
    }
    void EraseKey(int key)
    {
        const auto [first, last] = equal_range(key);
        m_entries.erase(first, last);
        m_index.erase(m_index.lower_bound(Pair{key, std::numeric_limits<int>::min(), 0}),
            m_index.upper_bound(Pair{key, std::numeric_limits<int>::max(), kLastOrder}));
    }
    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

private:
    static constexpr Order kLastOrder = std::numeric_limits<Order>::max();

    struct Pair {
        int key;
        int value;
        Order order;
        friend bool operator<(const Pair& a, const Pair& b)
        {
            const std::uint64_t first = Packed(Biased(a.key), Biased(a.value));
            const std::uint64_t second = Packed(Biased(b.key), Biased(b.value));
            return first != second ? first < second : a.order < b.order;
        }
    };

    // A walk from the key's first entry, without a second descent to find its last one.
    const_iterator FirstByWalk(int key, int value) const
    {
        for (auto entry = m_entries.lower_bound(Place{key, 0}); entry != end() && entry->first.key == key; ++entry)
            if (entry->second == value)
                return entry;
        return end();
    }
    // The key's entries numbered from 0 again, in their order, when its numbers have run out.
    void Renumber(int key)
    {
        const std::vector<int> values = ValuesOf(key);
        EraseKey(key);
        for (int value : values)
            Add(key, value);
    }

    bool m_indexed = false;
    Entries m_entries;
    // Empty unless indexed.
    absl::btree_set<Pair> m_index;
};

// A class rather than an alias, so that headers can name it without this one.
class RelationMap : public BasicRelationMap<std::uint32_t> {
public:
    using BasicRelationMap::BasicRelationMap;
};
