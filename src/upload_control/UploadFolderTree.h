#pragma once
// The folder tree of the upload panel: the program's tree of the computer's folders ("我的电脑" with the root
// folder, the home folder and mounted removable media), each level listed on a worker when it is first opened.
// It tells its parent the folder the user selects (message 1324).

#include "FolderTreeCtrl.h"
#include "ImageList.h"

// Message 1324 (WM_USER + 300), sent to the panel: lParam the address of the selected folder's path, empty for
// an item that is no folder.
constexpr UINT WM_FOLDER_SELECTED = WM_USER + 300;

class CUploadFolderTree : public CFolderTreeCtrl {
public:
    using CFolderTreeCtrl::CFolderTreeCtrl;

    // The folder pictures, and the computer's item with its drives, expanded.
    void Populate();

protected:
    void OnSelChanged(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    CImageList m_pictures;
    CString m_selectedPath;
};
