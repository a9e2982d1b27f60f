/*
 * Shows the computer's drives and folders as a tree that reads a level from the folder source when
 * it is first opened. Expanding an item posts a listing through List, and Fill turns the answer
 * into child items; ContinueTowardsTarget uses the same steps to open a path level by level.
 * m_items keeps the path, the kind and the listed mark of the items, and has to change together
 * with the control. Reports of renamed, removed or created folders and of changed drives are
 * brought to the UI thread before they touch the tree. InitRoot comes first: until then paths to
 * open and drive changes are ignored.
 */
#include "ShellFolderTree.h"

#include "CatalogPaths.h"
#include "DesktopIcons.h"
#include "FileSystem.h"
#include "MountTableFollower.h"
#include "UiThread.h"
#include "Unicode.h"
#include "WindowSystem.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Pictures of the tree, in the order of the fallback art (bitmap 30002, 16 × 16 each).
constexpr int kFolderIcon = 0;
constexpr int kOpenFolderIcon = 1;
constexpr int kDiskIcon = 3;
constexpr int kHomeIcon = 4;
constexpr int kRemovableIcon = 5;
constexpr int kComputerIcon = 6;
constexpr UINT kFallbackIcons = 30002;
constexpr int kIconSize = 16;

// The desktop theme's names for the pictures; the fallback art stays where the theme has none.
constexpr std::pair<int, const char*> kThemeIcons[] = {
    {kFolderIcon, "folder"},
    {kOpenFolderIcon, "folder-open"},
    {kDiskIcon, "drive-harddisk"},
    {kHomeIcon, "user-home"},
    {kRemovableIcon, "drive-removable-media"},
    {kComputerIcon, "computer"},
};

// The stored form of a folder path: no trailing separator, the root "/". The tree takes an empty path, which
// names no folder, for the root.
CString FolderKey(const CString& path)
{
    const CString trimmed = PathWithoutTrailingSeparator(path);
    return trimmed.IsEmpty() ? CString(kPathSeparator) : trimmed;
}

// The separator helper keeps the root from doubling its own: "/" and "data" give "/data".
CString JoinName(const CString& folder, const CString& name)
{
    return PathWithTrailingSeparator(folder) + name;
}

// The rest of the path below the folder ("" for the folder itself); nullopt when the path is not at or below it.
std::optional<CString> PathBelow(const CString& path, const CString& folder)
{
    // Both sides get a trailing separator so that whole names are compared. For the folder
    // "/data/pics" the path "/data/pics/2020" gives "2020", while "/data/pics2" gives nullopt
    // though it begins with the same letters.
    const CString prefix = PathWithTrailingSeparator(folder);
    const CString tested = PathWithTrailingSeparator(path);
    if (tested.GetLength() < prefix.GetLength() || tested.Left(prefix.GetLength()) != prefix)
        return std::nullopt;
    return PathWithoutTrailingSeparator(tested.Mid(prefix.GetLength()));
}

bool IsDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

// The file managers' order of names: letter case aside, and runs of digits by their value ("2" before "10").
bool NaturalNameLess(const CString& first, const CString& second)
{
    CString a = first;
    CString b = second;
    a.MakeLower();
    b.MakeLower();
    const std::u16string_view x = a.View();
    const std::u16string_view y = b.View();
    size_t i = 0;
    size_t j = 0;
    while (i < x.size() && j < y.size()) {
        if (IsDigit(x[i]) && IsDigit(y[j])) {
            // Takes one run of digits without its leading zeros, but keeps the last digit, so
            // "000" gives "0". It leaves the index behind the run, where the main loop goes on.
            const auto digits = [](std::u16string_view text, size_t& at) {
                while (at + 1 < text.size() && text[at] == u'0' && IsDigit(text[at + 1]))
                    ++at;
                const size_t start = at;
                while (at < text.size() && IsDigit(text[at]))
                    ++at;
                return text.substr(start, at - start);
            };
            const std::u16string_view p = digits(x, i);
            const std::u16string_view q = digits(y, j);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare as text. No conversion is needed, so long runs can't overflow: "img007"
            // comes before "img10" because "7" is shorter than "10".
            if (p.size() != q.size())
                return p.size() < q.size();
            if (p != q)
                return p < q;
            continue;
        }
        if (x[i] != y[j])
            return x[i] < y[j];
        ++i;
        ++j;
    }
    // One name has run out, or both have: the one with less left comes first, so "pic" stands
    // before "pic1".
    if (x.size() - i != y.size() - j)
        return x.size() - i < y.size() - j;
    // Names such as "A01" and "a1" are equal up to here. Comparing the original texts gives them a
    // fixed order, so different names don't count as equal when sorting.
    return first.Compare(second) < 0;
}

// Empty when HOME is not set. That matches no drive, because FolderKey never returns an empty
// path.
CString HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home ? FolderKey(Utf8ToCString(home)) : CString();
}

} // namespace

// Accepts a name that stays exactly one level below its parent. "a/b", "." and ".." would lead to
// another level, and the methods that join a name to an item's path depend on this check.
bool IsPlainFolderName(const CString& name)
{
    return !name.IsEmpty() && name.Find(kPathSeparator) < 0 && name != u"." && name != u"..";
}

BEGIN_MESSAGE_MAP(CShellFolderTree, CPaneTreeCtrl)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CShellFolderTree::OnSelChanged)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, &CShellFolderTree::OnItemExpanding)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, &CShellFolderTree::OnItemExpanded)
END_MESSAGE_MAP()

CShellFolderTree::CShellFolderTree() : CShellFolderTree(DiskFolderSource()) {}

CShellFolderTree::CShellFolderTree(std::shared_ptr<IFolderSource> source) : m_source(std::move(source)) {}

// Reports still waiting for the UI thread share this flag and read it before they run, so a late
// one doesn't reach into a destroyed tree.
CShellFolderTree::~CShellFolderTree()
{
    *m_alive = false;
}

void CShellFolderTree::InitRoot()
{
    LoadIcons();
    SetImageList(&m_icons, TVSIL_NORMAL);
    SetBkColor(RGB(255, 255, 255));
    m_computerItem = InsertItem(kComputerPathText, kComputerIcon, kComputerIcon);
    // The computer counts as listed from the start: its children are the drives inserted here, and
    // they never come from a folder listing.
    m_items[m_computerItem] = ItemInfo{CString(), ItemKind::Computer, true};
    for (const CString& drive : m_source->ComputerDrives())
        InsertDrive(drive);
    Expand(m_computerItem, TVE_EXPAND);
    // Started last, when the drives that its reports compare with are already in the tree.
    m_mountFollower = std::make_unique<CMountTableFollower>([this] { OnDeviceChange(); });
}

// The fallback art fills the image list first, with white as its transparent colour, and theme
// icons then replace single places. The indexes stay the same whichever picture is used.
void CShellFolderTree::LoadIcons()
{
    m_icons.Create(kFallbackIcons, kIconSize, 0, RGB(255, 255, 255));
    for (const auto& [index, name] : kThemeIcons) {
        if (const HICON icon = LoadDesktopIcon(name, kIconSize)) {
            m_icons.Replace(index, icon);
            // The image list keeps its own copy, so the loaded icon is ours to destroy.
            DestroyIcon(icon);
        }
    }
}

// The root is tested first and shows its whole path, as it has no file name; the home folder comes
// next, and other drives are taken for removable media. None gets the kind Folder, which keeps
// drives from being renamed or removed by folder reports.
HTREEITEM CShellFolderTree::InsertDrive(const CString& path)
{
    const CString drive = FolderKey(path);
    ItemInfo info{drive, ItemKind::RemovableMedia, false};
    int icon = kRemovableIcon;
    CString text = PathFileName(drive);
    if (drive == u"/") {
        info.kind = ItemKind::RootFolder;
        icon = kDiskIcon;
        text = drive;
    } else if (drive == HomeFolder()) {
        info.kind = ItemKind::HomeFolder;
        icon = kHomeIcon;
    }
    const HTREEITEM item = InsertItem(text, icon, icon, m_computerItem);
    m_items[item] = std::move(info);
    // Drives show an expand button without being looked at: a card reader may take seconds to answer.
    SetHasChildren(TRUE, item);
    return item;
}

// Walks the siblings while they sort before the new name and inserts behind the last of them, or
// first when there is none. This needs a sorted level, as Fill leaves it: between "2" and "10" a
// new "9" goes behind "2".
HTREEITEM CShellFolderTree::InsertFolder(HTREEITEM parent, const CString& name, bool hasContent)
{
    HTREEITEM after = TVI_FIRST;
    for (HTREEITEM child = GetChildItem(parent); child && NaturalNameLess(GetItemText(child), name);
         child = GetNextSiblingItem(child))
        after = child;
    const HTREEITEM item = InsertItem(name, kFolderIcon, kOpenFolderIcon, parent, after);
    m_items[item] = ItemInfo{JoinName(m_items[parent].path, name), ItemKind::Folder, false};
    SetHasChildren(hasContent, item);
    return item;
}

// Works from the leaves upwards so that each item's entry and awaited listing go with it. An entry
// left behind would answer for a handle that no longer names an item. The loop asks for the first
// child again each time because the previous one is gone.
void CShellFolderTree::DeleteWithChildren(HTREEITEM item)
{
    while (const HTREEITEM child = GetChildItem(item))
        DeleteWithChildren(child);
    m_items.erase(item);
    m_listings.Forget(item);
    DeleteItem(item);
}

// Null for a handle without an entry; results that arrive late use this to notice that their item
// was deleted.
const CShellFolderTree::ItemInfo* CShellFolderTree::InfoOf(HTREEITEM item) const
{
    const auto found = m_items.find(item);
    return found == m_items.end() ? nullptr : &found->second;
}

// A null item stands for the selection, and the answer is null again when nothing is selected.
HTREEITEM CShellFolderTree::SelectedOrGiven(HTREEITEM item) const
{
    return item ? item : GetSelectedItem();
}

bool CShellFolderTree::IsListed(HTREEITEM item) const
{
    const ItemInfo* info = InfoOf(item);
    return info && info->listed;
}

HTREEITEM CShellFolderTree::FindChildItem(HTREEITEM parent, const CString& text) const
{
    for (HTREEITEM child = GetChildItem(parent); child; child = GetNextSiblingItem(child)) {
        if (GetItemText(child) == text)
            return child;
    }
    return nullptr;
}

// Counts the folder listings and the probes for content together.
int CShellFolderTree::PendingListings() const
{
    return m_listings.Pending() + m_probes.Pending();
}

// The computer's own text also answers for an unknown item and for an empty selection; folder
// paths come back with a trailing separator.
CString CShellFolderTree::GetItemPath(HTREEITEM item) const
{
    const ItemInfo* info = InfoOf(SelectedOrGiven(item));
    if (!info || info->kind == ItemKind::Computer)
        return kComputerPathText;
    return PathWithTrailingSeparator(info->path);
}

void CShellFolderTree::OnSelChanged(NMHDR* header, LRESULT* result)
{
    // The user's own choice wins over a path still being opened.
    const UINT action = reinterpret_cast<NMTREEVIEW*>(header)->action;
    // A selection made by the program carries another action and leaves the target standing.
    if (action == TVC_BYMOUSE || action == TVC_BYKEYBOARD)
        m_target.reset();
    CPaneTreeCtrl::OnSelChanged(header, result);
}

void CShellFolderTree::OnItemExpanding(NMHDR* header, LRESULT* result)
{
    const auto* change = reinterpret_cast<NMTREEVIEW*>(header);
    const HTREEITEM item = change->itemNew.hItem;
    // A level is read once: an item already listed, or whose listing is on its way, posts nothing.
    // The result 0 lets the expansion go on, and the children appear when Fill runs.
    if (change->action == TVE_EXPAND && !IsListed(item) && !m_listings.IsAwaited(item) && InfoOf(item))
        List(item);
    *result = 0;
}

void CShellFolderTree::OnItemExpanded(NMHDR*, LRESULT* result)
{
    Invalidate(FALSE);
    *result = 0;
}

// The work gets copies of the path and of the shared source, so it needs nothing from the tree
// while it reads. The second function brings the answer back to the item.
void CShellFolderTree::List(HTREEITEM item)
{
    m_listings.Post(
        item,
        [path = m_items[item].path, source = m_source](
            const std::atomic<bool>& stop) { return source->List(path, false, stop); },
        [this, item](const FolderListing& folders) { Fill(item, folders); });
}

// The listing is posted before the expansion, so a notification sent by Expand finds the item
// awaited and doesn't post a second one.
void CShellFolderTree::ExpandAndList(HTREEITEM item)
{
    if (!IsListed(item) && !m_listings.IsAwaited(item))
        List(item);
    Expand(item, TVE_EXPAND);
}

void CShellFolderTree::Fill(HTREEITEM item, const FolderListing& listing)
{
    // The item may have been deleted while its folder was being read.
    if (!InfoOf(item))
        return;
    SetRedraw(FALSE);
    // The level is replaced as a whole, so filling it again doesn't show a folder twice.
    while (const HTREEITEM child = GetChildItem(item))
        DeleteWithChildren(child);
    // A listing that failed has no value and is treated like an empty folder: no children and no
    // expand button.
    std::vector<FolderEntry> folders = listing.value_or(std::vector<FolderEntry>());
    std::stable_sort(folders.begin(), folders.end(),
        [](const FolderEntry& a, const FolderEntry& b) { return NaturalNameLess(a.name, b.name); });
    // The entries are sorted already, so each goes directly behind the one before it, without the
    // search that InsertFolder makes.
    HTREEITEM last = TVI_FIRST;
    for (const FolderEntry& entry : folders) {
        last = InsertItem(entry.name, kFolderIcon, kOpenFolderIcon, item, last);
        m_items[last] = ItemInfo{JoinName(m_items[item].path, entry.name), ItemKind::Folder, false};
        // A folder that can't be read gets no expand button, even when it is reported to have
        // content.
        SetHasChildren(entry.hasContent && !entry.unreadable, last);
    }
    m_items[item].listed = true;
    SetHasChildren(!folders.empty(), item);
    SetRedraw(TRUE);
    Invalidate(FALSE);
    ContinueTowardsTarget(item);
}

void CShellFolderTree::SelectPath(const CString& path)
{
    // An empty path is taken for "/". When no item leads to the path, the selection falls back to
    // the computer.
    MoveTowards(Target{FolderKey(path), true});
}

void CShellFolderTree::OpenChildFolder(const CString& name)
{
    const ItemInfo* selected = InfoOf(GetSelectedItem());
    if (!selected || selected->kind == ItemKind::Computer || !IsPlainFolderName(name))
        return;
    // Unlike SelectPath, a child that isn't found leaves the selection where it is.
    MoveTowards(Target{JoinName(selected->path, name), false});
}

// A new target replaces one still being opened. The way starts at the computer item, whose
// children are the drives.
void CShellFolderTree::MoveTowards(Target target)
{
    if (!m_computerItem)
        return;
    m_target = std::move(target);
    ContinueTowardsTarget(m_computerItem);
}

// Takes one step down from a level whose children are present. With the drives "/" and "/home/x",
// the target "/home/x/pics" matches both, and the longer "/home/x" is taken. The method then
// selects the target, goes on into a listed child, or asks for a listing.
void CShellFolderTree::ContinueTowardsTarget(HTREEITEM filled)
{
    if (!m_target)
        return;
    // Among the listed children, the deepest on the way: drives nest (the home folder lies below the root).
    HTREEITEM next = nullptr;
    int depth = -1;
    for (HTREEITEM child = GetChildItem(filled); child; child = GetNextSiblingItem(child)) {
        const CString& childPath = m_items[child].path;
        if (PathBelow(m_target->path, childPath) && childPath.GetLength() > depth) {
            next = child;
            depth = childPath.GetLength();
        }
    }
    // No child leads on, so the target is given up; otherwise a later filled level would take it
    // up again.
    if (!next) {
        if (m_target->fallBackToComputer)
            SelectItem(m_computerItem);
        m_target.reset();
        return;
    }
    if (m_items[next].path == m_target->path) {
        // Cleared before the selection changes, so handlers that run during SelectItem find no
        // target left.
        m_target.reset();
        SelectItem(next);
        EnsureVisible(next);
        return;
    }
    // An unlisted level ends this round; Fill calls this method again when the level has arrived.
    if (IsListed(next))
        ContinueTowardsTarget(next);
    else
        ExpandAndList(next);
}

// Asks the source whether the folder exists, even when the level is already listed, and returns
// the path with a trailing separator. An unfit name, no selection or the computer gives an empty
// string.
CString CShellFolderTree::GetSubfolderPath(const CString& name) const
{
    const ItemInfo* selected = InfoOf(GetSelectedItem());
    if (!selected || selected->kind == ItemKind::Computer || !IsPlainFolderName(name))
        return CString();
    const CString path = JoinName(selected->path, name);
    return m_source->IsFolder(path) ? PathWithTrailingSeparator(path) : CString();
}

// A listed level is answered from the tree's own items without asking the source; otherwise the
// source is asked. In contrast to GetSubfolderPath, the path has no trailing separator.
CString CShellFolderTree::GetChildPath(const CString& name) const
{
    const HTREEITEM selected = GetSelectedItem();
    const ItemInfo* info = InfoOf(selected);
    if (!info || info->kind == ItemKind::Computer || !IsPlainFolderName(name))
        return CString();
    if (info->listed) {
        const HTREEITEM child = FindChildItem(selected, name);
        return child ? m_items.at(child).path : CString();
    }
    const CString path = JoinName(info->path, name);
    return m_source->IsFolder(path) ? path : CString();
}

void CShellFolderTree::InsertChildFolder(const CString& name)
{
    const HTREEITEM selected = GetSelectedItem();
    const ItemInfo* info = InfoOf(selected);
    if (!info || info->kind == ItemKind::Computer || !IsPlainFolderName(name))
        return;
    // A single item is added to a listed level alone, and only when it isn't shown yet and the
    // source confirms the folder. An unlisted level gets a full listing below, which brings the
    // new folder along.
    if (info->listed) {
        if (FindChildItem(selected, name) || !m_source->IsFolder(JoinName(info->path, name)))
            return;
        InsertFolder(selected, name, false);
    }
    // Comes before the expansion, because a folder that was empty until now has no expand button.
    SetHasChildren(TRUE, selected);
    ExpandAndList(selected);
}

void CShellFolderTree::ExpandSelected()
{
    if (const HTREEITEM selected = GetSelectedItem(); selected && !IsListed(selected))
        ExpandAndList(selected);
}

// Sets the child count the control believes in, apart from the items it really holds. That is how
// an unlisted folder can show a button and be read when it is opened. A null item means the
// selection.
void CShellFolderTree::SetHasChildren(BOOL hasChildren, HTREEITEM item)
{
    TVITEM children{};
    children.mask = TVIF_CHILDREN;
    children.hItem = SelectedOrGiven(item);
    children.cChildren = hasChildren ? 1 : 0;
    if (children.hItem)
        SetItem(&children);
}

// Drives, the home folder and the computer can't be renamed, because their kind isn't Folder.
BOOL CShellFolderTree::CanRenameItem(HTREEITEM item) const
{
    const ItemInfo* info = InfoOf(item);
    return info && info->kind == ItemKind::Folder;
}

// Rebuilds the stored paths downwards from the item texts: when "/data/a" becomes "/data/b", its
// child "x" gets "/data/b/x". Looking entries up with find adds none to the map, so the entry
// found here stays usable during the recursion.
void CShellFolderTree::RefreshItemIds(HTREEITEM item, const CString& path)
{
    const auto found = m_items.find(item);
    if (found == m_items.end())
        return;
    found->second.path = FolderKey(path);
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
        RefreshItemIds(child, JoinName(found->second.path, GetItemText(child)));
}

// Runs the report at once on the UI thread and posts it from other threads. The flag is read on
// the UI thread, just before the report uses the tree.
void CShellFolderTree::OnUiThread(std::function<void()> report)
{
    if (IsUiThread()) {
        report();
        return;
    }
    mlt::gui::PostToUiThread([alive = m_alive, report = std::move(report)] {
        if (*alive)
            report();
    });
}

void CShellFolderTree::OnFolderRenamed(const CString& oldPath, const CString& newPath)
{
    // The paths are captured as copies, since a posted report may run after the caller's strings
    // are gone.
    OnUiThread([this, oldPath, newPath] { RenameFolderItems(FolderKey(oldPath), FolderKey(newPath)); });
}

void CShellFolderTree::OnFolderRemoved(const CString& path)
{
    OnUiThread([this, path] { RemoveFolderItems(FolderKey(path)); });
}

void CShellFolderTree::OnFolderCreated(const CString& path)
{
    OnUiThread([this, path] { AddFolderItems(FolderKey(path)); });
}

// Follows the names one level at a time: from the item of "/data", "pics/2020" leads through
// "pics" to "2020". An empty rest gives the starting item itself. A level not yet listed ends the
// search with null, because nothing below it is shown.
HTREEITEM CShellFolderTree::FindByNames(HTREEITEM from, const CString& rest) const
{
    HTREEITEM item = from;
    int start = 0;
    for (CString name = rest.Tokenize(u"/", start); !name.IsEmpty(); name = rest.Tokenize(u"/", start)) {
        if (!IsListed(item))
            return nullptr;
        item = FindChildItem(item, name);
        if (!item)
            return nullptr;
    }
    return item;
}

// A folder can be shown more than once: "/home/x/pics" appears below "/" and also below the home
// drive "/home/x". At most one item is found for each drive, and levels not yet listed add none.
std::vector<HTREEITEM> CShellFolderTree::ItemsOfPath(const CString& path) const
{
    std::vector<HTREEITEM> items;
    for (HTREEITEM drive = GetChildItem(m_computerItem); drive; drive = GetNextSiblingItem(drive)) {
        if (const std::optional<CString> rest = PathBelow(path, m_items.at(drive).path)) {
            if (const HTREEITEM item = FindByNames(drive, *rest))
                items.push_back(item);
        }
    }
    return items;
}

void CShellFolderTree::RenameFolderItems(const CString& oldPath, const CString& newPath)
{
    // A folder moved into another folder leaves its place and shows up at the new one.
    if (PathFolder(oldPath) != PathFolder(newPath)) {
        RemoveFolderItems(oldPath);
        AddFolderItems(newPath);
        return;
    }
    for (const HTREEITEM item : ItemsOfPath(oldPath)) {
        // The path may also be that of a drive item, which keeps its text and place.
        if (m_items[item].kind != ItemKind::Folder)
            continue;
        SetItemText(item, PathFileName(newPath));
        RefreshItemIds(item, newPath);
    }
}

// The items found lie below different drives, so none is inside another and deleting one leaves
// the remaining handles valid. Drive items with the same path stay.
void CShellFolderTree::RemoveFolderItems(const CString& path)
{
    for (const HTREEITEM item : ItemsOfPath(path)) {
        if (m_items[item].kind == ItemKind::Folder)
            DeleteWithChildren(item);
    }
}

// The root has no name that could be inserted and is turned away by the name check. The folder is
// added under each item that shows its parent.
void CShellFolderTree::AddFolderItems(const CString& path)
{
    const CString name = PathFileName(path);
    if (!IsPlainFolderName(name))
        return;
    for (const HTREEITEM parent : ItemsOfPath(PathFolder(path))) {
        // A level never listed shows the folder when it is opened; it only needs its expand button.
        SetHasChildren(TRUE, parent);
        // An item already there is not doubled, for example when a listing has brought the folder
        // before the report. The new item starts without an expand button until the probe answers.
        if (IsListed(parent) && !FindChildItem(parent, name))
            ShowHasContentLater(InsertFolder(parent, name, false));
    }
}

// A folder that arrives by a move may hold folders already; the disk is asked on the worker.
void CShellFolderTree::ShowHasContentLater(HTREEITEM item)
{
    m_probes.Post([this, item, path = m_items[item].path, source = m_source](const std::atomic<bool>& stop) {
        const bool hasContent = source->HasContent(path, false, stop);
        return [this, item, hasContent] {
            // By now the item may be deleted, or listed by the user, in which case Fill has
            // already set the button. The probe adds a button and never takes one away.
            if (hasContent && InfoOf(item) && !IsListed(item))
                SetHasChildren(TRUE, item);
        };
    });
}

void CShellFolderTree::OnDeviceChange()
{
    OnUiThread([this] { ShowDrivesAgain(); });
}

// Compares the drives present with those shown and changes the differences alone, so drives that
// stay keep their opened levels. With "/" and "/media/a" shown and "/" and "/media/b" present,
// "/media/a" is deleted and "/media/b" inserted.
void CShellFolderTree::ShowDrivesAgain()
{
    if (!m_computerItem)
        return;
    std::vector<CString> drives;
    for (const CString& drive : m_source->ComputerDrives())
        drives.push_back(FolderKey(drive));
    HTREEITEM drive = GetChildItem(m_computerItem);
    while (drive) {
        // Read before the drive may be deleted, as its handle can't be asked for a sibling
        // afterwards.
        const HTREEITEM next = GetNextSiblingItem(drive);
        // A drive already shown is struck from the list, so what remains after the loop are the
        // new arrivals.
        const auto kept = std::find(drives.begin(), drives.end(), m_items[drive].path);
        if (kept == drives.end())
            DeleteWithChildren(drive);
        else
            drives.erase(kept);
        drive = next;
    }
    for (const CString& arrived : drives)
        InsertDrive(arrived);
    Invalidate(FALSE);
}
