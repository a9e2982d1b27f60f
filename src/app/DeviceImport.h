#pragma once
// The device import dialog as the main window's handling of an arriving drive uses it: the dialog collects the
// pictures below the drive's root, and runs only when it found some. The dialog itself installs its maker; until
// one is installed an arriving drive opens nothing.

#include "CString.h"
#include "WinTypes.h"

#include <functional>
#include <memory>

class IDeviceImportDialog {
public:
    virtual ~IDeviceImportDialog() = default;
    // Collects the picture files below the folder, at every depth; how many it found.
    virtual int CollectPictures(const CString& root) = 0;
    virtual void SetSourceFolder(const CString& root) = 0;
    virtual INT_PTR DoModal() = 0;
};

using DeviceImportDialogMaker = std::function<std::unique_ptr<IDeviceImportDialog>()>;

// Installs the maker (an empty one uninstalls it); user-interface thread.
void SetDeviceImportDialogMaker(DeviceImportDialogMaker maker);
// A new dialog, or null while no maker is installed.
std::unique_ptr<IDeviceImportDialog> MakeDeviceImportDialog();
