#pragma once
// A computer for the folder trees' tests: its folders are real ones (in a temporary folder), its drives come
// from a mount table the test writes, read by the program's own mount-table parser, and listing a folder the
// test holds waits until it is let go, as a dead network mount would.

#include "FolderListing.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace mlt::test {

class CStandInComputer : public IFolderSource {
public:
    explicit CStandInComputer(CString home) : m_home(std::move(home)) {}

    // A removable medium of the device ("/dev/sdb1") mounted at the folder, or taken away.
    void Mount(const CString& mountPoint, const char* device);
    void Unmount(const CString& mountPoint);
    // The mount table as the system writes it.
    std::string MountInfo();

    void Hold(const CString& folder);
    void Release();

    FolderListing List(const CString& folder, bool fileContent, const std::atomic<bool>& stop) override;
    bool HasContent(const CString& folder, bool fileContent, const std::atomic<bool>& stop) override;
    std::optional<std::vector<CString>> FixedDrives() override { return m_disk->FixedDrives(); }
    std::vector<CString> ComputerDrives() override;
    bool CreateFolder(const CString& path) override { return m_disk->CreateFolder(path); }
    bool RenameFolder(const CString& from, const CString& to) override { return m_disk->RenameFolder(from, to); }
    bool IsFolder(const CString& path) override { return m_disk->IsFolder(path); }

private:
    struct Mounted {
        CString mountPoint;
        std::string device;
    };

    const CString m_home;
    std::shared_ptr<IFolderSource> m_disk = DiskFolderSource();
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::vector<Mounted> m_mounts;
    CString m_held;
};

} // namespace mlt::test
