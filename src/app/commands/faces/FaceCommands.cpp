/*
 * Runs the face search, the naming and confirming of faces and the display of face boxes for the
 * main window. A search command puts a folder or the selection into the catalogue's queue and
 * starts the scanner, whose started and ended messages then drive the progress window and the left
 * panel. The state is shared through globals: whether a search runs, whether boxes show and which
 * mode the naming dialog opens in. CreateProgressWindows has to run before a search, since the
 * handlers use the windows it makes.
 */
#include "FaceCommands.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CatalogPaths.h"
#include "CatalogWindows.h"
#include "CmdUI.h"
#include "FaceActionPopupDlg.h"
#include "FaceFolderSettingsDlg.h"
#include "FaceGraphModel.h"
#include "FaceList.h"
#include "FaceNamingDlg.h"
#include "FaceSearchProgressDlg.h"
#include "FaceSearchState.h"
#include "FileSystem.h"
#include "FolderChoiceDlg.h"
#include "LeftPanelDlg.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "ProgramCommandIds.h"
#include "RecognitionProgressDlg.h"
#include "StatusSettings.h"
#include "StringTable.h"
#include "ThumbnailCell.h"
#include "ThumbnailPanel.h"
#include "TransferManager.h"
#include "WorkQueues.h"

#include <vector>

namespace {

constexpr UINT kNoFaceModelMessage = 41209;
constexpr UINT kChooseFolderMessage = 42381;
constexpr UINT kNothingToSearchMessage = 42382;
constexpr UINT kRecognitionRunningMessage = 41292;
constexpr UINT kSignInForResultsMessage = 41289;
constexpr UINT kFaceCommandOkBox = 0;
// The folder choice's room for the chosen path.
constexpr UINT kChosenFaceFolderRoom = 518;

void ShowFaceCommandMessage(UINT id)
{
    ShowMessageBox(LoadStringResource(id), kFaceCommandOkBox, false);
}

// What the face search of the selection takes: a folder cell by its path, anything else as the picture it is.
std::vector<FaceSearchSelectionItem> SelectionForFaceSearch()
{
    // A folder's path is read from the thumbnail panel and ends in a separator, so D:\Photos is
    // passed as D:\Photos\. A picture is identified by its id alone.
    std::vector<FaceSearchSelectionItem> items;
    for (const auto& [id, kind] : g_selectedItems) {
        if (kind == CThumbnailCell::kFolderKind)
            items.push_back(
                {id, FaceSearchSelectionItem::kFolder, PathWithTrailingSeparator(g_thumbnailPanel.GetPicturePath(id))});
        else
            items.push_back({id, FaceSearchSelectionItem::kPicture, CString()});
    }
    return items;
}

} // namespace

BEGIN_MESSAGE_MAP(CFaceCommands, CCmdTarget)
ON_COMMAND(command_ids::kFindFacesCommand, &CFaceCommands::OnFindFacesInFolder)
ON_COMMAND(command_ids::kFindFacesInSelectionCommand, &CFaceCommands::OnFindFacesInSelection)
ON_COMMAND(command_ids::kGetRecognitionResultsCommand, &CFaceCommands::OnGetRecognitionResultsCommand)
ON_UPDATE_COMMAND_UI(command_ids::kGetRecognitionResultsCommand, &CFaceCommands::OnUpdateGetRecognitionResults)
ON_MESSAGE(CFaceActionPopupDlg::kConfirmFacesMessage, &CFaceCommands::OnGetRecognitionResults)
ON_COMMAND(command_ids::kNameFacesCommand, &CFaceCommands::OnNameFacesCommand)
ON_UPDATE_COMMAND_UI(command_ids::kNameFacesCommand, &CFaceCommands::OnUpdateNameFaces)
ON_MESSAGE(CFaceActionPopupDlg::kNameFacesMessage, &CFaceCommands::OnNameFaces)
ON_COMMAND(command_ids::kFaceFolderSettingsCommand, &CFaceCommands::OnFaceFolderSettings)
ON_COMMAND(command_ids::kToggleHandDrawnFacesCommand, &CFaceCommands::OnToggleHandDrawnFaces)
ON_UPDATE_COMMAND_UI(command_ids::kToggleHandDrawnFacesCommand, &CFaceCommands::OnUpdateHandDrawnFaces)
ON_MESSAGE(WM_FACE_SEARCH_STARTED, &CFaceCommands::OnFaceSearchStarted)
ON_MESSAGE(WM_FACE_SEARCH_ENDED, &CFaceCommands::OnFaceSearchEnded)
END_MESSAGE_MAP()

void CFaceCommands::CreateProgressWindows()
{
    // Modeless and hidden; nobody checks their creation.
    g_recognitionProgressDlg.Create(&m_window);
    g_faceSearchProgressDlg.Create(&m_window);
    // Handed over after Create, so the catalogue gets a dialog that already has its window. The
    // dialog is a global, so the pointer does not depend on this object's life.
    SetCatalogFaceSearchProgress(&g_faceSearchProgressDlg);
}

void CFaceCommands::OnFindFacesInFolder()
{
    // The faces found are to be seen as they are stored.
    g_showFaceBoxes = 1;
    // The command is a toggle: while a search runs it stops it.
    if (g_faceSearchRunning) {
        // Stopping ends the command here: no folder is asked for, and a new search needs the
        // command to be given again.
        g_faceSearchRunning = 0;
        g_pictureScanner.StopFaceSearch();
        g_faceSearchProgressDlg.HideAndReset();
        return;
    }
    std::vector<char16_t> chosen(kChosenFaceFolderRoom, u'\0');
    // Cancelling the choice ends the command silently; nothing has been queued by then.
    if (!BrowseForFolder(m_window.GetSafeHwnd(), g_lastFolder, chosen.data(), kChosenFaceFolderRoom))
        return;
    const CString folder = PathWithTrailingSeparator(CString(chosen.data()));
    if (!g_faceModelLoaded) {
        ShowFaceCommandMessage(kNoFaceModelMessage);
        return;
    }
    // The folder may have gone while the choice was open.
    if (!IsFolder(folder)) {
        ShowFaceCommandMessage(kChooseFolderMessage);
        return;
    }
    g_mainCatalog->QueueFolderForFaceSearch(folder, 0);
    StartQueuedFaceSearch();
}

// Not a toggle like the folder search: a running search is stopped and one for the current
// selection takes its place. An empty selection does nothing, and leaves a running search alone.
void CFaceCommands::OnFindFacesInSelection()
{
    if (g_selectedItems.empty())
        return;
    const std::vector<FaceSearchSelectionItem> items = SelectionForFaceSearch();
    if (g_faceSearchRunning) {
        g_pictureScanner.StopFaceSearch();
        g_faceSearchProgressDlg.HideAndReset();
    }
    g_mainCatalog->QueuePicturesForFaceSearch(items);
    StartQueuedFaceSearch();
}

void CFaceCommands::StartQueuedFaceSearch()
{
    // Checked after queueing, because a folder or selection can add nothing to the queue. The
    // scanner is then not started and no progress window appears.
    if (g_faceSearchQueue.GetCount() == 0) {
        ShowFaceCommandMessage(kNothingToSearchMessage);
        return;
    }
    // The thread shows the progress window once it runs (WM_FACE_SEARCH_STARTED).
    g_pictureScanner.StartFaceSearch();
}

void CFaceCommands::OnNameFacesCommand()
{
    // Sends the same message as the face popup, so menu and popup share OnNameFaces. SendMessage
    // waits, so this returns only after the naming dialog has closed.
    m_window.SendMessage(CFaceActionPopupDlg::kNameFacesMessage, 0, 0);
}

void CFaceCommands::OnUpdateNameFaces(CCmdUI* ui)
{
    // A catalogue that does not exist yet greys the command; the test for null must stay first.
    ui->Enable(g_mainCatalog && g_mainCatalog->CountFaces() > 0);
}

LRESULT CFaceCommands::OnNameFaces(WPARAM, LPARAM)
{
    // Naming and confirming use the same dialog class, and this global tells them apart, so it is
    // set before the dialog is built.
    g_faceNamingMode = kFaceNamingMode;
    CFaceNamingDlg dialog(nullptr);
    dialog.DoModal();
    return 0;
}

void CFaceCommands::OnGetRecognitionResultsCommand()
{
    m_window.SendMessage(CFaceActionPopupDlg::kConfirmFacesMessage, 0, 0);
}

// With no recognised faces, 5 unnamed and 0 to train, the command is greyed; with 2 to train it is
// enabled. A single recognised face enables it whatever the other counts are.
void CFaceCommands::OnUpdateGetRecognitionResults(CCmdUI* ui)
{
    // Results to confirm, or named faces that the service can learn from and unnamed ones it can recognise.
    ui->Enable(g_mainCatalog
        && (g_mainCatalog->CountRecognizedFaces() > 0
            || (g_mainCatalog->CountUnnamedFaces() > 0 && g_mainCatalog->CountFacesToTrain() > 0)));
}

// Results already in the catalogue come first: they are confirmed without signing in and without a
// new request. Only when there are none is the service asked.
LRESULT CFaceCommands::OnGetRecognitionResults(WPARAM, LPARAM)
{
    if (g_mainCatalog->CountRecognizedFaces() > 0) {
        g_faceNamingMode = kFaceConfirmingMode;
        if (g_recognitionProgressDlg.GetSafeHwnd())
            g_recognitionProgressDlg.ShowWindow(SW_HIDE);
        CFaceNamingDlg dialog(nullptr);
        dialog.DoModal();
        return 0;
    }
    // Tested before TakeRequest, so a click by a user who is not signed in does not use up the one
    // request allowed in five seconds.
    if (!m_host.IsSignedInToWebSpace()) {
        ShowFaceCommandMessage(kSignInForResultsMessage);
        return 0;
    }
    // Repeated clicks while the service works are let go without a word.
    if (!m_recognitionRequests.TakeRequest())
        return 0;
    // Posted rather than sent, so the panel's work does not hold up the message shown next.
    if (m_leftPanel.GetSafeHwnd())
        m_leftPanel.PostMessage(WM_FETCH_RECOGNITION_RESULTS, 0, 0);
    ShowFaceCommandMessage(kRecognitionRunningMessage);
    return 0;
}

void CFaceCommands::OnToggleHandDrawnFaces()
{
    // The negation turns any non-zero value into 0, and 0 into 1.
    g_showFaceBoxes = !g_showFaceBoxes;
    RepaintThumbnails();
}

void CFaceCommands::OnUpdateHandDrawnFaces(CCmdUI* ui)
{
    ui->SetCheck(g_showFaceBoxes ? 1 : 0);
}

void CFaceCommands::OnFaceFolderSettings()
{
    CFaceFolderSettingsDlg dialog(&m_window);
    dialog.DoModal();
}

// Arrives as a window message, so the progress window is handled on the main window's thread and
// not on the search's. The grid is repainted only if the boxes were off.
LRESULT CFaceCommands::OnFaceSearchStarted(WPARAM, LPARAM)
{
    g_faceSearchProgressDlg.ShowSearching();
    // The faces found are shown as they are stored.
    if (!g_showFaceBoxes) {
        g_showFaceBoxes = 1;
        RepaintThumbnails();
    }
    return 0;
}

// Both windows are checked for a handle first, so an end that arrives when either does not exist
// is harmless.
LRESULT CFaceCommands::OnFaceSearchEnded(WPARAM, LPARAM)
{
    if (g_faceSearchProgressDlg.GetSafeHwnd())
        g_faceSearchProgressDlg.HideAndReset();
    // The left panel sends the service the faces just found when signed in.
    if (m_leftPanel.GetSafeHwnd())
        m_leftPanel.PostMessage(WM_RESTART_FACE_VECTORS, 0, 0);
    return 0;
}

void CFaceCommands::RepaintThumbnails()
{
    CRect thumbnails;
    // Only marks the grid's area for a later paint, so the flag must be changed before the call.
    // FALSE leaves the background unerased, which avoids flicker.
    m_window.InvalidateRect(m_host.GetThumbnailRect(&thumbnails), FALSE);
}
