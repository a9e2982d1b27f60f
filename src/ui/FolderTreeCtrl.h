#pragma once
// The painted folder tree of the folder choice dialogs: "我的电脑" at the top with the computer's drives (the
// root folder, the home folder, mounted removable media) below it, each level listed on a worker when it is
// first expanded. A folder that cannot be read shows the unreadable picture and no children.

#include "FolderListing.h"
#include "ImageTreeCtrl.h"

#include <map>

class CFolderTreeCtrl : public CImageTreeCtrl {
public:
    CFolderTreeCtrl();
    explicit CFolderTreeCtrl(std::shared_ptr<IFolderSource> source);

    // Fills the computer's item and its drives; the tree's image list must be set (bitmap 30002).
    void FillComputer();
    // The item's folder, empty for the computer's item.
    CString GetItemPath(HTREEITEM item) const;
    bool IsLink(HTREEITEM item) const;
    bool IsUnreadable(HTREEITEM item) const;
    // Opens the levels down to the folder as their listings come back, and selects it.
    void SelectPath(const CString& path);
    // Makes a folder below the item's folder, lists it anew, selects the new folder and opens its name for
    // editing in place; false when it cannot be made.
    bool CreateChildFolder(HTREEITEM item, const CString& name);
    int PendingListings() const { return m_listings.Pending(); }
    IFolderSource& Source() { return *m_source; }
    // For work on a worker, which may outlive the tree.
    std::shared_ptr<IFolderSource> SourcePtr() const { return m_source; }

protected:
    void OnItemExpanding(NMHDR* header, LRESULT* result);
    void OnBeginLabelEdit(NMHDR* header, LRESULT* result);
    void OnEndLabelEdit(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    struct ItemInfo {
        CString path;
        bool isLink = false;
        bool listed = false;
        bool unreadable = false;
    };
    HTREEITEM InsertFolder(HTREEITEM parent, const CString& text, ItemInfo info, bool hasContent, int image);
    void List(HTREEITEM item);
    void Fill(HTREEITEM item, const FolderListing& listing);
    // One step towards the folder SelectPath asked for, from the item just filled.
    void ContinueTowardsTarget(HTREEITEM filled);
    const ItemInfo* InfoOf(HTREEITEM item) const;
    // Renames the item's folder on disk, then lists its parent anew so that it takes its place in name order.
    bool RenameFolder(HTREEITEM item, const CString& name);

    std::shared_ptr<IFolderSource> m_source;
    std::map<HTREEITEM, ItemInfo> m_items;
    CString m_target;
    // The target's name is opened for editing when it is reached: a folder just made.
    bool m_editTargetName = false;
    // Only a folder just made may be renamed in place.
    HTREEITEM m_newFolder = nullptr;
    CAwaitedListings<HTREEITEM> m_listings;
};
