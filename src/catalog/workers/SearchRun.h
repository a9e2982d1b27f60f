#pragma once
// The catalogue searches follow each other without waiting: a new search supersedes the one running, which ends
// at its next look at the stop and from then on announces nothing, so that its results never mix with those of
// the search the user asked for last. The search worker numbers the searches and binds each to its thread.

#include "WinTypes.h"

#include <functional>

// Supersedes the running search, empties the pending view lists and clears g_searchStop; the number of the
// search that starts now.
unsigned BeginNewSearch();
// The number of the search started last; a report carrying another number comes from a superseded or older one.
unsigned NewestSearchNumber();
// On a search's thread: its number. Elsewhere the newest, as a search run directly is the one asked for last.
unsigned SearchNumberOfThread();
// The search of that number, run by the calling thread while the object lives.
class CSearchOnThread {
public:
    explicit CSearchOnThread(unsigned searchNumber);
    CSearchOnThread(const CSearchOnThread&) = delete;
    CSearchOnThread& operator=(const CSearchOnThread&) = delete;
    ~CSearchOnThread();
};
// Waits until no search runs, superseded ones included, or the time is up; whether none runs.
bool WaitForSearchesToEnd(DWORD milliseconds);
// On a search's thread: whether a newer search has superseded it. Elsewhere false.
bool IsSearchSuperseded();
// Whether the calling thread's search is to end: g_searchStop is set, or it has been superseded.
bool IsSearchStopped();
// Runs the change of the pending view lists unless the calling thread's search has been superseded, under the
// lock that a new search's start empties the lists under; whether it ran. The caller tells the main window
// afterwards, with no lock held.
bool ChangeSearchResults(const std::function<void()>& change);
