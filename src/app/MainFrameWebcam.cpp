// The webcam snapshot command.

#include "CaptureDlg.h"
#include "MainFrame.h"

void CMainFrame::OnWebcamCapture()
{
    // Without a parent: the capture dialog stands on its own beside the main window.
    CCaptureDlg dialog(nullptr);
    dialog.DoModal();
}
