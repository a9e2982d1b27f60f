#pragma once
// What the start-up's catalogue upgrade answers, and what it needs from outside the catalogue: the file
// operations on the catalogue files and their backups, and the modal progress popup that the conversion runs
// under. The program installs the popup; tests install stand-ins for both.

#include "CString.h"

#include <cstdint>
#include <functional>

// Results of CPictureCatalog::CheckAndUpgrade.
// No upgrade was needed, or it was done and the backups deleted.
constexpr int kUpgradeDone = 0;
// The conversion failed: the catalogue files were deleted, an empty catalogue was opened, the backups stay.
constexpr int kUpgradeConversionFailed = -1;
// The conversion failed and the catalogue files could not be deleted: they are back as they were.
constexpr int kUpgradeRestored = -2;
// A backup could not be made or did not come out whole: nothing was converted.
constexpr int kUpgradeBackupFailed = -3;
// The catalogue's version or layout could not be read, is of no known kind, or the file is another program's
// database: nothing was touched. The start-up reports the file as damaged and ends rather than taking it for
// an old one.
constexpr int kUpgradeVersionUnreadable = -4;
// Another program holds the catalogue and kept this one from reading or converting it: the files are as they
// were. The start-up says the catalogue is in use and ends.
constexpr int kUpgradeCatalogueBusy = -5;

// The file operations of the upgrade. Each one answers whether it worked; none throws.
class IUpgradeFileOperations {
public:
    virtual ~IUpgradeFileOperations() = default;
    virtual bool Exists(const CString& path) = 0;
    // Puts a whole copy in the target's place, on the disk, through a temporary file beside it and a rename: a kill
    // or a power cut leaves the old target or the whole copy, never half of one.
    virtual bool Copy(const CString& from, const CString& to) = 0;
    virtual bool Delete(const CString& path) = 0;
    // Puts the folder's entries on the disk: until then a power cut may undo the renames and deletes made in it.
    virtual bool SyncFolder(const CString& folder) = 0;
    // The file's length; -1 when it cannot be read.
    virtual std::int64_t Length(const CString& path) = 0;
    // Whether the file opens for reading.
    virtual bool OpensForReading(const CString& path) = 0;
};

// The conversion under the progress popup: percent-only text, title string 61235, one step per unit of work.
class IUpgradeProgress {
public:
    using Step = std::function<void()>;
    using Job = std::function<int(const Step& step)>;

    virtual ~IUpgradeProgress() = default;
    // On the user-interface thread: runs the job on a worker under the modal popup and returns its result once
    // the popup has closed.
    virtual int RunJob(int totalSteps, const Job& job) = 0;
};

// Install an implementation (null restores the default); the caller keeps it alive while installed. Without a
// popup the job runs on the calling thread; the default file operations are the file system's.
void SetUpgradeProgress(IUpgradeProgress* progress);
void SetUpgradeFileOperations(IUpgradeFileOperations* operations);
IUpgradeProgress* GetUpgradeProgress();
IUpgradeFileOperations& GetUpgradeFileOperations();
