/*
 * Puts pictures or a folder on the clipboard as a file list with a copy-or-move effect, and pastes
 * such a list into the shown album or the selected folder. Cut and copy both end in
 * PutFilesOnClipboard; paste reads the two formats back through ReadClipboardFiles and chooses its
 * target by the left page. An album takes only copied files that the catalogue knows. A folder
 * paste copies or moves the files in a transfer job, then rescans the shown folder and refreshes
 * the view before it tells of a failure.
 */
#include "ClipboardCommands.h"

#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogPaths.h"
#include "CatalogueWrite.h"
#include "Clipboard.h"
#include "CmdUI.h"
#include "ComputerDrives.h"
#include "DragDrop.h"
#include "FileList.h"
#include "FileSystem.h"
#include "FileTransferPopup.h"
#include "FolderTreePane.h"
#include "GlobalMemory.h"
#include "LeftPage.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "ProgramCommandIds.h"
#include "ScanCommands.h"
#include "SelectedPaths.h"
#include "StringTable.h"
#include "ThumbnailPanel.h"
#include "Wnd.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

namespace {

// The name under which the Windows shell, too, exchanges the copy-or-move choice, so cuts and
// copies can pass between programs.
constexpr char16_t kDropEffectFormat[] = u"Preferred DropEffect";
constexpr UINT kCopyingPicturesTitle = 61265;
constexpr UINT kMovingPicturesTitle = 41287;
constexpr UINT kTransferErrorBox = 0;

struct ClipboardFiles {
    std::vector<CString> paths;
    // Stays a copy unless a full DWORD is read from the effect block.
    DWORD effect = DROPEFFECT_COPY;
};

// Returns a movable block, as the clipboard requires, or null with nothing left allocated. The
// caller owns the block until the clipboard takes it.
HGLOBAL BlockOfBytes(std::span<const std::byte> bytes)
{
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    void* data = block ? GlobalLock(block) : nullptr;
    if (!data) {
        if (block)
            GlobalFree(block);
        return nullptr;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

std::vector<std::byte> BytesOfBlock(HGLOBAL block)
{
    const void* data = block ? GlobalLock(block) : nullptr;
    if (!data)
        return {};
    const auto* first = static_cast<const std::byte*>(data);
    // GlobalSize may be larger than the size asked for, so readers must accept extra bytes at the
    // end; an unreadable block gives an empty vector.
    std::vector<std::byte> bytes(first, first + GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

// The files on the clipboard and whether they are to be copied or moved; nothing when it holds no files.
std::optional<ClipboardFiles> ReadClipboardFiles(HWND owner)
{
    // Registering the same name again yields the same id, so reader and writer need not share it.
    const UINT effectFormat = RegisterClipboardFormat(kDropEffectFormat);
    if (!OpenClipboard(owner))
        return std::nullopt;
    std::optional<ClipboardFiles> files;
    const HGLOBAL list = GetClipboardData(CF_HDROP);
    const HGLOBAL effect = GetClipboardData(effectFormat);
    // Both formats must be present: a file list without an effect counts as no files.
    if (list && effect) {
        // The handles stay the clipboard's property, so their bytes are copied out before
        // CloseClipboard and the handles are never freed here.
        if (const auto content = mlt::gui::ParseDropFilesBlock(BytesOfBlock(list))) {
            files.emplace();
            files->paths = content->paths;
            // An effect that cannot be read counts as a copy.
            const std::vector<std::byte> bytes = BytesOfBlock(effect);
            if (bytes.size() >= sizeof(DWORD))
                std::memcpy(&files->effect, bytes.data(), sizeof(DWORD));
        }
    }
    CloseClipboard();
    return files;
}

// What a move takes along: a catalogued picture with its row, a folder with the rows below it; a file the
// catalogue does not know moves as a file.
DropItem MoveItemOf(CPictureCatalog& catalog, const CString& path)
{
    DropItem item;
    const bool folder = IsFolder(path);
    if (!folder) {
        // Folders skip this lookup. A catalogued picture is passed by its id alone; the path is
        // filled in only for folders and unknown files.
        if (const int pictureId = catalog.GetPictureIdByPath(path); pictureId > 0) {
            item.id = pictureId;
            return item;
        }
    }
    item.itemKind = folder ? 0 : DropItem::kFile;
    item.path = PathWithoutTrailingSeparator(path);
    return item;
}

void TellFirstFailure(const FileTransferResult& result)
{
    // An error of 0 means there is nothing to tell; otherwise only the first failure is shown,
    // however many files failed.
    if (result.firstError != 0)
        ShowMessageBox(FileErrorText(result.firstError, result.firstFailedPath), kTransferErrorBox, false);
}

} // namespace

BEGIN_MESSAGE_MAP(CClipboardCommands, CCmdTarget)
ON_COMMAND(command_ids::kCutCommand, &CClipboardCommands::OnCutPictures)
ON_COMMAND(command_ids::kCutPicturesCommand, &CClipboardCommands::OnCutPictures)
ON_COMMAND(command_ids::kCopyCommand, &CClipboardCommands::OnCopyPictures)
ON_COMMAND(command_ids::kCopyPicturesCommand, &CClipboardCommands::OnCopyPictures)
ON_COMMAND(command_ids::kPasteCommand, &CClipboardCommands::OnPastePictures)
ON_COMMAND(command_ids::kPasteIntoNodeCommand, &CClipboardCommands::OnPastePictures)
ON_COMMAND(command_ids::kPasteIntoFolderCommand, &CClipboardCommands::OnPastePictures)
ON_COMMAND(command_ids::kCutFolderCommand, &CClipboardCommands::OnCutFolder)
ON_COMMAND(command_ids::kCopyFolderCommand, &CClipboardCommands::OnCopyFolder)
ON_UPDATE_COMMAND_UI(command_ids::kCutCommand, &CClipboardCommands::OnUpdateCutOrCopyPictures)
ON_UPDATE_COMMAND_UI(command_ids::kCopyCommand, &CClipboardCommands::OnUpdateCutOrCopyPictures)
ON_UPDATE_COMMAND_UI(command_ids::kPasteCommand, &CClipboardCommands::OnUpdatePastePictures)
END_MESSAGE_MAP()

BOOL CClipboardCommands::PutFilesOnClipboard(const std::vector<CString>& paths, BOOL copy)
{
    const UINT effectFormat = RegisterClipboardFormat(kDropEffectFormat);
    const DWORD effect = copy ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    // Both blocks are made before the clipboard is opened and emptied, so running out of memory
    // leaves its old contents in place.
    const HGLOBAL effectBlock = BlockOfBytes(std::as_bytes(std::span(&effect, 1)));
    const HGLOBAL listBlock = BlockOfBytes(mlt::gui::MakeDropFilesBlock(paths));
    // OpenClipboard is tried last, so on this path the clipboard is not open and needs no closing,
    // and the blocks are still ours to free.
    if (!effectBlock || !listBlock || !OpenClipboard(m_window.GetSafeHwnd())) {
        for (const HGLOBAL block : {effectBlock, listBlock}) {
            if (block)
                GlobalFree(block);
        }
        return FALSE;
    }
    EmptyClipboard();
    // From here the system owns a block it has accepted, so it must not be freed or written to
    // afterwards.
    SetClipboardData(CF_HDROP, listBlock);
    SetClipboardData(effectFormat, effectBlock);
    return CloseClipboard();
}

// FALSE means only that the clipboard gave no files. TRUE is also returned when nothing was added:
// the files were cut, none is catalogued, or the album is not in the cache.
BOOL CClipboardCommands::PasteIntoAlbum(int albumId)
{
    const std::optional<ClipboardFiles> files = ReadClipboardFiles(m_window.GetSafeHwnd());
    if (!files)
        return FALSE;
    // Cut files are not taken into an album: nothing is added and nothing removed.
    if (!(files->effect & DROPEFFECT_COPY))
        return TRUE;
    std::vector<DropItem> items;
    CString albumName;
    {
        // The lock covers just the cache lookups and ends with this block, before the catalogue is
        // changed.
        const CCacheReadLock lock;
        for (const CString& path : files->paths) {
            // Paths the catalogue does not know are passed over without a message.
            if (const auto found = g_pictureIdByPath.find(PicturePathKey(path)); found != g_pictureIdByPath.end())
                items.push_back({found->second, 0, DropItem::kPicture, {}});
        }
        const auto album = std::find_if(g_albumRecords.begin(), g_albumRecords.end(),
            [albumId](const AlbumRecord& record) { return record.albumId == albumId; });
        if (album != g_albumRecords.end())
            albumName = album->name;
    }
    constexpr int kAppend = 0;
    constexpr int kAlbumNode = 1;
    if (!albumName.IsEmpty() && !items.empty())
        g_mainCatalog->ApplyDropToNode(items, albumName, kAppend, kAlbumNode);
    return TRUE;
}

BOOL CClipboardCommands::PasteIntoFolder(const CString& target)
{
    const std::optional<ClipboardFiles> files = ReadClipboardFiles(m_window.GetSafeHwnd());
    if (!files || RefusedWhilePictureScanRuns())
        return FALSE;
    const auto total = static_cast<int>(files->paths.size());
    FileTransferResult result;
    // The effect is a set of bits: 5 (copy 1 and link 4) is a copy and 2 is a move. With both bits
    // set, copy wins and the originals stay.
    if (files->effect & DROPEFFECT_COPY) {
        result = RunFileTransferJob(LoadStringResource(kCopyingPicturesTitle), total, [&](CPictureCatalog& catalog) {
            return CPictureFileTransfer(catalog, g_pictureScanner).CopyFiles(files->paths, target);
        });
    } else if (files->effect & DROPEFFECT_MOVE) {
        // A move the catalogue could not record is told as any refused catalogue write is (-1, its failure).
        WriteToCatalogue([&] {
            // The job's result goes to the outer variable, because the lambda can return only the
            // status WriteToCatalogue expects, while the failure message at the end needs the
            // details.
            result = RunFileTransferJob(LoadStringResource(kMovingPicturesTitle), total, [&](CPictureCatalog& catalog) {
                std::vector<DropItem> items;
                // The items are built inside the job, so the lookups use the catalogue connection
                // that the job hands in.
                for (const CString& path : files->paths)
                    items.push_back(MoveItemOf(catalog, path));
                FileTransferResult moved = CPictureFileTransfer(catalog, g_pictureScanner).MoveItems(items, target);
                // Files the catalogue did not know are catalogued where they landed.
                g_pictureScanner.ScanFolderNow(target, 0);
                return moved;
            });
            return result.catalogueFailed ? -1 : 1;
        });
        // What left the shown folder leaves the grid.
        std::vector<MissingItem> moved;
        for (const CString& path : files->paths)
            moved.push_back({0, false, path});
        g_thumbnailPanel.RemoveMissingPictures(moved);
    }
    m_host.FolderCatalogued();
    // The shown folder brought up to date, wherever the files went.
    const CString shown = m_host.ViewKey();
    if (!shown.IsEmpty() && shown != kComputerFolder) {
        // The scan goes before the grid's update, so that the pictures just pasted are catalogued
        // by the time the grid looks for new ones.
        g_pictureScanner.ScanFolderNow(shown, IsOnRemovableMedia(shown) ? 1 : 0);
        g_thumbnailPanel.AddNewFolderPictures(shown);
    }
    m_host.InvalidateThumbnailsIf(TRUE);
    m_host.UpdateInfoBar();
    // Told last, so the view is already up to date when the message box appears.
    TellFirstFailure(result);
    return TRUE;
}

void CClipboardCommands::OnCutPictures()
{
    // Dates and persons are no files of their own to move.
    if (g_selectedItems.empty() || g_selectedItems.begin()->second == CThumbnailPanel::kDate
        || g_selectedItems.begin()->second == CThumbnailPanel::kPerson)
        return;
    if (const std::vector<CString> paths = SelectedPaths(); !paths.empty())
        PutFilesOnClipboard(paths, FALSE);
}

void CClipboardCommands::OnCopyPictures()
{
    if (const std::vector<CString> paths = SelectedPaths(); !paths.empty())
        PutFilesOnClipboard(paths, TRUE);
}

void CClipboardCommands::OnPastePictures()
{
    if (m_host.LeftPage() == kDiskPage) {
        const CString folder = m_host.FolderPane().GetSelectedFolderPath();
        if (folder.IsEmpty() || folder == kComputerFolder)
            return;
        // Set before the paste, because PasteIntoFolder reads the view key at its end to choose
        // the folder it rescans and refreshes.
        m_host.SetViewKey(folder);
        // The album page needs a real album, with an id above 0; on any other page a paste does
        // nothing.
        PasteIntoFolder(folder);
    } else if (const int albumId = m_host.ViewNodeId(); m_host.LeftPage() == kAlbumPage && albumId > 0) {
        PasteIntoAlbum(albumId);
    }
}

void CClipboardCommands::OnCutFolder()
{
    PutSelectedFolderOnClipboard(FALSE);
}

void CClipboardCommands::OnCopyFolder()
{
    PutSelectedFolderOnClipboard(TRUE);
}

void CClipboardCommands::PutSelectedFolderOnClipboard(BOOL copy)
{
    // The trailing separator goes first, so the checks and the clipboard see one form of the path.
    // An empty selection, a file system root and the computer node are neither cut nor copied.
    const CString folder = PathWithoutTrailingSeparator(m_host.FolderPane().GetSelectedFolderPath());
    if (!folder.IsEmpty() && !IsFileSystemRoot(folder) && folder != kComputerFolder)
        PutFilesOnClipboard({folder}, copy);
}

void CClipboardCommands::OnUpdatePastePictures(CCmdUI* ui)
{
    // Looks only for the effect format, without opening the clipboard; whether there is a usable
    // file list shows when the paste reads it.
    ui->Enable(IsClipboardFormatAvailable(RegisterClipboardFormat(kDropEffectFormat)));
}

void CClipboardCommands::OnUpdateCutOrCopyPictures(CCmdUI* ui)
{
    // A selection alone is not enough: the grid must also have a current picture, where -1 stands
    // for none.
    ui->Enable(!g_selectedItems.empty() && g_thumbnailPanel.GetCurrentPictureId() != -1);
}
