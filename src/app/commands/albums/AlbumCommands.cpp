/*
 * Keeps the album and person trees in step with the catalogue and carries out the tree commands.
 * Notices arrive as window messages; their handlers copy the record from the caches, or take it
 * from the message, and then touch the tree. Commands go the other way: SelectedNodeItem finds the
 * item on the left page, a dialog asks the user, WriteToCatalogue stores the change, and the tree
 * is altered according to its result. An item carries the record's id as its data and, for albums
 * and persons, the text "name<count>", so lookups go by either. LoadNodeList runs on the reload
 * thread and hands its result to the user-interface thread.
 */
#include "AlbumCommands.h"

#include "AlbumPropertiesDlg.h"
#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "CatalogWindows.h"
#include "CatalogueWrite.h"
#include "CmdUI.h"
#include "LeftPage.h"
#include "MainFrameView.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "NodeTreePanes.h"
#include "PaneTreeCtrl.h"
#include "PictureCatalog.h"
#include "PictureInfoBar.h"
#include "ProgramCommandIds.h"
#include "StringTable.h"
#include "ThumbnailPanel.h"
#include "WindowSystem.h"

#include <optional>

namespace {

constexpr int kAlbumImage = 0;
constexpr int kOpenAlbumImage = 1;
constexpr int kPersonImage = 6;
constexpr UINT kDeleteFavouriteQuestion = 41210;
constexpr UINT kDeleteAlbumQuestion = 41211;
constexpr UINT kDeletePersonQuestion = 41212;
constexpr UINT kEditFavouriteTitle = 41221;
constexpr UINT kEditAlbumTitle = 41222;
constexpr UINT kEditPersonTitle = 41223;
constexpr UINT kAlbumNameTakenText = 41364;
// The message box kind whose two buttons answer IDYES and IDNO.
constexpr UINT kYesNoQuestion = 4;
constexpr UINT kPersonNameTakenText = 41365;
constexpr int kNameTaken = 1;
constexpr int kDone = 0;

// A name "旅行" with 3 pictures becomes "旅行<3>". NodeNameOfItemText takes the name out of such a
// text again, so the two must agree on the form.
CString NodeItemText(const CString& name, int count)
{
    CString text;
    text.Format(u"%s<%d>", static_cast<const char16_t*>(name), count);
    return text;
}

// Walks the root level only, which suits the flat album and person trees; null when no item
// carries the value.
HTREEITEM FindRootItemByData(const CTreeCtrl& tree, DWORD_PTR data)
{
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
        if (tree.GetItemData(item) == data)
            return item;
    return nullptr;
}

// Compares the name without its count, so an item is found even when its count is out of date. The
// first match wins.
HTREEITEM FindRootItemByName(const CTreeCtrl& tree, const CString& name)
{
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
        if (NodeNameOfItemText(tree.GetItemText(item)) == name)
            return item;
    return nullptr;
}

// Any answer other than IDYES, such as closing the box, counts as a refusal.
bool Confirmed(UINT question)
{
    return RunMessageDlg(LoadStringResource(question), kYesNoQuestion) == IDYES;
}

// Returns a copy taken under the read lock, so that callers can change trees or open dialogs
// without holding the lock. Empty when the id is not cached.
std::optional<AlbumRecord> CachedAlbum(int albumId)
{
    const CCacheReadLock lock;
    const auto found = g_albumInfoCache.find(albumId);
    return found == g_albumInfoCache.end() ? std::nullopt : std::optional<AlbumRecord>(*found->second);
}

std::optional<PersonRecord> CachedPerson(int personId)
{
    const CCacheReadLock lock;
    const auto found = g_personInfoCache.find(personId);
    return found == g_personInfoCache.end() ? std::nullopt : std::optional<PersonRecord>(*found->second);
}

} // namespace

// Several command ids share a handler because the handlers go by the left page and its selected
// item, not by the id that was sent.
BEGIN_MESSAGE_MAP(CAlbumCommands, CCmdTarget)
ON_MESSAGE(WM_PANE_TREE_DOUBLE_CLICKED, &CAlbumCommands::OnTreeDoubleClick)
ON_MESSAGE(WM_ALBUM_ADDED, &CAlbumCommands::OnAlbumAdded)
ON_MESSAGE(WM_PERSON_ADDED, &CAlbumCommands::OnPersonAdded)
ON_MESSAGE(WM_PERSON_CHANGED, &CAlbumCommands::OnPersonChanged)
ON_MESSAGE(WM_ALBUM_CHANGED, &CAlbumCommands::OnAlbumChanged)
ON_MESSAGE(WM_PERSON_REMOVED, &CAlbumCommands::OnPersonRemoved)
ON_COMMAND(command_ids::kNewAlbumCommand, &CAlbumCommands::OnNewAlbum)
ON_COMMAND(command_ids::kNewTreeItemCommand, &CAlbumCommands::OnNewTreeItem)
ON_COMMAND(command_ids::kDeleteNodeCommand, &CAlbumCommands::OnDeleteTreeItem)
ON_COMMAND(command_ids::kDeleteTreeItemCommand, &CAlbumCommands::OnDeleteTreeItem)
ON_UPDATE_COMMAND_UI(command_ids::kDeleteNodeCommand, &CAlbumCommands::OnUpdateTreeItemCommand)
ON_COMMAND(command_ids::kAlbumPropertiesCommand, &CAlbumCommands::OnTreeItemProperties)
ON_COMMAND(command_ids::kEditAlbumPropertiesCommand, &CAlbumCommands::OnTreeItemProperties)
ON_COMMAND(command_ids::kFavouritePropertiesCommand, &CAlbumCommands::OnTreeItemProperties)
ON_UPDATE_COMMAND_UI(command_ids::kAlbumPropertiesCommand, &CAlbumCommands::OnUpdateTreeItemCommand)
END_MESSAGE_MAP()

// --- What the catalogue announces.

LRESULT CAlbumCommands::OnAlbumAdded(WPARAM albumRecord, LPARAM)
{
    // This notice carries a pointer to the record, unlike the others here, which carry an id. The
    // record must therefore stay alive until the handler returns.
    const auto* album = reinterpret_cast<const AlbumRecord*>(albumRecord);
    if (!album)
        return 0;
    // Comes before the window check, so the bar's menu learns of the album even while the tree has
    // no window.
    m_trees.infoBar.AddAlbumMenuItem(*album);
    CTreeCtrl& tree = m_trees.albums;
    if (!tree.GetSafeHwnd())
        return 0;
    const HTREEITEM item = tree.InsertItem(
        NodeItemText(album->name, album->pictureCount), kAlbumImage, kOpenAlbumImage, TVI_ROOT, TVI_LAST);
    // Later notices and commands find the album through this id; the text cannot serve for that,
    // since it changes with the name and the count.
    tree.SetItemData(item, static_cast<DWORD_PTR>(album->albumId));
    return 0;
}

// Reads the person from the cache, so the record must be there before the notice is sent;
// otherwise nothing is added.
LRESULT CAlbumCommands::OnPersonAdded(WPARAM personId, LPARAM)
{
    const std::optional<PersonRecord> person = CachedPerson(static_cast<int>(personId));
    CTreeCtrl& tree = m_trees.persons;
    if (!person || !tree.GetSafeHwnd())
        return 0;
    const HTREEITEM item = tree.InsertItem(
        NodeItemText(person->name, person->pictureCount), kPersonImage, kPersonImage, TVI_ROOT, TVI_LAST);
    tree.SetItemData(item, static_cast<DWORD_PTR>(person->personId));
    return 0;
}

// Finds the item by id and rewrites its whole text, so a new name and a new count are both
// covered.
LRESULT CAlbumCommands::OnAlbumChanged(WPARAM albumId, LPARAM)
{
    const std::optional<AlbumRecord> album = CachedAlbum(static_cast<int>(albumId));
    CTreeCtrl& tree = m_trees.albums;
    if (!album || !tree.GetSafeHwnd())
        return 0;
    const HTREEITEM item = FindRootItemByData(tree, albumId);
    if (!item)
        return 0;
    tree.SetItemText(item, NodeItemText(album->name, album->pictureCount));
    // The page is checked as well as the id, because a person may have the same number as an
    // album.
    if (m_host.ViewNodeId() != album->albumId || m_host.LeftPage() != kAlbumPage)
        return 0;
    // Pictures pasted or dropped into the shown album are not in its list yet: the list is read again. A change
    // the grid made itself (pictures taken out of the album) leaves the counts equal and the list as it is.
    if (g_thumbnailPanel.GetViewCellCount() != album->pictureCount) {
        // With 3 cells in the grid and a count of 5 in the cache the list is out of date, and a
        // repaint alone could not show the two added pictures.
        m_host.StartViewReload();
        return 0;
    }
    RepaintThumbnails();
    return 0;
}

// Looks the item up by name, unlike OnAlbumChanged. The grid is repainted only when this person's
// thumbnails are the ones on view.
LRESULT CAlbumCommands::OnPersonChanged(WPARAM personId, LPARAM)
{
    const std::optional<PersonRecord> person = CachedPerson(static_cast<int>(personId));
    CTreeCtrl& tree = m_trees.persons;
    if (!person || !tree.GetSafeHwnd())
        return 0;
    const CString text = NodeItemText(person->name, person->pictureCount);
    if (const HTREEITEM item = FindRootItemByName(tree, person->name)) {
        tree.SetItemText(item, text);
    } else {
        // A person renamed elsewhere gets an item under the new name that leads to the person like any other.
        const HTREEITEM added = tree.InsertItem(text, kPersonImage, kPersonImage, TVI_ROOT, TVI_LAST);
        tree.SetItemData(added, static_cast<DWORD_PTR>(person->personId));
    }
    if (m_host.ViewNodeId() == person->personId && m_host.LeftPage() == kPersonPage
        && m_host.GetViewMode() == kThumbnailView)
        RepaintThumbnails();
    return 0;
}

// The name comes from the cache, so the notice has to arrive while the cache still holds the
// person.
LRESULT CAlbumCommands::OnPersonRemoved(WPARAM personId, LPARAM)
{
    const std::optional<PersonRecord> person = CachedPerson(static_cast<int>(personId));
    CTreeCtrl& tree = m_trees.persons;
    if (!person || !tree.GetSafeHwnd())
        return 0;
    if (const HTREEITEM item = FindRootItemByName(tree, person->name))
        tree.DeleteItem(item);
    return 0;
}

// --- Commands of the menu "相册(&A)" and the trees' menus.

void CAlbumCommands::OnNewAlbum()
{
    AskAndCreateAlbum();
}

void CAlbumCommands::OnNewTreeItem()
{
    if (m_host.LeftPage() == kAlbumPage)
        AskAndCreateAlbum();
    else if (m_host.LeftPage() == kPersonPage)
        AskAndAddPerson();
}

// Null on a page without such a tree, so callers check the result or go through SelectedNodeItem
// first.
CTreeCtrl* CAlbumCommands::LeftPageTree()
{
    switch (m_host.LeftPage()) {
    case kDiskPage:
        return &m_trees.favourites;
    case kAlbumPage:
        return &m_trees.albums;
    case kPersonPage:
        return &m_trees.persons;
    default:
        return nullptr;
    }
}

// Null means there is nothing to act on: no tree on this page, a tree without a window, no
// selection, or the favourites' root. The commands and their enabling both rely on this one test.
HTREEITEM CAlbumCommands::SelectedNodeItem()
{
    CTreeCtrl* tree = LeftPageTree();
    if (!tree || !tree->GetSafeHwnd())
        return nullptr;
    const HTREEITEM item = tree->GetSelectedItem();
    // The favourites' root stands for no favourite.
    if (m_host.LeftPage() == kDiskPage && item == tree->GetRootItem())
        return nullptr;
    return item;
}

// Each page follows the same order: ask, write to the catalogue, then remove the item. A refusal
// or a result of -1 leaves the tree as it was.
void CAlbumCommands::OnDeleteTreeItem()
{
    const HTREEITEM item = SelectedNodeItem();
    if (!item)
        return;
    // An item was found, so the page has a tree and the pointer is not null.
    CTreeCtrl& tree = *LeftPageTree();
    // Name and id are copied before anything is deleted, since the item may be gone after the
    // catalogue write.
    const CString name = NodeNameOfItemText(tree.GetItemText(item));
    const int nodeId = static_cast<int>(tree.GetItemData(item));
    switch (m_host.LeftPage()) {
    case kDiskPage:
        if (Confirmed(kDeleteFavouriteQuestion)
            && WriteToCatalogue([nodeId] { return g_mainCatalog->DeleteScRecord(nodeId); }) != -1)
            tree.DeleteItem(item);
        break;
    case kAlbumPage: {
        if (!Confirmed(kDeleteAlbumQuestion))
            return;
        // Carries only the id and the name; the other fields stay empty. The same record then
        // takes the album out of the bar's menu.
        const AlbumRecord album{nodeId, name, {}, {}, {}, 0};
        if (WriteToCatalogue([&album] { return g_mainCatalog->DeleteAlbum(album); }) == -1)
            return;
        tree.DeleteItem(item);
        m_trees.infoBar.RemoveAlbumMenuItem(album);
        // The deleted album may be the one on view, so the page's list is read again.
        m_host.StartViewReload();
        break;
    }
    case kPersonPage: {
        if (!Confirmed(kDeletePersonQuestion))
            return;
        // Starts with the id and name from the tree, then lets the catalogue fill in the record
        // stored under that name.
        PersonRecord person{nodeId, name, {}, 0};
        CPictureCatalog::GetPersonRecord(name, person);
        if (WriteToCatalogue([&person] { return g_mainCatalog->DeletePerson(person); }) == -1)
            return;
        // The catalogue's notice may have taken the item already.
        if (const HTREEITEM left = FindRootItemByName(tree, person.name))
            tree.DeleteItem(left);
        break;
    }
    default:
        break;
    }
}

// A double click on a favourite, an album or a person opens its properties, as the trees' menus do; not while the
// search pane lies over the trees.
LRESULT CAlbumCommands::OnTreeDoubleClick(WPARAM, LPARAM)
{
    if (!m_host.IsSearchPaneShown())
        OnTreeItemProperties();
    return 0;
}

// Works on a copy of the record: the dialog is filled from it, its answers go back into it after
// OK, and the tree text changes only on the result that means success. Cancel leaves the catalogue
// and the tree untouched.
void CAlbumCommands::OnTreeItemProperties()
{
    const HTREEITEM item = SelectedNodeItem();
    if (!item)
        return;
    CTreeCtrl& tree = *LeftPageTree();
    CAlbumPropertiesDlg dialog(&m_window);
    dialog.m_editing = TRUE;
    switch (m_host.LeftPage()) {
    case kDiskPage: {
        FavouriteRecord favourite;
        {
            // The inner block ends the lock before the modal dialog opens; otherwise the cache
            // would stay locked for as long as the user takes.
            const CCacheReadLock lock;
            const auto found = g_favouriteById.find(static_cast<int>(tree.GetItemData(item)));
            if (found == g_favouriteById.end())
                return;
            favourite = *found->second;
        }
        dialog.m_caption = LoadStringResource(kEditFavouriteTitle);
        dialog.m_name = favourite.title;
        dialog.m_date = favourite.createTime;
        dialog.m_description = favourite.description;
        if (dialog.DoModal() != IDOK)
            return;
        favourite.title = dialog.m_name;
        favourite.createTime = dialog.m_date;
        favourite.description = dialog.m_description;
        // Success is 1 here, while the album and person updates below report it as 0 (kDone). A
        // favourite's item shows the bare title without a count.
        if (WriteToCatalogue([&favourite] { return g_mainCatalog->UpdateScRecord(favourite); }) == 1)
            tree.SetItemText(item, favourite.title);
        break;
    }
    case kAlbumPage: {
        std::optional<AlbumRecord> album = CachedAlbum(static_cast<int>(tree.GetItemData(item)));
        if (!album)
            return;
        dialog.m_caption = LoadStringResource(kEditAlbumTitle);
        dialog.m_mode = CAlbumPropertiesDlg::kWithDropHint;
        dialog.m_name = album->name;
        dialog.m_date = album->createTime;
        dialog.m_extraText = album->place;
        dialog.m_description = album->description;
        if (dialog.DoModal() != IDOK)
            return;
        // Keeps the old name, which is needed to find the bar's menu entry after a rename.
        const AlbumRecord before = *album;
        album->name = dialog.m_name;
        album->createTime = dialog.m_date;
        album->place = dialog.m_extraText;
        album->description = dialog.m_description;
        // The name the dialog opened with goes along with the edited record, so the catalogue gets
        // both the old name and the new one.
        const int result = WriteToCatalogue([&] { return g_mainCatalog->UpdateAlbum(dialog.m_nameAtOpening, *album); });
        if (result == kNameTaken) {
            RunMessageDlg(LoadStringResource(kAlbumNameTakenText), MB_OK);
        } else if (result == kDone) {
            // The album is read from the cache again, so the item shows the name and count as
            // stored rather than as typed.
            if (const std::optional<AlbumRecord> stored = CachedAlbum(album->albumId)) {
                tree.SetItemText(item, NodeItemText(stored->name, stored->pictureCount));
                // The bar's album menu knows its albums by name: a renamed album would still be offered, and
                // chosen, under the name it no longer has.
                if (stored->name != before.name) {
                    m_trees.infoBar.RemoveAlbumMenuItem(before);
                    m_trees.infoBar.AddAlbumMenuItem(*stored);
                }
            }
        }
        break;
    }
    case kPersonPage: {
        const CString text = tree.GetItemText(item);
        // Searches from the end, so a name that contains "<" itself is kept whole: "A<B<3>" gives
        // the suffix "<3>".
        const int suffixAt = text.ReverseFind(u'<');
        const CString countSuffix = suffixAt < 0 ? CString() : text.Mid(suffixAt);
        PersonRecord person;
        CPictureCatalog::GetPersonRecord(NodeNameOfItemText(text), person);
        // An id of 0 is taken as no such person, and no dialog opens.
        if (person.personId == 0)
            return;
        dialog.m_caption = LoadStringResource(kEditPersonTitle);
        dialog.m_mode = CAlbumPropertiesDlg::kWithoutDate;
        dialog.m_name = person.name;
        dialog.m_description = person.description;
        if (dialog.DoModal() != IDOK)
            return;
        person.name = dialog.m_name;
        person.description = dialog.m_description;
        const int result
            = WriteToCatalogue([&] { return g_mainCatalog->UpdatePerson(dialog.m_nameAtOpening, person); });
        if (result == kNameTaken) {
            RunMessageDlg(LoadStringResource(kPersonNameTakenText), MB_OK);
        } else if (result == kDone) {
            // Joins the stored name with the count already on display, so renaming "小明<2>" to "大明"
            // gives "大明<2>".
            if (const std::optional<PersonRecord> stored = CachedPerson(person.personId))
                tree.SetItemText(item, stored->name + countSuffix);
        }
        break;
    }
    default:
        break;
    }
}

void CAlbumCommands::OnUpdateTreeItemCommand(CCmdUI* ui)
{
    ui->Enable(SelectedNodeItem() != nullptr);
}

// The host fills the rectangle and returns a pointer to it, which goes straight to InvalidateRect.
// FALSE leaves out erasing the background.
void CAlbumCommands::RepaintThumbnails()
{
    CRect grid;
    m_window.InvalidateRect(m_host.GetThumbnailRect(&grid), FALSE);
}

// --- The album and person lists of the view reload.

bool CAlbumCommands::LoadNodeList(int page, int nodeId)
{
    {
        // The reload thread uses a catalogue object of its own instead of g_mainCatalog, and the
        // block destroys it before the grid is told to show the list. Any page other than the
        // album page is read as a person.
        CPictureCatalog catalog;
        if (page == kAlbumPage)
            catalog.LoadAlbumView(nodeId);
        else
            catalog.LoadPersonView(nodeId);
    }
    // Checked after loading, so a reload stopped meanwhile does not put its list into the grid.
    if (g_viewLoadStop)
        return false;
    // The panel is a user-interface object, so the call is passed to that thread. Page and id are
    // captured by value and do not depend on this function's variables.
    mlt::gui::RunOnUiThread([page, nodeId] {
        if (page == kAlbumPage)
            g_thumbnailPanel.ShowAlbum(nodeId, FALSE);
        else
            g_thumbnailPanel.ShowPerson(nodeId);
    });
    return true;
}

// An id that no longer exists falls back to the first item: with ids 1 and 2 in the tree, asking
// for 5 selects 1. An empty tree selects nothing and sends no message.
void CAlbumCommands::SelectRememberedNode(CTreeCtrl& tree, int nodeId)
{
    if (!tree.GetSafeHwnd())
        return;
    HTREEITEM item = FindRootItemByData(tree, static_cast<DWORD_PTR>(nodeId));
    if (!item)
        item = tree.GetRootItem();
    if (!item)
        return;
    tree.SelectItem(item);
    // An item that was selected already tells nobody; the page's list is shown all the same.
    m_window.SendMessage(WM_PANE_TREE_SELECTED, static_cast<WPARAM>(tree.GetDlgCtrlID()), 0);
}
