/*
 * Runs the star search on a worker while a modal busy pop-up holds the user. OnStarSearch prepares
 * the shared state, starts the worker behind the closed start gate, sets up the pop-up and only
 * then opens the gate. The worker raises the pop-up's finished flag, and its outcome is read after
 * the thread has been waited for.
 */
#include "StarSearchCommand.h"

#include "AppState.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "ProgramCommandIds.h"
#include "StringTable.h"
#include "ThumbnailPanel.h"

namespace {

constexpr UINT kNoFacesText = 41859;
constexpr char16_t kStarSearchFailedText[] = u"对不起,与服务器通讯失败,无法看到结果!";
constexpr char16_t kDetectingFacesText[] = u"正在检测人脸...";
constexpr char16_t kOpeningResultText[] = u"正在打开结果页面...";
constexpr int kStarSearchTextMode = 2;
constexpr int kStarSearchProgressTotal = 100;
constexpr DWORD kStarSearchExitCode = 19;
// The pop-up is shown a moment before the work starts, and its timer looks at the finished flag every 100 ms.
constexpr DWORD kStarSearchPopupGrace = 101;

} // namespace

BEGIN_MESSAGE_MAP(CStarSearchCommand, CCmdTarget)
ON_COMMAND(command_ids::kStarSearchCommand, &CStarSearchCommand::OnStarSearch)
ON_COMMAND(command_ids::kStarSearchContextCommand, &CStarSearchCommand::OnStarSearch)
END_MESSAGE_MAP()

void CStarSearchCommand::Stop()
{
    m_search.Stop();
    // The stop request goes first; otherwise this would wait for the whole search.
    m_thread.Wait(INFINITE);
}

void CStarSearchCommand::OnStarSearch()
{
    if (!m_startGate || m_thread.IsRunning())
        return;
    if (!g_showFaceBoxes)
        g_showFaceBoxes = TRUE;
    const int pictureId = g_thumbnailPanel.GetCurrentPictureId();
    m_search.Reset();
    // Stopped shows no message, so a run that never sets an outcome ends quietly.
    m_outcome = StarSearchOutcome::Stopped;
    // Closed before the thread starts, so the worker cannot raise m_finished before it is cleared
    // below.
    m_startGate->ResetEvent();
    m_thread.Start([this, pictureId] { return Worker(pictureId); });
    m_busyPopup.m_finished = 0;
    m_busyPopup.SetTotal(kStarSearchProgressTotal);
    m_busyPopup.ResetPos();
    m_busyPopup.SetText(kDetectingFacesText, kStarSearchTextMode);
    m_startGate->SetEvent();
    m_busyPopup.DoModal();
    // The pop-up can close before the worker has returned; after this wait m_outcome is no longer
    // being written.
    m_thread.Wait(INFINITE);
    switch (m_outcome) {
    case StarSearchOutcome::NoFaces:
        ShowMessageBox(LoadStringResource(kNoFacesText), MB_OK, false);
        break;
    case StarSearchOutcome::ServiceFailed:
        ShowMessageBox(kStarSearchFailedText, MB_OK, false);
        break;
    default:
        break;
    }
}

DWORD CStarSearchCommand::Worker(int pictureId)
{
    m_startGate->Wait(INFINITE);
    Sleep(kStarSearchPopupGrace);
    // The callback runs on the worker and changes the pop-up's text once the faces are known.
    m_outcome = m_search.Run(pictureId, [this] { m_busyPopup.SetText(kOpeningResultText, kStarSearchTextMode); });
    // Raised even before the pop-up's window exists: the pop-up keeps the request.
    m_busyPopup.m_finished = 1;
    Sleep(kStarSearchPopupGrace);
    return kStarSearchExitCode;
}
