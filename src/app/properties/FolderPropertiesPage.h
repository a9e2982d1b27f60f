#pragma once
// The folder page of the properties window: one folder's name, place and creation time, and the totals of
// everything below it, which a worker counts while the page shows.

#include "FolderTally.h"
#include "PropertiesPage.h"
#include "WorkerThread.h"

#include <atomic>
#include <ctime>
#include <memory>

class CFolderPropertiesPage : public CPropertiesPage {
public:
    static constexpr UINT kTemplate = 98;
    static constexpr int kCreatedId = 1128;
    static constexpr int kNameId = 1379;
    static constexpr int kSizeOnDiskId = 1531;
    static constexpr int kLocationId = 1579;
    static constexpr int kSizeId = 1593;
    static constexpr int kContentsId = 1631;
    static constexpr int kTypeId = 1635;
    // Posted by the count to the page when it is done; lParam tells which fill it counted for.
    static constexpr UINT WM_SIZE_DONE = WM_USER + 570;

    CFolderPropertiesPage();
    // Stops a count that still runs.
    ~CFolderPropertiesPage() override;

    // Fills the page and starts counting what lies below the folder; a path that is gone leaves the page as it
    // was. A count still running for an earlier fill is stopped first and its result dropped.
    void ShowFolder(const CString& path, std::time_t now = std::time(nullptr));

    // Whether a count runs (for the tests).
    bool IsCounting() const { return m_sizeThread.IsRunning(); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT OnSizeDone(WPARAM, LPARAM fill);

    DECLARE_MESSAGE_MAP()

private:
    // What one count shares with its thread: the stop request, and the texts the thread builds.
    struct Count {
        CString folder;
        int clusterSize = 0;
        std::atomic<bool> stop{false};
        CString size;
        CString sizeOnDisk;
        CString contents;
    };
    void StopCount();

    CString m_name;
    CString m_type;
    CString m_location;
    CString m_size;
    CString m_sizeOnDisk;
    CString m_contents;
    CString m_created;
    CString m_folder;
    std::shared_ptr<Count> m_count;
    LPARAM m_fill = 0;
    CWorkerThread m_sizeThread;
};

// "%s 个文件, %s个文件夹" of a tally, with "," between thousands.
CString PropertyContentsText(const FolderTally& tally);
