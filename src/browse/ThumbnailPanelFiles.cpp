// The panel's current item given a new name in its folder, on disk and in the catalogue, and the path its cells
// take afterwards.

#include "ThumbnailPanel.h"

#include "AppState.h"
#include "BatchRename.h"
#include "CatalogLookups.h"
#include "CatalogPaths.h"
#include "FileErrorCause.h"
#include "FileSystem.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "ShellFileOperation.h"
#include "StringTable.h"
#include "Unicode.h"

#include <mutex>

namespace {

constexpr UINT kFileGoneText = 41439;
constexpr UINT kNameExistsText = 61229;
constexpr UINT kInvalidFileNameText = 30150;
constexpr UINT kNoExtensionQuestion = 30152;
constexpr UINT kOkBox = 0;
constexpr UINT kOkCancelBox = 4;
// The longest name the file systems take, in bytes.
constexpr size_t kLongestFileName = 255;

// A name that renames the item within its folder: not empty, not a step up or in place, no separator, and short
// enough for the file system.
bool IsUsableFileName(const CString& name)
{
    if (name.IsEmpty() || name == u"." || name == u".." || name.Find(kPathSeparator) >= 0)
        return false;
    return WideToUtf8(name).size() <= kLongestFileName;
}

// A name whose last "." is not its first character, nor its last, ends in an extension.
bool HasExtension(const CString& name)
{
    const int dot = name.ReverseFind(u'.');
    return dot > 0 && dot < name.GetLength() - 1;
}

// A file that loses its extension may no longer open as a picture: as file managers do, the user confirms it.
bool ConfirmedLossOfExtension(const CString& oldName, const CString& newName)
{
    if (!HasExtension(oldName) || HasExtension(newName))
        return true;
    CString question;
    question.Format(LoadStringResource(kNoExtensionQuestion), newName.GetString());
    return ShowMessageBox(question, kOkCancelBox, false) == IDYES;
}

void TellUser(const CString& text)
{
    ShowMessageBox(text, kOkBox, false);
}

void TellUser(UINT text, const CString& path)
{
    CString message;
    message.Format(LoadStringResource(text), path.GetString());
    TellUser(message);
}

// A catalogued picture is renamed by the catalogue, which records the new name with the rename and tells the
// user of a failure, with its cause, through the main window.
bool RenameCataloguedPicture(int pictureId, const CString& oldPath, const CString& newPath)
{
    g_mainCatalog->RenamePictureFile({BatchRenameEntry{pictureId, newPath}});
    return !PathExists(oldPath) && GetPicturePath(pictureId) == newPath;
}

// A folder, or a file the catalogue does not know: the folder monitor brings a catalogued folder's rows along.
bool RenameWithShell(const CString& oldPath, const CString& newPath)
{
    const int error = RenameWithUndo(g_mainWindow.load(), oldPath, newPath);
    if (error == 0)
        return true;
    TellUser(NotRenamedText(oldPath, FileErrorCause(error)));
    return false;
}

} // namespace

// Each refusal is told to the user, and leaves the file and the catalogue as they were.
int CThumbnailPanel::RenameCurrentFile(const CString& newName)
{
    const CString oldPath = GetCurrentPath();
    const int pictureId = GetCurrentPictureId();
    const CString newPath = PathWithTrailingSeparator(PathFolder(PathWithoutTrailingSeparator(oldPath))) + newName;
    if (newPath == oldPath)
        return 1;
    if (!IsUsableFileName(newName)) {
        TellUser(LoadStringResource(kInvalidFileNameText));
        return 0;
    }
    if (!PathExists(oldPath)) {
        TellUser(kFileGoneText, oldPath);
        return 0;
    }
    if (PathExists(newPath)) {
        TellUser(LoadStringResource(kNameExistsText));
        return 0;
    }
    const bool folder = m_currentKind == CThumbnailCell::kFolderKind;
    if (!folder && !ConfirmedLossOfExtension(PathFileName(oldPath), newName))
        return 0;
    // The caches hold the shown folder's sub-folders as well, under ids of their own.
    const bool catalogued = !folder && GetPicturePath(pictureId) == oldPath;
    if (!(catalogued ? RenameCataloguedPicture(pictureId, oldPath, newPath) : RenameWithShell(oldPath, newPath)))
        return 0;
    if (GetCurrentPath() == oldPath)
        SetCurrentCellPath(newPath);
    return 1;
}

void CThumbnailPanel::SetCurrentCellPath(const CString& path)
{
    // A cell may sit in the view and the mosaic at once; whatever draws or lists either reads its path.
    const auto lists = HoldListsForPaint();
    const int pictureId = m_current.pictureId;
    const CString oldPath = m_current.path;
    m_current.path = path;
    if (const auto cell = m_viewMap.find(pictureId); cell != m_viewMap.end())
        cell->second->m_path = path;
    if (const auto cell = m_mosaicMap.find(pictureId); cell != m_mosaicMap.end())
        cell->second->m_path = path;
    if (const auto folder = m_pathMap.find(oldPath); folder != m_pathMap.end()) {
        m_pathMap.erase(folder);
        m_pathMap[path] = pictureId;
    }
}
