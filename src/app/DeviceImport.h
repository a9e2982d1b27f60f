#pragma once
// The device import dialog as the main window uses it: on a drive's arrival the dialog is given the pictures found
// below the drive's root, and runs only when there are some; the menu command runs it as it is. The main window
// makes the program's dialog (CDeviceImportDlg) unless a test has installed a stand-in.

#include "CString.h"
#include "WinTypes.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class IDeviceImportDialog {
public:
    virtual ~IDeviceImportDialog() = default;
    // The drive's root becomes the source, and the pictures found below it join the list to import.
    virtual void SetFoundPictures(const CString& root, std::vector<CString> pictures) = 0;
    virtual INT_PTR DoModal() = 0;
};

// Told how many pictures a walk has found so far, after each one it finds.
using PicturesFoundSoFar = std::function<void(std::size_t found)>;

// The picture files below the folder, at every depth, hidden entries, folders reached through a link and whatever
// is not a file of bytes (a named pipe, a device) left out; once stop is raised, what was found so far.
std::vector<CString> PicturesBelow(
    const CString& folder, const std::atomic<bool>& stop, const PicturesFoundSoFar& foundSoFar = {});

using DeviceImportDialogMaker = std::function<std::unique_ptr<IDeviceImportDialog>()>;

// Installs a stand-in for the dialog; an empty maker brings the program's dialog back. User-interface thread.
void SetDeviceImportDialogMaker(DeviceImportDialogMaker maker);
