// Closing the main window: an unsaved edit is asked about as on every other way out of the editor, a name still
// being typed over a caption is committed, the freed space of the blob files is offered back, and the frame's own
// workers end while the window still answers them; the application stops the other subsystems' workers once the
// window is gone.

#include "MainFrame.h"

void CMainFrame::OnClose()
{
    // The close button pressed again, or a termination signal, while the compaction runs waits for this close.
    if (m_closing)
        return;
    m_closing = TRUE;
    // Cancelled, or the edit could not be saved (the user was told why): the program stays.
    if (!QuerySaveEditedPicture()) {
        m_closing = FALSE;
        return;
    }
    m_renameCommands.CommitOnClose();
    // A tag or description still being typed is the user's too.
    SendMessage(info_bar::kSaveEditsMessage, 0, 0);
    m_frameClosing.OfferBlobCompaction();
    m_reloadsEnded = true;
    m_frameClosing.StopWorkers();
    CMltClientFrame::OnClose();
}
