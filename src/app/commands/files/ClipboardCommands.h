#pragma once
// Cut, copy and paste of pictures and folders through the desktop's clipboard, in the file managers' own formats
// (the window layer turns the drop-files list and its drop effect into text/uri-list and the copied-files list,
// and back), so that the file manager pastes what the program copied and the other way round. The files move on
// a worker behind the progress popup, with their catalogue rows.

#include "CString.h"
#include "CmdTarget.h"
#include "FileCommandsHost.h"

#include <vector>

class CCmdUI;
class CWnd;

class CClipboardCommands : public CCmdTarget {
public:
    CClipboardCommands(IFileCommandsHost& host, CWnd& window) : m_host(host), m_window(window) {}

    // The files to be copied (or, without copy, moved) where they are pasted; FALSE when the clipboard could not
    // take them.
    BOOL PutFilesOnClipboard(const std::vector<CString>& paths, BOOL copy);
    // The catalogued pictures copied on the clipboard join the album; FALSE when it holds no files.
    BOOL PasteIntoAlbum(int albumId);
    // The files on the clipboard copied or moved into the folder behind the progress popup, then the shown
    // folder brought up to date; FALSE when it holds no files or a scan runs.
    BOOL PasteIntoFolder(const CString& target);

protected:
    void OnCutPictures();
    void OnCopyPictures();
    void OnPastePictures();
    void OnCutFolder();
    void OnCopyFolder();
    void OnUpdatePastePictures(CCmdUI* ui);
    // Cut and copy want a picture or folder of the grid selected.
    void OnUpdateCutOrCopyPictures(CCmdUI* ui);

    DECLARE_MESSAGE_MAP()

private:
    // The shell tree's selected folder on the clipboard; nothing for none or the computer.
    void PutSelectedFolderOnClipboard(BOOL copy);

    IFileCommandsHost& m_host;
    CWnd& m_window;
};
