#pragma once
// Pictures written elsewhere and brought in: the export frame for copying, moving and converting the selection
// through the image library, the copy of an album's, person's or tag's pictures, "另存为" of one picture under a
// chosen name and of several into a chosen folder, the information bar's pictures copied into a folder, and the
// pictures of a memory card, a camera, any folder or the webcam brought into a folder. The files are written on a
// worker behind the progress popup; one message tells what failed.

#include "CString.h"
#include "CmdTarget.h"
#include "DrivePictureSearch.h"
#include "FileCommandsHost.h"
#include "WinTypes.h"

#include <memory>
#include <vector>

class CWnd;

// Posted by the search of an arrived drive's pictures once it found some.
inline constexpr UINT WM_DRIVE_PICTURES_FOUND = WM_USER + 540;
class IDeviceImportDialog;
struct ExportSettings;

class CExportCommands : public CCmdTarget {
public:
    CExportCommands(IFileCommandsHost& host, CWnd& window) : m_host(host), m_window(window) {}

    // "另存为" of one picture: a copy under the name chosen in the save dialog, in the type its extension names.
    void SaveSelectedPictureAs();
    // "另存为" of several pictures: each file copied as it is into a chosen folder.
    void CopySelectionIntoChosenFolder();
    // The information bar's pictures copied into the folder.
    void StartCopyPictures(const CString& folder);
    // The removable drives walked for pictures; the first that holds some is offered for import.
    void SearchDrivesForPictures(std::vector<CString> drives);
    CDrivePictureSearch& DrivePictureSearch() { return m_drivePictureSearch; }
    // Writes the pictures as the export frame asked, behind the progress popup; one message lists the failures.
    void StartExport(const ExportSettings& settings, const std::vector<CString>& sources);
    // Each file copied as it is into the folder, behind the progress popup.
    void CopyFilesIntoFolder(const std::vector<CString>& sources, const CString& folder);
    // Copies the pictures of a device into the folder behind the progress popup, passing over those it holds
    // already; the device import dialog calls it.
    void StartImportPictures(const CString& target, const std::vector<CString>& sources);

protected:
    void OnCopyToFolder();
    void OnMoveToFolder();
    void OnBatchConvert();
    void OnCopyNodeToFolder();
    void OnDeviceImport();
    void OnWebcamCapture();
    LRESULT OnDrivePicturesFound(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    // The export frame for the selection: kExportCopy, kExportMove or kExportConvertInPlace.
    void RunExportFrame(int operation);
    std::unique_ptr<IDeviceImportDialog> MakeDeviceImportDialog();

    IFileCommandsHost& m_host;
    CWnd& m_window;
    CDrivePictureSearch m_drivePictureSearch;
};
