#pragma once
// The sort commands of the thumbnail grid: each sets the sort order and refills the shown list on a worker of
// its own, once a load that runs has seen the stop flag; the menu checks the order in use.

#include "CmdTarget.h"
#include "WorkerThread.h"

class CCmdUI;

// The sort codes of the thumbnail grid (g_sortMode).
enum SortMode : int {
    kSortCustom = 0,
    kSortByName = 1,
    kSortBySize = 2,
    kSortByType = 3,
    kSortByModified = 4,
    kSortByTag = 5,
    kSortByDescription = 6,
    kSortByPerson = 7,
    kSortByPlace = 8,
};

// What the sort commands ask of the window that holds them.
class ISortCommandsHost {
public:
    // The browse area's view (MainFrameView's codes): only the grid is sorted.
    virtual int GetViewMode() const = 0;
    // Refills the thumbnail panel for the list it shows, in the current sort order; called on the sort worker.
    virtual void ReloadByListKind() = 0;

protected:
    ~ISortCommandsHost() = default;
};

class CSortCommands : public CCmdTarget {
public:
    explicit CSortCommands(ISortCommandsHost& host) : m_host(host) {}

    // The sort worker stops at its load's next check and is waited for.
    void Stop();

protected:
    void OnSortCommand(UINT id);
    void OnUpdateSortCommand(CCmdUI* ui);

    DECLARE_MESSAGE_MAP()

private:
    // Stops the running load and refills the list on the worker.
    void StartSortReload(int sortMode);
    DWORD SortWorker();

    ISortCommandsHost& m_host;
    // Last, so that it is gone before the members it touches.
    CWorkerThread m_sortThread;
};
