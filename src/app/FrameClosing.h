#pragma once
// What the main window does on its way out once the user let it close: the freed space of the blob files offered
// back and compacted behind the busy popup, then the frame's own workers ended in the order they depend on each
// other, while the window still answers what they ask of it.

#include "WorkerThread.h"

#include <memory>

class CEvent;
class CScanCommands;
class CSortCommands;
class CStarSearchCommand;

// What the closing asks of the window that closes.
class IFrameClosingHost {
public:
    // Stops the view reload thread and waits for it, the window answering meanwhile.
    virtual int StopViewReload() = 0;

protected:
    ~IFrameClosingHost() = default;
};

class CFrameClosing {
public:
    // The workers ended at closing, besides the host's view reload.
    struct Workers {
        CSortCommands& sort;
        CWorkerThread& edits;
        CStarSearchCommand& starSearch;
        CScanCommands& scans;
    };

    // The start gate is the window's own (made once its window exists), held for the closing's life.
    CFrameClosing(IFrameClosingHost& host, const std::shared_ptr<CEvent>& startGate, Workers workers)
        : m_host(host),
          m_startGate(startGate),
          m_workers(workers)
    {}
    CFrameClosing(IFrameClosingHost&, std::shared_ptr<CEvent>&&, Workers) = delete;

    // Offers to reclaim the freed space of the blob files and, when the user agrees, compacts them behind the
    // busy popup on a worker of its own; returns once the compaction ended.
    void OfferBlobCompaction();
    // Ends the frame's own workers while the window still answers what they ask of it.
    void StopWorkers();

private:
    DWORD CompactionWorker();

    IFrameClosingHost& m_host;
    const std::shared_ptr<CEvent>& m_startGate;
    Workers m_workers;
    CWorkerThread m_compactionThread;
};
