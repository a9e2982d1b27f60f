/*
 * Checks the folder watch against real folders: what it reports for files and folders that are
 * made, moved and deleted, how it tells failures and lost events, and how a wake ends a wait. The
 * event tests first change the disk, then collect what was queued with ReadAfterWait and compare
 * it as text made by Lines. The wake test needs a second thread, which BlockedInPoll observes so
 * that the wake meets a wait already under way. The last test concerns the plain listing of a
 * folder, where links must not pass for folders.
 */
#include "FolderChangeWatch.h"
#include "FileSystem.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using mlt::test::CTempFolder;
using mlt::test::WriteFileBytes;

// Writes and attribute changes are asked for too, but Lines has no name for them, so they do not
// show up in the expected lists.
constexpr std::uint32_t kEveryKind = kEntryWritten | kEntryAttributesChanged | kEntryClosedAfterWrite | kEntryMovedOut
    | kEntryMovedIn | kEntryCreated | kEntryDeleted;

// The events of one read, as "kind name" lines with the kinds of interest.
std::vector<std::string> Lines(const std::vector<FolderChangeEvent>& events)
{
    // An event with several of these kinds gives a line for each, in the order of this table. An
    // event without a name leaves the blank at the end, as in "lost " and "ended ".
    static const std::pair<std::uint32_t, const char*> kNames[]
        = {{kEntryCreated, "created"}, {kEntryClosedAfterWrite, "closed"}, {kEntryMovedOut, "out"},
            {kEntryMovedIn, "in"}, {kEntryDeleted, "deleted"}, {kEventsLost, "lost"}, {kWatchEnded, "ended"}};
    std::vector<std::string> lines;
    for (const FolderChangeEvent& event : events)
        for (const auto& [kind, name] : kNames)
            if (event.kinds & kind)
                lines.push_back(
                    std::string(name) + (event.kinds & kEntryIsFolder ? " folder " : " ") + WideToUtf8(event.name));
    return lines;
}

// The changes are made before this is called, so their events are already queued and a single read
// is expected to return them all. If nothing comes, the list is empty once the wait is over.
std::vector<FolderChangeEvent> ReadAfterWait(CFolderChangeWatch& watch)
{
    std::vector<FolderChangeEvent> events;
    watch.Wait(1000);
    watch.ReadEvents(events);
    return events;
}

TEST(FolderChangeWatch, ReportsEntriesOfWatchedFoldersAndPairsRenames)
{
    CTempFolder root;
    // Lies inside the root but is created before the watches, so its own creation is not among the
    // events.
    const CString other = PathJoin(root.Path(), u"other");
    ASSERT_TRUE(CreateFolder(other));
    CFolderChangeWatch watch;
    ASSERT_TRUE(watch.IsOpen());
    const FolderWatchResult rootWatch = watch.AddWatch(root.Path(), kEveryKind);
    const FolderWatchResult otherWatch = watch.AddWatch(other, kEveryKind);
    ASSERT_EQ(WatchFailure::None, rootWatch.failure);
    ASSERT_NE(rootWatch.watch, otherWatch.watch);
    EXPECT_EQ(rootWatch.watch, watch.AddWatch(root.Path(), kEveryKind).watch) << "one watch per folder";

    WriteFileBytes(root.File(u"a.jpg"), "x");
    ASSERT_TRUE(MoveFile(root.File(u"a.jpg"), PathJoin(other, u"b.jpg")));
    ASSERT_TRUE(CreateFolder(root.File(u"new")));
    ASSERT_TRUE(DeleteFile(PathJoin(other, u"b.jpg")));

    const std::vector<FolderChangeEvent> events = ReadAfterWait(watch);
    const std::vector<std::string> lines = Lines(events);
    // The move gives two lines, "out" from the root's watch and "in" from the other's. The
    // deletion is seen by the other folder's watch, as the file is there by then.
    const std::vector<std::string> expected
        = {"created a.jpg", "closed a.jpg", "out a.jpg", "in b.jpg", "created folder new", "deleted b.jpg"};
    EXPECT_EQ(expected, lines);
    const auto out = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.kinds & kEntryMovedOut; });
    const auto in = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.kinds & kEntryMovedIn; });
    ASSERT_NE(events.end(), in);
    EXPECT_NE(0u, out->cookie);
    // The shared cookie is what ties the two halves of a rename together across two watches; the
    // names alone differ here, a.jpg and b.jpg.
    EXPECT_EQ(out->cookie, in->cookie);
    EXPECT_EQ(rootWatch.watch, out->watch);
    EXPECT_EQ(otherWatch.watch, in->watch);

    watch.RemoveWatch(otherWatch.watch);
    // Giving up a watch queues a last event of its own, without a name.
    EXPECT_EQ(std::vector<std::string>{"ended "}, Lines(ReadAfterWait(watch)));
}

TEST(FolderChangeWatch, FailuresSayWhy)
{
    CTempFolder root;
    WriteFileBytes(root.File(u"file"), "x");
    CFolderChangeWatch watch;
    EXPECT_EQ(WatchFailure::NotFound, watch.AddWatch(root.File(u"missing"), kEveryKind).failure);
    // A path that exists but is a file fails in the same way as one that does not exist.
    EXPECT_EQ(WatchFailure::NotFound, watch.AddWatch(root.File(u"file"), kEveryKind).failure);
    EXPECT_GT(ReadFolderWatchLimit(), 0);
}

TEST(FolderChangeWatch, SmallQueueStandInReportsTheRestLost)
{
    CTempFolder root;
    CFolderChangeWatch watch;
    watch.LimitQueue(3);
    watch.AddWatch(root.Path(), kEntryCreated);
    for (const char16_t* name : {u"1", u"2", u"3", u"4", u"5"})
        ASSERT_TRUE(CreateFolder(root.File(name)));
    // Five folders against a limit of three: the first three are reported, and a single nameless
    // event stands for 4 and 5.
    EXPECT_EQ((std::vector<std::string>{"created folder 1", "created folder 2", "created folder 3", "lost "}),
        Lines(ReadAfterWait(watch)));
}

// A wait also ends when any mount on the machine comes or goes (other programs mount too): wait again until the
// wake, or the time, ends it.
FolderWaitResult WaitUntilWoken(CFolderChangeWatch& watch)
{
    FolderWaitResult result;
    // Each round waits with the full patience again. A round that ends with neither a wake nor a
    // mount change ends the loop, and woken is then false.
    do
        result = watch.Wait(mlt::test::kWaitPatience);
    while (!result.woken && result.mountsChanged);
    return result;
}

// Whether the thread is blocked in the system's wait, as the kernel tells ("running", or the number of the call it
// is blocked in, and its arguments). Where the kernel does not tell, the wait counts as begun, which only lets the
// wake come first.
bool BlockedInPoll(pid_t thread)
{
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string call;
    if (!(file >> call))
        return true;
    // The first word is compared as text, so "running" simply does not match. Some processors have
    // no plain poll call, hence the condition around the second number.
    return call == std::to_string(SYS_ppoll)
#ifdef SYS_poll
        || call == std::to_string(SYS_poll)
#endif
        ;
}

TEST(FolderChangeWatch, WakeEndsAWaitOnAnotherThread)
{
    CFolderChangeWatch watch;
    // Zero until the waiter has started. It holds the kernel's thread number, which is the name
    // the thread has under /proc/self/task.
    std::atomic<pid_t> waiterThread{0};
    FolderWaitResult result;
    std::thread waiter([&] {
        waiterThread = ::gettid();
        result = WaitUntilWoken(watch);
    });
    // Without this the wake could come before the wait has begun, which is the other case, tested
    // at the end.
    while (waiterThread == 0 || !BlockedInPoll(waiterThread))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    watch.Wake();
    // The result is an ordinary variable written by the waiter, so it is read only after the join.
    waiter.join();
    EXPECT_TRUE(result.woken);
    EXPECT_FALSE(result.eventsQueued);
    EXPECT_FALSE(watch.Wait(0).woken) << "a wake is taken once";

    watch.Wake();
    EXPECT_TRUE(WaitUntilWoken(watch).woken) << "a wake before the wait ends it";
}

TEST(FolderChangeWatch, ListingKeepsLinksApartFromFolders)
{
    CTempFolder root;
    ASSERT_TRUE(CreateFolder(root.File(u"sub")));
    WriteFileBytes(root.File(u"a.jpg"), "x");
    // The link points back to the folder that holds it; taken for a folder, it would lead a walk
    // through the tree round in circles.
    std::filesystem::create_directory_symlink(ToFsPath(root.Path()), ToFsPath(root.File(u"loop")));
    std::vector<FolderListEntry> entries;
    ASSERT_TRUE(ListFolderEntries(root.Path(), entries));
    // A folder lists its entries in no fixed order, so they are sorted before being checked by
    // position.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(CString(u"a.jpg"), entries[0].name);
    EXPECT_FALSE(entries[0].isFolder);
    EXPECT_EQ(CString(u"loop"), entries[1].name);
    EXPECT_FALSE(entries[1].isFolder);
    EXPECT_EQ(CString(u"sub"), entries[2].name);
    EXPECT_TRUE(entries[2].isFolder);
    EXPECT_NE(0u, entries[2].inode);
    EXPECT_FALSE(ListFolderEntries(root.File(u"missing"), entries));
}

} // namespace
