// The main window's face commands: the face search of a folder or of the selection, the naming of the faces
// found, the recognition results of the web service, and the hand-drawn face mode.

#include "AppState.h"
#include "BrowseState.h"
#include "CatalogPaths.h"
#include "CmdUI.h"
#include "FaceGraphModel.h"
#include "FaceList.h"
#include "FaceNamingDlg.h"
#include "FaceSearchProgressDlg.h"
#include "FaceSearchState.h"
#include "FileSystem.h"
#include "FolderChoiceDlg.h"
#include "MainFrame.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "RecognitionProgressDlg.h"
#include "StatusSettings.h"
#include "StringTable.h"
#include "ThumbnailCell.h"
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
    std::vector<FaceSearchSelectionItem> items;
    for (const auto& [id, kind] : g_selectedItems) {
        if (kind == CThumbnailCell::kFolderKind)
            items.push_back(
                {id, FaceSearchSelectionItem::kFolder, WithOneTrailingSeparator(g_thumbnailPanel.GetPicturePath(id))});
        else
            items.push_back({id, FaceSearchSelectionItem::kPicture, CString()});
    }
    return items;
}

} // namespace

void CMainFrame::OnFindFacesInFolder()
{
    // The faces found are to be seen as they are stored.
    g_showFaceBoxes = 1;
    // The command is a toggle: while a search runs it stops it.
    if (g_faceSearchRunning) {
        g_faceSearchRunning = 0;
        g_pictureScanner.StopFaceSearch();
        g_faceSearchProgressDlg.HideAndReset();
        return;
    }
    std::vector<char16_t> chosen(kChosenFaceFolderRoom, u'\0');
    if (!BrowseForFolder(GetSafeHwnd(), g_lastFolder, chosen.data(), kChosenFaceFolderRoom))
        return;
    const CString folder = WithOneTrailingSeparator(CString(chosen.data()));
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

void CMainFrame::OnFindFacesInSelection()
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

void CMainFrame::StartQueuedFaceSearch()
{
    if (g_faceSearchQueue.GetCount() == 0) {
        ShowFaceCommandMessage(kNothingToSearchMessage);
        return;
    }
    // The thread shows the progress window once it runs (WM_FACE_SEARCH_STARTED).
    g_pictureScanner.StartFaceSearch();
}

void CMainFrame::OnNameFacesCommand()
{
    SendMessage(CFaceActionPopupDlg::kNameFacesMessage, 0, 0);
}

void CMainFrame::OnUpdateNameFaces(CCmdUI* ui)
{
    ui->Enable(g_mainCatalog && g_mainCatalog->CountFaces() > 0);
}

LRESULT CMainFrame::OnNameFaces(WPARAM, LPARAM)
{
    g_faceNamingMode = kFaceNamingMode;
    CFaceNamingDlg dialog(nullptr);
    dialog.DoModal();
    return 0;
}

void CMainFrame::OnGetRecognitionResultsCommand()
{
    SendMessage(CFaceActionPopupDlg::kConfirmFacesMessage, 0, 0);
}

void CMainFrame::OnUpdateGetRecognitionResults(CCmdUI* ui)
{
    // Results to confirm, or named faces that the service can learn from and unnamed ones it can recognise.
    ui->Enable(g_mainCatalog
        && (g_mainCatalog->CountRecognizedFaces() > 0
            || (g_mainCatalog->CountUnnamedFaces() > 0 && g_mainCatalog->CountFacesToTrain() > 0)));
}

LRESULT CMainFrame::OnGetRecognitionResults(WPARAM, LPARAM)
{
    if (g_mainCatalog->CountRecognizedFaces() > 0) {
        g_faceNamingMode = kFaceConfirmingMode;
        if (g_recognitionProgressDlg.GetSafeHwnd())
            g_recognitionProgressDlg.ShowWindow(SW_HIDE);
        CFaceNamingDlg dialog(nullptr);
        dialog.DoModal();
        return 0;
    }
    if (!IsSignedInToWebSpace()) {
        ShowFaceCommandMessage(kSignInForResultsMessage);
        return 0;
    }
    // Repeated clicks while the service works are let go without a word.
    if (!m_recognitionRequests.TakeRequest())
        return 0;
    if (m_leftPanel.GetSafeHwnd())
        m_leftPanel.PostMessage(WM_FETCH_RECOGNITION_RESULTS, 0, 0);
    ShowFaceCommandMessage(kRecognitionRunningMessage);
    return 0;
}

void CMainFrame::OnToggleHandDrawnFaces()
{
    g_showFaceBoxes = !g_showFaceBoxes;
    CRect thumbnails;
    InvalidateRect(GetThumbnailRect(&thumbnails), FALSE);
}

void CMainFrame::OnUpdateHandDrawnFaces(CCmdUI* ui)
{
    ui->SetCheck(g_showFaceBoxes ? 1 : 0);
}
