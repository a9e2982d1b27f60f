#pragma once
// The device import dialog as the main window uses it: on a drive's arrival the dialog collects the pictures below
// the drive's root, and runs only when it found some; the menu command runs it as it is. The main window makes the
// program's dialog (CDeviceImportDlg) unless a test has installed a stand-in.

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

// Installs a stand-in for the dialog; an empty maker brings the program's dialog back. User-interface thread.
void SetDeviceImportDialogMaker(DeviceImportDialogMaker maker);
