/*
 * Shows folders as a tree whose levels are read only when they are opened. Expanding an item posts
 * a listing to a worker, and Fill later turns the result into child items on the user-interface
 * thread. m_items holds the path and state of each folder item; the computer's item has no entry
 * and therefore an empty path. Selecting a path, making a folder and renaming one all set
 * m_target, and ContinueTowardsTarget walks towards it level by level, resuming after each Fill.
 */
#include "FolderTreeCtrl.h"

#include "FileSystem.h"
#include "Unicode.h"

#include <unistd.h>

#include <utility>

namespace {

constexpr int kFolderPicture = 0;
constexpr int kUnreadablePicture = 2;
constexpr int kDiskPicture = 3;
constexpr int kHomePicture = 4;
constexpr int kRemovablePicture = 5;
constexpr int kComputerPicture = 6;
const char16_t* const kComputerText = u"我的电脑";

// Comparing with trailing separators keeps /home/ab from counting as below /home/a: "/home/ab/"
// does not start with "/home/a/".
bool IsBelowOrSame(const CString& path, const CString& folder)
{
    const CString prefix = PathWithTrailingSeparator(folder);
    const CString tested = PathWithTrailingSeparator(path);
    return tested.GetLength() >= prefix.GetLength() && tested.Left(prefix.GetLength()) == prefix;
}

// A slash, "." or ".." would make the joined path lead to some other folder than a direct child.
bool IsFolderName(const CString& name)
{
    return !name.IsEmpty() && name.Find(u'/') < 0 && name != u"." && name != u"..";
}

CString HomeFolder()
{
    const char* home = getenv("HOME");
    return home ? Utf8ToCString(home) : CString();
}

} // namespace

BEGIN_MESSAGE_MAP(CFolderTreeCtrl, CImageTreeCtrl)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, &CFolderTreeCtrl::OnItemExpanding)
ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, &CFolderTreeCtrl::OnBeginLabelEdit)
ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, &CFolderTreeCtrl::OnEndLabelEdit)
END_MESSAGE_MAP()

CFolderTreeCtrl::CFolderTreeCtrl() : CFolderTreeCtrl(DiskFolderSource()) {}

CFolderTreeCtrl::CFolderTreeCtrl(std::shared_ptr<IFolderSource> source) : m_source(std::move(source)) {}

void CFolderTreeCtrl::FillComputer()
{
    // Deleting the items makes their handles invalid, so the map is cleared and awaited listings
    // are forgotten as well; a late result would otherwise fill a dead item.
    DeleteAllItems();
    m_items.clear();
    m_listings.ForgetAll();
    const HTREEITEM computer = InsertItem(kComputerText, kComputerPicture, kComputerPicture);
    const CString home = HomeFolder();
    for (const CString& drive : m_source->ComputerDrives()) {
        const int picture = drive == u"/" ? kDiskPicture : drive == home ? kHomePicture : kRemovablePicture;
        // Drives get an expand button without being read; Fill removes it if the listing brings no
        // folders.
        InsertFolder(computer, drive, ItemInfo{drive}, true, picture);
    }
    Expand(computer, TVE_EXPAND);
}

HTREEITEM CFolderTreeCtrl::InsertFolder(
    HTREEITEM parent, const CString& text, ItemInfo info, bool hasContent, int image)
{
    const HTREEITEM item = InsertItem(text, image, image, parent);
    // The child count is set by hand because the children do not exist yet, and without it the
    // item would have no button to expand it with.
    TVITEM children{};
    children.mask = TVIF_CHILDREN;
    children.hItem = item;
    children.cChildren = hasContent ? 1 : 0;
    SetItem(&children);
    m_items[item] = std::move(info);
    return item;
}

const CFolderTreeCtrl::ItemInfo* CFolderTreeCtrl::InfoOf(HTREEITEM item) const
{
    const auto found = m_items.find(item);
    return found == m_items.end() ? nullptr : &found->second;
}

CString CFolderTreeCtrl::GetItemPath(HTREEITEM item) const
{
    const ItemInfo* info = InfoOf(item);
    return info ? info->path : CString();
}

bool CFolderTreeCtrl::IsLink(HTREEITEM item) const
{
    const ItemInfo* info = InfoOf(item);
    return info && info->isLink;
}

bool CFolderTreeCtrl::IsUnreadable(HTREEITEM item) const
{
    const ItemInfo* info = InfoOf(item);
    return info && info->unreadable;
}

void CFolderTreeCtrl::OnItemExpanding(NMHDR* header, LRESULT* result)
{
    const auto* change = reinterpret_cast<NMTREEVIEW*>(header);
    if (change->action == TVE_EXPAND) {
        const auto found = m_items.find(change->itemNew.hItem);
        // An item already listed keeps its children, and one still awaiting its listing is not
        // asked for twice.
        if (found != m_items.end() && !found->second.listed && !m_listings.IsAwaited(found->first))
            List(found->first);
    }
    *result = 0;
}

// Posting again for the same item replaces the listing it was waiting for, so a result read before
// a folder was made or renamed is dropped.
void CFolderTreeCtrl::List(HTREEITEM item)
{
    const CString path = GetItemPath(item);
    m_listings.Post(
        item, [path, source = m_source](const std::atomic<bool>& stop) { return source->List(path, false, stop); },
        [this, item](const FolderListing& folders) { Fill(item, folders); });
}

void CFolderTreeCtrl::Fill(HTREEITEM item, const FolderListing& listing)
{
    ItemInfo& info = m_items[item];
    // Set for a failed listing too, so expanding the item again does not repeat the attempt.
    info.listed = true;
    SetRedraw(FALSE);
    while (const HTREEITEM child = GetChildItem(item)) {
        m_items.erase(child);
        DeleteItem(child);
    }
    if (!listing) {
        info.unreadable = true;
        SetItemImage(item, kUnreadablePicture, kUnreadablePicture);
    }
    const CString path = info.path;
    for (const FolderEntry& entry : listing.value_or(std::vector<FolderEntry>())) {
        InsertFolder(item, entry.name,
            ItemInfo{PathJoin(path, entry.name), entry.isLink, entry.unreadable, entry.unreadable}, entry.hasContent,
            entry.unreadable ? kUnreadablePicture : kFolderPicture);
    }
    TVITEM children{};
    children.mask = TVIF_CHILDREN;
    children.hItem = item;
    // The button now follows the children really inserted, whatever was assumed when the item was
    // created.
    children.cChildren = GetChildItem(item) ? 1 : 0;
    SetItem(&children);
    SetRedraw(TRUE);
    Invalidate(FALSE);
    ContinueTowardsTarget(item);
}

void CFolderTreeCtrl::SelectPath(const CString& path)
{
    m_target = path;
    // Cancels a pending name edit, so that an earlier new folder does not put this target into
    // edit mode.
    m_editTargetName = false;
    ContinueTowardsTarget(GetRootItem());
}

// Goes down through levels already listed and stops at the first unlisted one, whose Fill calls
// this again. For /home/u/docs with the drives / and /home/u, both match and the longer path wins,
// so the walk starts at /home/u.
void CFolderTreeCtrl::ContinueTowardsTarget(HTREEITEM filled)
{
    if (m_target.IsEmpty() || !filled)
        return;
    // The deepest child of the filled item on the way to the target; drives may nest (home below the root).
    HTREEITEM next = nullptr;
    int depth = -1;
    for (HTREEITEM child = GetChildItem(filled); child; child = GetNextSiblingItem(child)) {
        const CString childPath = GetItemPath(child);
        if (IsBelowOrSame(m_target, childPath) && childPath.GetLength() > depth) {
            next = child;
            depth = childPath.GetLength();
        }
    }
    // The target stays set, so a later Fill that brings a matching child takes up the walk again.
    if (!next)
        return;
    if (PathWithTrailingSeparator(GetItemPath(next)) == PathWithTrailingSeparator(m_target)) {
        // Cleared on arrival, so that later listings no longer move the user's selection.
        m_target.Empty();
        SelectItem(next);
        EnsureVisible(next);
        if (std::exchange(m_editTargetName, false)) {
            // Must be set before EditLabel, since OnBeginLabelEdit refuses every item but this
            // one.
            m_newFolder = next;
            EditLabel(next);
        }
        return;
    }
    if (InfoOf(next)->listed)
        ContinueTowardsTarget(next);
    else
        Expand(next, TVE_EXPAND);
}

// True means the folder exists on disk; its item is selected and opened for naming only once the
// parent's new listing has arrived.
bool CFolderTreeCtrl::CreateChildFolder(HTREEITEM item, const CString& name)
{
    const CString parentPath = GetItemPath(item);
    if (parentPath.IsEmpty() || !IsFolderName(name))
        return false;
    const CString path = PathJoin(parentPath, name);
    if (!m_source->CreateFolder(path))
        return false;
    m_target = path;
    m_editTargetName = true;
    // Asked for explicitly because expanding skips a parent that is already listed. Coming first,
    // it also marks an unlisted parent as awaited, so Expand posts no second listing.
    List(item);
    Expand(item, TVE_EXPAND);
    return true;
}

// A nonzero result forbids the edit, so only a newly made folder can be renamed in place.
void CFolderTreeCtrl::OnBeginLabelEdit(NMHDR* header, LRESULT* result)
{
    *result = reinterpret_cast<NMTVDISPINFO*>(header)->item.hItem != m_newFolder;
}

void CFolderTreeCtrl::OnEndLabelEdit(NMHDR* header, LRESULT* result)
{
    const TVITEM& edited = reinterpret_cast<NMTVDISPINFO*>(header)->item;
    // The permission lasts for one edit. A cancelled edit has a null text, and the folder then
    // keeps the name it was made with.
    m_newFolder = nullptr;
    *result = edited.pszText && RenameFolder(edited.hItem, CString(edited.pszText));
}

bool CFolderTreeCtrl::RenameFolder(HTREEITEM item, const CString& name)
{
    const auto found = m_items.find(item);
    const HTREEITEM parent = GetParentItem(item);
    if (found == m_items.end() || !parent)
        return false;
    const CString path = PathJoin(GetItemPath(parent), name);
    // Accepting the old name needs no disk access; passed on to the source, it would be refused as
    // already taken.
    if (path == found->second.path)
        return true;
    // A name the folder cannot take (taken, or no folder name at all) leaves it as it was.
    if (!IsFolderName(name) || !m_source->RenameFolder(found->second.path, path)) {
        MessageBeep(0);
        return false;
    }
    found->second.path = path;
    m_target = path;
    m_editTargetName = false;
    // The parent is listed anew so the folder moves to its place in name order; the target set
    // above selects it again there.
    List(parent);
    return true;
}
