#include "ShareCommands.h"

#include "BrowseState.h"
#include "CmdUI.h"
#include "DesktopWallpaper.h"
#include "FileSystem.h"
#include "MapiMailer.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "PictureScreenSaver.h"
#include "ProgramCommandIds.h"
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
constexpr UINT kScreenSaverFolderIsLinkText = 30458;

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

BEGIN_MESSAGE_MAP(CShareCommands, CCmdTarget)
ON_COMMAND(command_ids::kSendByEmailCommand, &CShareCommands::OnSendByEmail)
ON_COMMAND(command_ids::kMakeScreenSaverCommand, &CShareCommands::OnMakeScreenSaver)
ON_UPDATE_COMMAND_UI(command_ids::kSendByEmailCommand, &CShareCommands::OnUpdateShare)
ON_UPDATE_COMMAND_UI(command_ids::kMakeScreenSaverCommand, &CShareCommands::OnUpdateShare)
ON_COMMAND(command_ids::kWallpaperCentreCommand, &CShareCommands::OnWallpaperCentre)
ON_COMMAND(command_ids::kWallpaperTileCommand, &CShareCommands::OnWallpaperTile)
ON_COMMAND(command_ids::kWallpaperStretchCommand, &CShareCommands::OnWallpaperStretch)
// The default wallpaper is the stretched one.
ON_COMMAND(command_ids::kWallpaperDefaultCommand, &CShareCommands::OnWallpaperStretch)
END_MESSAGE_MAP()

void CShareCommands::OnUpdateShare(CCmdUI* ui)
{
    ui->Enable(!g_selectedItems.empty() && g_thumbnailPanel.GetCurrentPictureId() != -1);
}

void CShareCommands::OnSendByEmail()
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

void CShareCommands::OnMakeScreenSaver()
{
    const std::vector<CString> paths = g_thumbnailPanel.GetMosaicPaths();
    if (paths.size() > kMaxScreenSaverPictures) {
        ShowShareMessage(LoadStringResource(kTooManyScreenSaverPicturesText));
        return;
    }
    const CString folder = ProgramFile(kScreenSaverFolderName);
    const bool pointed = PointPictureScreenSaverAt(folder);
    // The screen saver shows the folder the user linked; the pictures the user keeps there stay as they are.
    if (IsScreenSaverFolderALink(folder)) {
        CString text;
        text.Format(LoadStringResource(kScreenSaverFolderIsLinkText), folder);
        ShowShareMessage(text);
        return;
    }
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

void CShareCommands::OnWallpaperCentre()
{
    SetCurrentPictureAsWallpaper(WallpaperStyle::Centre);
}

void CShareCommands::OnWallpaperTile()
{
    SetCurrentPictureAsWallpaper(WallpaperStyle::Tile);
}

void CShareCommands::OnWallpaperStretch()
{
    SetCurrentPictureAsWallpaper(WallpaperStyle::Stretch);
}
