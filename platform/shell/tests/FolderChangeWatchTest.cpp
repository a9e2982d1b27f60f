#include "FolderChangeWatch.h"
#include "FileSystem.h"
#include "Sync.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

using mlt::test::CTempFolder;
using mlt::test::WriteFileBytes;

constexpr std::uint32_t kEveryKind = kEntryWritten | kEntryAttributesChanged | kEntryClosedAfterWrite | kEntryMovedOut
    | kEntryMovedIn | kEntryCreated | kEntryDeleted;

// The events of one read, as "kind name" lines with the kinds of interest.
std::vector<std::string> Lines(const std::vector<FolderChangeEvent>& events)
{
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
    const std::vector<std::string> expected
        = {"created a.jpg", "closed a.jpg", "out a.jpg", "in b.jpg", "created folder new", "deleted b.jpg"};
    EXPECT_EQ(expected, lines);
    const auto out = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.kinds & kEntryMovedOut; });
    const auto in = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.kinds & kEntryMovedIn; });
    ASSERT_NE(events.end(), in);
    EXPECT_NE(0u, out->cookie);
    EXPECT_EQ(out->cookie, in->cookie);
    EXPECT_EQ(rootWatch.watch, out->watch);
    EXPECT_EQ(otherWatch.watch, in->watch);

    watch.RemoveWatch(otherWatch.watch);
    EXPECT_EQ(std::vector<std::string>{"ended "}, Lines(ReadAfterWait(watch)));
}

TEST(FolderChangeWatch, FailuresSayWhy)
{
    CTempFolder root;
    WriteFileBytes(root.File(u"file"), "x");
    CFolderChangeWatch watch;
    EXPECT_EQ(WatchFailure::NotFound, watch.AddWatch(root.File(u"missing"), kEveryKind).failure);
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
    EXPECT_EQ((std::vector<std::string>{"created folder 1", "created folder 2", "created folder 3", "lost "}),
        Lines(ReadAfterWait(watch)));
}

TEST(FolderChangeWatch, WakeEndsAWaitOnAnotherThread)
{
    CFolderChangeWatch watch;
    FolderWaitResult result;
    std::thread waiter([&] { result = watch.Wait(10000); });
    Sleep(20);
    const DWORD start = GetTickCount();
    watch.Wake();
    waiter.join();
    EXPECT_TRUE(result.woken);
    EXPECT_FALSE(result.eventsQueued);
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_FALSE(watch.Wait(0).woken) << "a wake is taken once";
}

TEST(FolderChangeWatch, ListingKeepsLinksApartFromFolders)
{
    CTempFolder root;
    ASSERT_TRUE(CreateFolder(root.File(u"sub")));
    WriteFileBytes(root.File(u"a.jpg"), "x");
    std::filesystem::create_directory_symlink(ToFsPath(root.Path()), ToFsPath(root.File(u"loop")));
    std::vector<FolderListEntry> entries;
    ASSERT_TRUE(ListFolderEntries(root.Path(), entries));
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
