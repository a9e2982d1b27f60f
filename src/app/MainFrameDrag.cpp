// The moves of the information bar's album menu, and what the drag of the selected cells (commands/drag) asks
// of the frame.
#include "MainFrame.h"

#include "BrowseState.h"

void CMainFrame::StartMovePictures(const CString& target, int mode)
{
    if (RefusedWhilePictureScanRuns())
        return;
    const int done = mode == kMosaicToFolder
        ? g_thumbnailPanel.MoveFilesToFolder(target, TRUE)
        : g_thumbnailPanel.AddSelectionToAlbum(target, mode == kMosaicToAlbum ? TRUE : FALSE);
    if (done != 1)
        return;
    // The album tree has its new counts from the catalogue's notice; the grid and the bar show what moved.
    CRect grid;
    InvalidateRect(GetThumbnailRect(&grid), FALSE);
    UpdateInfoBar();
}

void CMainFrame::UploadDroppedSelection(bool intoAlbumUnderPointer)
{
    m_webCommands.UploadSelection(intoAlbumUnderPointer ? CWebCommands::UploadTarget::ToHoverAlbum
                                                        : CWebCommands::UploadTarget::WithoutAlbum);
}
