/*
 * Checks the queues that hand work from one thread to another: records come out whole and in
 * order, an empty queue leaves the caller's record alone, and nothing is lost or doubled between
 * several producers and consumers. Take copies a record out and reports success, so a consumer's
 * copy outlives the emptying of the queue. A set of pending nodes is checked as well, which
 * accepts a node once until it is emptied.
 */
#include "GuardedList.h"
#include "WorkQueues.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(GuardedList, TakingFromAnEmptyQueueLeavesEverythingAsItWas)
{
    CGuardedList<ThumbnailRecord> queue;
    // The 7 is a marker: had Take written an empty record before reporting failure, it would be
    // lost.
    ThumbnailRecord record{7, u"/kept", {}, 0};
    EXPECT_FALSE(queue.Take(record));
    EXPECT_EQ(7, record.pictureId);
    EXPECT_EQ(0, queue.GetCount());
}

TEST(GuardedList, RecordsComeOutInTheOrderTheyWentIn)
{
    CGuardedList<ScannedPictureRecord> queue;
    queue.Append({u"/a/1.jpg", u"2007-10-01", u"2007-10-1 1:2:3"});
    // Records travel whole: a path longer than any fixed field.
    const CString longPath = u"/" + CString(u'x', 400) + u".jpg";
    queue.Append({longPath, u"2007-10-02", u"2007-10-2 1:2:3"});
    EXPECT_EQ(2, queue.GetCount());
    EXPECT_EQ(2u, queue.Snapshot().size()) << "walking does not take";
    ScannedPictureRecord record;
    ASSERT_TRUE(queue.Take(record));
    EXPECT_EQ(CString(u"/a/1.jpg"), record.fullPath);
    ASSERT_TRUE(queue.Take(record));
    EXPECT_EQ(longPath, record.fullPath);
    EXPECT_FALSE(queue.Take(record));
}

TEST(GuardedList, ProducersAndConsumersOnSeveralThreadsLoseNothing)
{
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 2000;
    CGuardedList<int> queue;
    std::atomic<int> producersLeft{kProducers};
    std::vector<std::vector<int>> taken(2);
    std::vector<std::thread> threads;
    // p is captured by value because the loop changes it while the threads already run.
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&, p] {
            // Each producer has a range of its own: item 5 of producer 3 is 6005, and 6005 / 2000
            // gives 3 back in the check below.
            for (int i = 0; i < kPerProducer; ++i)
                queue.Append(p * kPerProducer + i);
            --producersLeft;
        });
    for (int c = 0; c < 2; ++c)
        threads.emplace_back([&, c] {
            int value = 0;
            // The order of the two tests matters. A producer counts itself out after its last
            // append, so once the counter reads 0 nothing more arrives and an empty queue is
            // final. With the count read first, a late record could be missed. Take can still fail
            // when the other consumer was faster.
            while (producersLeft > 0 || queue.GetCount() > 0)
                if (queue.Take(value))
                    taken[c].push_back(value);
        });
    for (std::thread& thread : threads)
        thread.join();

    std::vector<bool> seen(kProducers * kPerProducer, false);
    for (const auto& values : taken) {
        // Starts at -1 so that a producer's first value, which may be 0, counts as rising. Order
        // is checked per consumer, as the two lists have no common order.
        std::vector<int> lastOfProducer(kProducers, -1);
        for (int value : values) {
            EXPECT_FALSE(seen[static_cast<size_t>(value)]) << "taken twice";
            seen[static_cast<size_t>(value)] = true;
            EXPECT_LT(lastOfProducer[static_cast<size_t>(value / kPerProducer)], value) << "one producer's order";
            lastOfProducer[static_cast<size_t>(value / kPerProducer)] = value;
        }
    }
    EXPECT_EQ(seen.end(), std::find(seen.begin(), seen.end(), false)) << "lost a record";
}

TEST(GuardedList, EmptyingBetweenTwoTakesLeavesTheConsumersCopy)
{
    CGuardedList<FaceSearchRecord> queue;
    queue.Append({1, u"/a.jpg", 0});
    queue.Append({2, u"/b.jpg", 0});
    FaceSearchRecord record;
    ASSERT_TRUE(queue.Take(record));
    queue.RemoveAll();
    EXPECT_EQ(1, record.pictureId);
    EXPECT_FALSE(queue.Take(record));
    EXPECT_EQ(1, record.pictureId);
}

TEST(PendingViewNodeSet, HandsEachNodeOnOnceUntilEmptied)
{
    CPendingViewNodeSet nodes;
    EXPECT_TRUE(nodes.Insert(5));
    EXPECT_FALSE(nodes.Insert(5));
    nodes.RemoveAll();
    EXPECT_TRUE(nodes.Insert(5));
}

} // namespace
