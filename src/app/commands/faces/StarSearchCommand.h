#pragma once
// The star search of the current picture, behind a busy pop-up: a worker finds and sends the picture's faces,
// and the pop-up closes when it is done. What went wrong is told once the pop-up is gone.

#include "BusyPopupDlg.h"
#include "CmdTarget.h"
#include "StarSearch.h"
#include "Sync.h"
#include "WorkerThread.h"

#include <memory>

class CStarSearchCommand : public CCmdTarget {
public:
    // startGate: the main window's event that holds a worker until its pop-up is set up; null until the window's
    // controls exist, and no search starts meanwhile.
    explicit CStarSearchCommand(const std::shared_ptr<CEvent>& startGate) : m_startGate(startGate) {}
    // The gate is the window's own, held for the command's life: never a temporary.
    explicit CStarSearchCommand(std::shared_ptr<CEvent>&&) = delete;

    // Ends a search under way and waits for its worker.
    void Stop();

protected:
    void OnStarSearch();

    DECLARE_MESSAGE_MAP()

private:
    DWORD Worker(int pictureId);

    const std::shared_ptr<CEvent>& m_startGate;
    CBusyPopupDlg m_busyPopup;
    CStarSearch m_search;
    // How the search ended, read once the worker is gone.
    StarSearchOutcome m_outcome = StarSearchOutcome::Stopped;
    // Last, so that it is gone before the members its worker touches.
    CWorkerThread m_thread;
};
