/*
 * Shows folders as a tree filled on demand, in which the check pictures are worked out from the
 * path lists. Expanding an item posts a listing to a worker; the result comes back to
 * FillChildren, which replaces the children and has GiveCheckPicture choose their states. An item
 * that may hold folders carries an empty placeholder child so that it can be expanded before it
 * was listed. Collapsing throws the children away, so a toggle is written into the lists as well
 * as the pictures.
 */
#include "CheckFolderTreeCtrl.h"

#include "FileSystem.h"
#include "VirtualKeys.h"

#include <algorithm>

namespace {

// Mode 0 shows every folder and matches list entries exactly; in other modes an entry also covers
// the folders below it, and IsAllowed narrows what is shown.
constexpr int kExactMatch = 0;

UINT StateImageOf(UINT state)
{
    return (state & TVIS_STATEIMAGEMASK) >> 12;
}

bool StartsWith(const CString& text, const CString& prefix)
{
    // A plain character comparison: callers end the prefix with a separator, or /a/b would also
    // match /a/bc/.
    return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()) == prefix;
}

} // namespace

BEGIN_MESSAGE_MAP(CCheckFolderTreeCtrl, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, &CCheckFolderTreeCtrl::OnItemExpanded)
ON_NOTIFY_REFLECT(NM_CLICK, &CCheckFolderTreeCtrl::OnClick)
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CCheckFolderTreeCtrl::CCheckFolderTreeCtrl() : CCheckFolderTreeCtrl(DiskFolderSource()) {}

CCheckFolderTreeCtrl::CCheckFolderTreeCtrl(std::shared_ptr<IFolderSource> source) : m_source(std::move(source)) {}

void CCheckFolderTreeCtrl::SetPathList(const std::vector<CString>& paths)
{
    m_allowedPaths.clear();
    for (const CString& path : paths) {
        if (std::find(m_allowedPaths.begin(), m_allowedPaths.end(), path) == m_allowedPaths.end())
            m_allowedPaths.push_back(path);
    }
}

BOOL CCheckFolderTreeCtrl::Init(LPCTSTR root, int fileContent, int mode)
{
    m_matchMode = mode;
    m_fileContent = fileContent;
    // Forgotten before the items go, so that a late result cannot reach a deleted handle. The mode
    // and file option are set first because the filling below reads them.
    m_listings.ForgetAll();
    DeleteAllItems();
    const CString rootPath = root ? CString(root) : CString();
    if (rootPath.IsEmpty()) {
        if (!FillDrives())
            return FALSE;
        m_rootText.Empty();
        return TRUE;
    }
    m_rootText = PathWithTrailingSeparator(rootPath);
    const HTREEITEM item = InsertFolderItem(TVI_ROOT, m_rootText, false);
    GiveCheckPicture(item);
    ReloadChildren(item);
    return TRUE;
}

bool CCheckFolderTreeCtrl::FillDrives()
{
    DeleteAllItems();
    const std::optional<std::vector<CString>> drives = m_source->FixedDrives();
    if (!drives) {
        m_errorText = u"Error Getting Logical DriveStrings!";
        return false;
    }
    for (const CString& drive : *drives) {
        const CString path = PathWithTrailingSeparator(drive);
        if (!IsAllowed(path))
            continue;
        const HTREEITEM item = InsertFolderItem(TVI_ROOT, path, true);
        GiveCheckPicture(item);
        // Whether a drive has content is asked on the worker: a drive may be slow to answer.
        m_listings.Post(
            item,
            [path, source = m_source, fileContent = m_fileContent != 0](
                const std::atomic<bool>& stop) { return source->HasContent(path, fileContent, stop); },
            [this, item](bool hasContent) {
                if (!hasContent)
                    DeleteChildren(item);
            });
    }
    return true;
}

HTREEITEM CCheckFolderTreeCtrl::InsertFolderItem(HTREEITEM parent, const CString& path, bool hasContent)
{
    CString text = path;
    // A child shows its last name, a top item its whole path: /data/photos gives photos, /data/
    // gives /data, and / stays as it is.
    if (parent != TVI_ROOT) {
        text = path.Mid(path.ReverseFind(u'/') + 1);
    } else if (text.GetLength() > 1 && text[text.GetLength() - 1] == u'/') {
        text = text.Left(text.GetLength() - 1);
    }
    const UINT firstState = m_choicesByOwner ? 0 : kUncheckedState;
    const HTREEITEM item = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE, text, kFolderImage,
        kOpenFolderImage, INDEXTOSTATEIMAGEMASK(firstState), TVIS_STATEIMAGEMASK, 0, parent, TVI_LAST);
    if (hasContent)
        AddPlaceholder(item);
    return item;
}

void CCheckFolderTreeCtrl::AddPlaceholder(HTREEITEM item)
{
    InsertItem(u"", item);
}

bool CCheckFolderTreeCtrl::IsPlaceholder(HTREEITEM item) const
{
    return GetItemText(item).IsEmpty();
}

void CCheckFolderTreeCtrl::DeleteChildren(HTREEITEM item)
{
    while (const HTREEITEM child = GetChildItem(item)) {
        m_listings.Forget(child);
        DeleteItem(child);
    }
}

CString CCheckFolderTreeCtrl::GetItemPath(HTREEITEM item) const
{
    CString path;
    for (HTREEITEM at = item; at; at = GetParentItem(at)) {
        const CString text = GetItemText(at);
        // Built from the item upwards: photos/ and then /data/ in front give /data/photos/. The
        // root / is not given a second separator. The result ends in /, which the list matching
        // relies on.
        path = (text == u"/" ? text : text + u"/") + path;
    }
    return path;
}

void CCheckFolderTreeCtrl::ReloadChildren(HTREEITEM item)
{
    const CString path = GetItemPath(item);
    m_listings.Post(
        item,
        [path, source = m_source, fileContent = m_fileContent != 0](
            const std::atomic<bool>& stop) { return source->List(path, fileContent, stop); },
        [this, item](const FolderListing& folders) { FillChildren(item, folders); });
}

void CCheckFolderTreeCtrl::FillChildren(HTREEITEM item, const FolderListing& listing)
{
    SetRedraw(FALSE);
    // Also removes the placeholder, so an empty or unreadable folder loses its expand button.
    DeleteChildren(item);
    if (!listing) {
        SetItemImage(item, kUnreadableFolderImage, kUnreadableFolderImage);
    } else {
        const CString path = GetItemPath(item);
        for (const FolderEntry& entry : *listing) {
            const CString childPath = PathJoin(path, entry.name) + u"/";
            if (!IsAllowed(childPath))
                continue;
            const HTREEITEM child = InsertFolderItem(item, childPath.Left(childPath.GetLength() - 1), entry.hasContent);
            if (entry.unreadable)
                SetItemImage(child, kUnreadableFolderImage, kUnreadableFolderImage);
            GiveCheckPicture(child);
        }
    }
    SetRedraw(TRUE);
    Invalidate(FALSE);
}

bool CCheckFolderTreeCtrl::IsAllowed(const CString& path) const
{
    if (m_matchMode == kExactMatch)
        return true;
    const CString tested = PathWithTrailingSeparator(path);
    // The test runs from the folder to the entry: for the entry /data/photos, /data/ and
    // /data/photos/ pass, while /data/photos/2020/ and /data/music/ do not.
    return std::any_of(m_allowedPaths.begin(), m_allowedPaths.end(),
        [&](const CString& allowed) { return StartsWith(PathWithTrailingSeparator(allowed), tested); });
}

bool CCheckFolderTreeCtrl::MatchesList(const CString& path, const std::vector<CString>& list) const
{
    return std::any_of(list.begin(), list.end(), [&](const CString& entry) {
        // An exact entry must be written as GetItemPath writes it, with the trailing /; for the
        // other modes it is added here.
        return m_matchMode == kExactMatch ? entry == path : StartsWith(path, PathWithTrailingSeparator(entry));
    });
}

UINT CCheckFolderTreeCtrl::ListedState(const CString& path) const
{
    // The first match wins, so a path in several lists counts as checked before partly checked
    // before unchecked.
    if (MatchesList(path, m_state2Paths))
        return kCheckedState;
    if (MatchesList(path, m_state3Paths))
        return kPartlyCheckedState;
    if (MatchesList(path, m_state1Paths))
        return kUncheckedState;
    return 0;
}

UINT CCheckFolderTreeCtrl::InheritedState(const CString& path) const
{
    // Starts before the trailing separator and shortens towards the root: /a/b/c/ tries /a/b/,
    // then /a/, then /.
    for (int end = path.GetLength() - 2; end >= 0; --end) {
        if (path[end] != u'/')
            continue;
        if (const UINT state = ListedState(path.Left(end + 1)))
            return state;
    }
    return kUncheckedState;
}

bool CCheckFolderTreeCtrl::HasDifferentListedBelow(const CString& path, UINT state) const
{
    const auto differs = [&](const std::vector<CString>& list, UINT listState) {
        return listState != state && std::any_of(list.begin(), list.end(), [&](const CString& entry) {
            return entry != path && StartsWith(entry, path);
        });
    };
    return differs(m_state1Paths, kUncheckedState) || differs(m_state2Paths, kCheckedState)
        || differs(m_state3Paths, kPartlyCheckedState);
}

void CCheckFolderTreeCtrl::GiveCheckPicture(HTREEITEM item)
{
    const CString path = GetItemPath(item);
    UINT state = ListedState(path);
    const bool reload = state == kCheckedState || state == kPartlyCheckedState;
    if (!state) {
        const HTREEITEM parent = GetParentItem(item);
        if (!parent)
            return;
        // Example for mode 0: /a/ is checked and /a/x/ unchecked, so /a/ shows partly checked. A
        // new /a/y/ must not copy that; the nearest entry above it is /a/, which makes it checked.
        state = GetCheckState(parent);
        // Below a partly checked folder each folder follows the nearest choice above it.
        if (state == kPartlyCheckedState && !m_choicesByOwner)
            state = InheritedState(path);
    }
    if (m_choicesByOwner) {
        SetItemState(item, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK);
        return;
    }
    // A folder some of whose sub-folders were chosen otherwise shows partly checked.
    const UINT shown = m_matchMode == kExactMatch && HasDifferentListedBelow(path, state) ? kPartlyCheckedState : state;
    SetCheckState(item, INDEXTOSTATEIMAGEMASK(shown), TVIS_STATEIMAGEMASK, TRUE);
    // In modes other than 0 the folders below a listed one count as listed too, so a checked
    // branch keeps loading downwards without being expanded. In mode 0 just the listed folder
    // itself is loaded ahead.
    if (reload && ItemHasChildren(item))
        ReloadChildren(item);
}

BOOL CCheckFolderTreeCtrl::SetCheckState(HTREEITEM item, UINT state, UINT stateMask, BOOL children)
{
    if (!SetItemState(item, state, stateMask))
        return FALSE;
    if (StateImageOf(state) == 0 || !children)
        return TRUE;
    bool first = true;
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
        if (first || StateImageOf(GetItemState(child, TVIS_STATEIMAGEMASK)) != 0)
            SetItemState(child, state, TVIS_STATEIMAGEMASK);
        SetCheckState(child, state, TVIS_STATEIMAGEMASK, TRUE);
        first = false;
    }
    return TRUE;
}

UINT CCheckFolderTreeCtrl::GetCheckState(HTREEITEM item) const
{
    return StateImageOf(GetItemState(item, TVIS_STATEIMAGEMASK));
}

void CCheckFolderTreeCtrl::OnItemExpanded(NMHDR* header, LRESULT* result)
{
    const auto* change = reinterpret_cast<NMTREEVIEW*>(header);
    const HTREEITEM item = change->itemNew.hItem;
    // The notification comes after both expanding and collapsing; the state tells which.
    // Collapsing drops the children, and the placeholder has to be added after that or it would be
    // deleted with them.
    if (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) {
        ReloadChildren(item);
    } else {
        m_listings.Forget(item);
        DeleteChildren(item);
        AddPlaceholder(item);
    }
    *result = 0;
}

void CCheckFolderTreeCtrl::OnClick(NMHDR*, LRESULT* result)
{
    *result = 0;
}

void CCheckFolderTreeCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    UINT where = 0;
    const HTREEITEM item = HitTest(point, &where);
    if (item && (where & TVHT_ONITEMSTATEICON) && !m_choicesByOwner) {
        // The base class is not called for a click on the picture, so the focus has to be set by
        // hand.
        SetFocus();
        ToggleCheck(item);
        return;
    }
    CTreeCtrl::OnLButtonDown(flags, point);
}

void CCheckFolderTreeCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_SPACE && !m_choicesByOwner) {
        if (const HTREEITEM item = GetSelectedItem())
            ToggleCheck(item);
        return;
    }
    CTreeCtrl::OnKeyDown(key, repeat, flags);
}

void CCheckFolderTreeCtrl::ToggleCheck(HTREEITEM item)
{
    const UINT state = GetCheckState(item) == kCheckedState ? kUncheckedState : kCheckedState;
    RecordChoice(GetItemPath(item), state);
    SetCheckState(item, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK, TRUE);
    // Parents are worked out from the pictures of their children, so the item's own picture has to
    // be set before.
    UpdateParents(item);
    Invalidate(FALSE);
}

void CCheckFolderTreeCtrl::RecordChoice(const CString& path, UINT state)
{
    for (std::vector<CString>* list : {&m_state1Paths, &m_state2Paths, &m_state3Paths}) {
        // Choices at or below the folder are replaced by the new one, which is added afterwards so
        // that it survives. Entries above stay: unchecking /a/b/ under a checked /a/ leaves both
        // listed, in different lists.
        std::erase_if(*list, [&](const CString& entry) { return StartsWith(entry, path); });
    }
    (state == kCheckedState ? m_state2Paths : m_state1Paths).push_back(path);
}

void CCheckFolderTreeCtrl::UpdateParents(HTREEITEM item)
{
    for (HTREEITEM parent = GetParentItem(item); parent; parent = GetParentItem(parent)) {
        UINT common = 0;
        bool mixed = false;
        for (HTREEITEM child = GetChildItem(parent); child; child = GetNextSiblingItem(child)) {
            if (IsPlaceholder(child))
                continue;
            const UINT state = GetCheckState(child);
            // Comparing neighbours is enough to find a difference: states 2, 2, 1 set mixed at the
            // third, and the parent shows 3. Children that are all 3 also give 3, through common.
            mixed = mixed || (common != 0 && state != common);
            common = state;
        }
        if (common == 0)
            return;
        const UINT shown = mixed ? kPartlyCheckedState : common;
        // Set on the parent alone; SetCheckState with children would push the state down over
        // them. The next round reads this new picture one level up.
        SetItemState(parent, INDEXTOSTATEIMAGEMASK(shown), TVIS_STATEIMAGEMASK);
    }
}
