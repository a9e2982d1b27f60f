// The main window's commands that hand pictures to the desktop: sending them by e-mail, the screen saver of the
// chosen pictures, and the current picture as the wallpaper.

#include "MainFrame.h"

#include "BrowseState.h"
#include "CmdUI.h"
#include "DesktopWallpaper.h"
#include "FileSystem.h"
#include "MapiMailer.h"
#include "MessageDlg.h"
#include "PictureScreenSaver.h"
#include "ProgramFolder.h"
#include "ScreenSaverFolder.h"
#include "StringTable.h"
#include "ThumbnailPanel.h"

namespace {

constexpr UINT kTooManyScreenSaverPicturesText = 41402;
constexpr UINT kTooManyMailPicturesText = 41403;
constexpr UINT kUnknownDesktopText = 30455;
constexpr UINT kNoPictureScreenSaverText = 30456;
constexpr UINT kNoMailProgramText = 30457;

void ShowShareMessage(const CString& text)
{
    ShowMessageBox(text, MB_OK, false);
}

// A failure of the desktop is not reported, as the wallpaper's own setting shows it; a desktop we cannot set at
// all is, or the command would seem to do nothing.
void SetCurrentPictureAsWallpaper(WallpaperStyle style)
{
    if (CurrentDesktop() == DesktopKind::Unknown) {
        ShowShareMessage(LoadStringResource(kUnknownDesktopText));
        return;
    }
    SetWallpaper(g_thumbnailPanel.GetCurrentPath(), static_cast<int>(style));
}

} // namespace

void CMainFrame::OnUpdateMakeScreenSaver(CCmdUI* ui)
{
    ui->Enable(!g_selectedItems.empty() && g_thumbnailPanel.GetCurrentPictureId() != -1);
}

void CMainFrame::OnSendByEmail()
{
    if (g_thumbnailPanel.GetMosaicPaths().size() > kMaxMailPictures) {
        ShowShareMessage(LoadStringResource(kTooManyMailPicturesText));
        return;
    }
    const CMapiMailer mailer;
    // Once the mail program has the message it shows its own refusals, and a cancel is the user's own; but a
    // message that never reached one would leave the command doing nothing at all.
    if (!mailer.SendPictures(g_thumbnailPanel.GetMosaicPaths(), kPictureMailSubject))
        ShowShareMessage(LoadStringResource(kNoMailProgramText));
}

void CMainFrame::OnMakeScreenSaver()
{
    const std::vector<CString> paths = g_thumbnailPanel.GetMosaicPaths();
    if (paths.size() > kMaxScreenSaverPictures) {
        ShowShareMessage(LoadStringResource(kTooManyScreenSaverPicturesText));
        return;
    }
    const CString folder = ProgramFile(kScreenSaverFolderName);
    const bool pointed = PointPictureScreenSaverAt(folder);
    if (!IsFolder(folder))
        CreateFolder(folder);
    EmptyScreenSaverFolder(folder);
    CopyToScreenSaverFolder(paths, folder, TRUE);
    if (!pointed) {
        CString text;
        text.Format(LoadStringResource(kNoPictureScreenSaverText), folder);
        ShowShareMessage(text);
    }
}

void CMainFrame::OnWallpaperCentre()
{
    SetCurrentPictureAsWallpaper(WallpaperStyle::Centre);
}

void CMainFrame::OnWallpaperTile()
{
    SetCurrentPictureAsWallpaper(WallpaperStyle::Tile);
}

void CMainFrame::OnWallpaperStretch()
{
    SetCurrentPictureAsWallpaper(WallpaperStyle::Stretch);
}

void CMainFrame::OnWallpaperDefault()
{
    SetCurrentPictureAsWallpaper(WallpaperStyle::Stretch);
}
