// The star search of the current picture, behind the main window's busy pop-up: the worker finds and sends the
// picture's faces, and the pop-up closes when it is done. What went wrong is told once the pop-up is gone.

#include "MainFrame.h"

#include "AppState.h"
#include "MessageDlg.h"
#include "StringTable.h"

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

void CMainFrame::OnStarSearch()
{
    if (!m_canEnterThreadEvent || m_starSearchThread.IsRunning())
        return;
    if (!g_showFaceBoxes)
        g_showFaceBoxes = TRUE;
    const int pictureId = g_thumbnailPanel.GetCurrentPictureId();
    m_starSearch.Reset();
    m_starSearchOutcome = StarSearchOutcome::Stopped;
    m_canEnterThreadEvent->ResetEvent();
    m_starSearchThread.Start([this, pictureId] { return StarSearchWorker(pictureId); });
    m_busyPopup.m_finished = 0;
    m_busyPopup.SetTotal(kStarSearchProgressTotal);
    m_busyPopup.ResetPos();
    m_busyPopup.SetText(kDetectingFacesText, kStarSearchTextMode);
    m_canEnterThreadEvent->SetEvent();
    m_busyPopup.DoModal();
    m_starSearchThread.Wait(INFINITE);
    switch (m_starSearchOutcome) {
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

DWORD CMainFrame::StarSearchWorker(int pictureId)
{
    m_canEnterThreadEvent->Wait(INFINITE);
    Sleep(kStarSearchPopupGrace);
    m_starSearchOutcome
        = m_starSearch.Run(pictureId, [this] { m_busyPopup.SetText(kOpeningResultText, kStarSearchTextMode); });
    // Raised even before the pop-up's window exists: the pop-up keeps the request.
    m_busyPopup.m_finished = 1;
    Sleep(kStarSearchPopupGrace);
    return kStarSearchExitCode;
}
