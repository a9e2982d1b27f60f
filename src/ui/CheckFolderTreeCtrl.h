#pragma once
// A tree of the fixed drives (or one root folder) and their sub-folders, loaded only when an item is expanded,
// with a three-state check picture on every item (the item's state image: 1, 2 or 3; the owner supplies the
// state image list). The owning dialog decides what a check means: it fills the three path lists, and each
// folder shows the state its path gets from them. Listing happens on a worker; a level fills in when it returns.
//
// The user checks and unchecks a folder with a click on its picture or the space bar: its loaded sub-folders
// follow, its parents show partly checked (3) while their folders differ, and the choice goes into the lists so
// that a level listed again shows it.

#include "FolderListing.h"
#include "TreeCtrl.h"

#include <vector>

constexpr UINT kUncheckedState = 1;
constexpr UINT kCheckedState = 2;
constexpr UINT kPartlyCheckedState = 3;

// Pictures of the normal image list a folder tree uses.
constexpr int kFolderImage = 0;
constexpr int kOpenFolderImage = 1;
constexpr int kUnreadableFolderImage = 2;

class CCheckFolderTreeCtrl : public CTreeCtrl {
public:
    CCheckFolderTreeCtrl();
    explicit CCheckFolderTreeCtrl(std::shared_ptr<IFolderSource> source);

    // The folders mode 1 shows: those on the way to, or equal to, one of them.
    void SetPathList(const std::vector<CString>& paths);
    // root empty: the fixed drives; FALSE (and m_errorText set) when they cannot be read.
    BOOL Init(LPCTSTR root, int fileContent, int mode);
    CString GetItemPath(HTREEITEM item) const;
    BOOL SetCheckState(HTREEITEM item, UINT state, UINT stateMask, BOOL children);
    UINT GetCheckState(HTREEITEM item) const;
    // For trees whose pictures mean choices of the owner's rather than checks: a click or the space bar on a
    // picture changes nothing, a folder that no list names takes its parent's picture (none at the top), and no
    // folder is shown partly checked for what lies below it. Before Init.
    void SetChoicesByOwner() { m_choicesByOwner = true; }
    // Listings asked for and not yet filled in.
    int PendingListings() const { return m_listings.Pending(); }

    // Filled by the owning dialog.
    std::vector<CString> m_state1Paths;
    std::vector<CString> m_state2Paths;
    std::vector<CString> m_state3Paths;
    CString m_errorText;

protected:
    void OnItemExpanded(NMHDR* header, LRESULT* result);
    void OnClick(NMHDR* header, LRESULT* result);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);

    DECLARE_MESSAGE_MAP()

private:
    bool FillDrives();
    HTREEITEM InsertFolderItem(HTREEITEM parent, const CString& path, bool hasContent);
    void AddPlaceholder(HTREEITEM item);
    bool IsPlaceholder(HTREEITEM item) const;
    void DeleteChildren(HTREEITEM item);
    // Lists the item's folder on the worker and fills its children when the listing returns.
    void ReloadChildren(HTREEITEM item);
    void FillChildren(HTREEITEM item, const FolderListing& listing);
    void GiveCheckPicture(HTREEITEM item);
    bool IsAllowed(const CString& path) const;
    bool MatchesList(const CString& path, const std::vector<CString>& list) const;
    // The state a list gives the path itself, or 0.
    UINT ListedState(const CString& path) const;
    // The state of the nearest listed folder above the path, or unchecked.
    UINT InheritedState(const CString& path) const;
    bool HasDifferentListedBelow(const CString& path, UINT state) const;
    void ToggleCheck(HTREEITEM item);
    void RecordChoice(const CString& path, UINT state);
    void UpdateParents(HTREEITEM item);

    std::shared_ptr<IFolderSource> m_source;
    int m_fileContent = 0;
    CString m_rootText;
    int m_matchMode = 0;
    bool m_choicesByOwner = false;
    std::vector<CString> m_allowedPaths;
    CAwaitedListings<HTREEITEM> m_listings;
};
