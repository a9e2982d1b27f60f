/*
 * Holds the disk's folder tree above and the favourites tree below, with a bar between them whose
 * present position decides the split. Folder paths come from the folder tree; favourites are
 * copied from the caches under a read lock and then inserted, each item carrying its record's id.
 * A folder's new name is checked, tried on disk and only then shown in the tree. The controls are
 * attached in OnInitDialog, which has to run before either tree is used.
 */
#include "FolderTreePane.h"

#include "AppState.h"
#include "BatchRename.h"
#include "CatalogCaches.h"
#include "CatalogPaths.h"
#include "FileErrorCause.h"
#include "FileSystem.h"
#include "MessageDlg.h"
#include "NodeTreePanes.h"
#include "PaneDrawing.h"
#include "ShellFileOperation.h"
#include "StringTable.h"
#include "VirtualKeys.h"

#include <algorithm>

namespace {

constexpr int kFavouritesBarId = 1057;
constexpr int kBarHeight = 20;
constexpr UINT kPaneCaptionText = 42369;
constexpr UINT kFavouritesRootText = 41288;
constexpr SHORT kShellItemHeight = 16;
constexpr int kRootImage = 0;
constexpr int kOpenRootImage = 1;
constexpr int kFavouriteImage = 2;

} // namespace

BEGIN_MESSAGE_MAP(CFolderTreePane, CDialog)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_NOTIFY(TVN_SELCHANGING, kFavouritesTreeId, &CFolderTreePane::OnFavouritesSelChanging)
ON_NOTIFY(TVN_BEGINLABELEDIT, kShellFolderTreeId, &CFolderTreePane::OnFolderBeginLabelEdit)
ON_NOTIFY(TVN_ENDLABELEDIT, kShellFolderTreeId, &CFolderTreePane::OnFolderEndLabelEdit)
END_MESSAGE_MAP()

CFolderTreePane::CFolderTreePane() : CFolderTreePane(DiskFolderSource()) {}

CFolderTreePane::CFolderTreePane(std::shared_ptr<IFolderSource> source) : m_shellTree(std::move(source)) {}

void CFolderTreePane::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kShellFolderTreeId, m_shellTree);
    DDX_Control(dx, kFavouritesBarId, m_favouritesBar);
    DDX_Control(dx, kFavouritesTreeId, m_favouritesTree);
}

BOOL CFolderTreePane::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_favouritesImages)
        m_favouritesTree.SetImageList(m_favouritesImages, TVSIL_NORMAL);
    // The favourites hang under this item, so it has to exist before InsertFavourite runs.
    m_favouritesTree.InsertItem(LoadStringResource(kFavouritesRootText), kRootImage, kOpenRootImage);
    m_shellTree.InitRoot();
    m_shellTree.SetItemHeight(kShellItemHeight);
    return TRUE;
}

// Returning FALSE sends the key on to the label editor; the dialog's own handling would take Enter
// as OK and Escape as Cancel.
BOOL CFolderTreePane::PreTranslateMessage(MSG* msg)
{
    // Enter and Escape end the label editor's edit rather than acting on the pane.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)
        && m_shellTree.GetSafeHwnd() && m_shellTree.GetEditControl())
        return FALSE;
    return CDialog::PreTranslateMessage(msg);
}

void CFolderTreePane::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // Size messages can arrive before all three controls are attached.
    if (!m_favouritesBar.GetSafeHwnd() || !m_shellTree.GetSafeHwnd() || !m_favouritesTree.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    CRect bar;
    m_favouritesBar.GetWindowRect(&bar);
    ScreenToClient(&bar);
    // Keeps the bar inside a pane that has shrunk: with a client bottom of 300, a bar at 340 to
    // 360 moves to 280 to 300. A client of no height is left out, since the bar would land above
    // the pane and lose its place.
    if (client.bottom != 0 && bar.bottom > client.bottom)
        bar.SetRect(bar.left, client.bottom - kBarHeight, bar.right, client.bottom);
    bar.right = client.right;
    m_favouritesBar.MoveWindow(&bar);
    m_favouritesBar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

    const int treeTop = client.top + kPaneCaptionBandHeight;
    // The folder tree fills the space from the caption band to the bar, the favourites the space
    // below it. With a bar at 300 to 320 in a client 500 high, the favourites get 180. Heights
    // stop at 0 when the pane is too low.
    m_shellTree.MoveWindow(client.left, treeTop, client.Width(), std::max(bar.top - treeTop, 0));
    m_shellTree.Invalidate();

    m_favouritesTree.MoveWindow(client.left, bar.bottom, client.Width(), std::max(client.bottom - bar.bottom, 0));
    m_favouritesTree.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Erasing also has OnEraseBkgnd draw the caption band again.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CFolderTreePane::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    DrawPaneCaptionBand(dc, client, kPaneCaptionText);
    return TRUE;
}

CString CFolderTreePane::GetSelectedFolderPath() const
{
    return m_shellTree.GetItemPath(nullptr);
}

void CFolderTreePane::SelectFolderPath(const CString& path)
{
    m_shellTree.SelectPath(path);
}

void CFolderTreePane::OpenSubfolder(const CString& name)
{
    CString child = name;
    // The name may come with leading separators, while the tree looks for the bare folder name.
    child.TrimLeft(kPathSeparator);
    m_shellTree.OpenChildFolder(child);
}

CString CFolderTreePane::GetSubfolderPath(const CString& name) const
{
    return m_shellTree.GetSubfolderPath(name);
}

void CFolderTreePane::RenameSubfolderItem(const CString& oldName, const CString& newName)
{
    // Changes only the tree item; the folder on disk is not renamed here.
    const HTREEITEM selected = m_shellTree.GetSelectedItem();
    // The computer's children are drives, whose names are no folder names.
    if (!selected || selected == m_shellTree.GetComputerItem() || !m_shellTree.IsListed(selected)
        || !IsPlainFolderName(newName))
        return;
    if (const HTREEITEM child = m_shellTree.FindChildItem(selected, oldName)) {
        m_shellTree.SetItemText(child, newName);
        // The name is appended directly, so this relies on the selected folder's path ending in a
        // separator.
        m_shellTree.RefreshItemIds(child, GetSelectedFolderPath() + newName);
    }
}

void CFolderTreePane::SetSelectedHasChildren(BOOL hasChildren)
{
    if (m_shellTree.GetSelectedItem())
        m_shellTree.SetHasChildren(hasChildren);
}

void CFolderTreePane::InsertFavourite(const FavouriteRecord& favourite)
{
    const HTREEITEM item
        = m_favouritesTree.InsertItem(favourite.title, kFavouriteImage, kFavouriteImage, FavouritesRoot());
    // The id ties the item to its record; the title alone could occur twice.
    m_favouritesTree.SetItemData(item, static_cast<DWORD_PTR>(favourite.favouriteId));
}

void CFolderTreePane::FillFavourites()
{
    // The records are copied under the lock and inserted after it is released, so other threads
    // need not wait while the tree control works.
    std::vector<FavouriteRecord> favourites;
    {
        CCacheReadLock lock;
        favourites.assign(g_favouriteRecords.begin(), g_favouriteRecords.end());
    }
    // Items are only added, so a second call on a filled tree would show each favourite twice.
    for (const FavouriteRecord& favourite : favourites)
        InsertFavourite(favourite);
    m_favouritesTree.Expand(FavouritesRoot(), TVE_EXPAND);
}

void CFolderTreePane::AddFavourite(int favouriteId)
{
    FavouriteRecord favourite;
    {
        // The record has to be in the caches already; an unknown id adds nothing. The map leads to
        // the cached record, so it is copied while the lock still holds.
        CCacheReadLock lock;
        const auto found = g_favouriteById.find(favouriteId);
        if (found == g_favouriteById.end())
            return;
        favourite = *found->second;
    }
    InsertFavourite(favourite);
    m_favouritesTree.Expand(FavouritesRoot(), TVE_EXPAND);
}

CString CFolderTreePane::GetFavouriteItemPath(HTREEITEM item) const
{
    CString path;
    // Climbs towards the root and puts each name in front of what was gathered. The loop ends at
    // the item without a parent, so the root's title stays out: "Japan" under "Travel" gives the
    // two names joined by one separator, and the root itself gives an empty path.
    for (HTREEITEM at = item; at && m_favouritesTree.GetParentItem(at); at = m_favouritesTree.GetParentItem(at)) {
        const CString name = NodeNameOfItemText(m_favouritesTree.GetItemText(at));
        path = path.IsEmpty() ? name : name + kPathSeparator + path;
    }
    return path;
}

std::vector<CString> CFolderTreePane::CollectFavouritePaths() const
{
    const HTREEITEM selected = m_favouritesTree.GetSelectedItem();
    // The selected item's own path comes first, and it is empty when nothing or the root is
    // selected, so the list always has at least one entry.
    std::vector<CString> paths{GetFavouriteItemPath(selected)};
    if (selected)
        CollectBelow(selected, paths.front(), paths);
    return paths;
}

void CFolderTreePane::CollectBelow(HTREEITEM parent, const CString& parentPath, std::vector<CString>& paths) const
{
    for (HTREEITEM child = m_favouritesTree.GetChildItem(parent); child;
         child = m_favouritesTree.GetNextSiblingItem(child)) {
        paths.push_back(parentPath + kPathSeparator + NodeNameOfItemText(m_favouritesTree.GetItemText(child)));
        CollectBelow(child, paths.back(), paths);
    }
}

// A non-zero result refuses the change, so the root, which stands for no favourite, does not
// become the selection.
void CFolderTreePane::OnFavouritesSelChanging(NMHDR* header, LRESULT* result)
{
    *result = reinterpret_cast<NMTREEVIEW*>(header)->itemNew.hItem == FavouritesRoot();
}

// A non-zero result keeps the editor from opening, here for items the tree says cannot be renamed.
void CFolderTreePane::OnFolderBeginLabelEdit(NMHDR* header, LRESULT* result)
{
    *result = !m_shellTree.CanRenameItem(reinterpret_cast<NMTVDISPINFO*>(header)->item.hItem);
}

void CFolderTreePane::OnFolderEndLabelEdit(NMHDR* header, LRESULT* result)
{
    const TVITEM& edited = reinterpret_cast<NMTVDISPINFO*>(header)->item;
    // The item is named here once the folder has its new name; the tree never takes the edit itself.
    *result = FALSE;
    // The text is null when the user cancelled the edit.
    if (!edited.pszText)
        return;
    const CString name(edited.pszText);
    // The separator has to go first, so that the last part of the path is the folder's name. An
    // item at "D:\Photos\2023\" edited to "2024" then gives "D:\Photos\2024". An unchanged name
    // ends here without touching the disk, while a change of case alone still counts as a rename.
    const CString oldPath = PathWithoutTrailingSeparator(m_shellTree.GetItemPath(edited.hItem));
    const CString newPath = PathWithTrailingSeparator(PathFolder(oldPath)) + name;
    if (newPath == oldPath)
        return;
    // The name is checked before the disk is touched, so one that is not a plain folder name never
    // reaches RenameFolder. The item changes only after the rename succeeded.
    if (IsPlainFolderName(name) && RenameFolder(oldPath, newPath)) {
        m_shellTree.SetItemText(edited.hItem, name);
        m_shellTree.RefreshItemIds(edited.hItem, newPath);
        return;
    }
    // The user corrects the name in the editor opened again.
    MessageBeep(0);
    // Posted, not sent: the control is still ending the present edit inside this notification, so
    // the new one has to start after it returns.
    m_shellTree.PostMessage(TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(edited.hItem));
}

bool CFolderTreePane::RenameFolder(const CString& oldPath, const CString& newPath)
{
    // While the capture is held, mouse messages go to the pane instead of the trees under the
    // pointer. It is released before the message box opens, which needs the mouse itself.
    SetCapture();
    const int error = RenameWithUndo(g_mainWindow.load(), oldPath, newPath);
    ReleaseCapture();
    // The editor opens again on the old name; without the cause the user could not tell what to change.
    if (error != 0)
        ShowMessageBox(NotRenamedText(oldPath, FileErrorCause(error)), MB_OK, false);
    return error == 0;
}
