/*
 * Supplies the upgrade with its file operations and its progress popup, each held in an atomic
 * pointer that can be replaced at run time. File operations fall back to an adapter over the file
 * system functions, so their getter returns a usable object. The popup has no such default, so
 * callers must test for null.
 */
#include "CatalogUpgrade.h"

#include "FileSystem.h"

#include <atomic>
#include <fstream>

namespace {

class CFileSystemOperations : public IUpgradeFileOperations {
public:
    bool Exists(const CString& path) override { return PathExists(path); }
    bool Copy(const CString& from, const CString& to) override { return CopyFileOver(from, to) == 0; }
    bool Delete(const CString& path) override { return DeleteFile(path); }
    // The leading :: picks the free function; without it the method would call itself without end.
    bool SyncFolder(const CString& folder) override { return ::SyncFolder(folder); }
    std::int64_t Length(const CString& path) override { return IsRegularFile(path) ? GetRegularFileSize(path) : -1; }
    bool OpensForReading(const CString& path) override
    {
        return std::ifstream(ToFsPath(path), std::ios::binary).is_open();
    }
};

CFileSystemOperations s_fileSystem;
std::atomic<IUpgradeProgress*> s_progress{nullptr};
std::atomic<IUpgradeFileOperations*> s_fileOperations{nullptr};

} // namespace

void SetUpgradeProgress(IUpgradeProgress* progress)
{
    s_progress = progress;
}

void SetUpgradeFileOperations(IUpgradeFileOperations* operations)
{
    s_fileOperations = operations;
}

IUpgradeProgress* GetUpgradeProgress()
{
    return s_progress;
}

IUpgradeFileOperations& GetUpgradeFileOperations()
{
    // Read once, so that a change to null cannot fall between the test and the use.
    IUpgradeFileOperations* operations = s_fileOperations;
    return operations ? *operations : s_fileSystem;
}
