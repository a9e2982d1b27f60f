#pragma once
// The tree of the computer's folders in the folder pane (control 1037): "我的电脑" at the top, the root folder,
// the home folder and the mounted removable media below it, and their folders as the file manager shows them
// (hidden dot-folders left out, names in natural order), with the desktop's icons. Each level is listed on a
// worker when it is first expanded, so a slow or dead mount never holds the window up. The tree turns items
// into paths and paths into items, and follows the folder monitor's reports and the mounts of removable media.

#include "FolderListing.h"
#include "ImageList.h"
#include "PaneTreeCtrl.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CMountTableFollower;

// What GetItemPath answers for the computer's item, or when there is no item.
inline constexpr const char16_t* kComputerPathText = u"我的电脑";

// A name that stays inside its folder: not empty, no separator, not "." or "..".
bool IsPlainFolderName(const CString& name);

class CShellFolderTree : public CPaneTreeCtrl {
public:
    CShellFolderTree();
    explicit CShellFolderTree(std::shared_ptr<IFolderSource> source);
    ~CShellFolderTree() override;

    // Sets the icons, inserts the computer's item with its drives and expands it, and starts following the
    // mount table.
    void InitRoot();
    // The item's folder (null: the selected item) with one trailing separator; "我的电脑" for the computer's item
    // and for no item.
    CString GetItemPath(HTREEITEM item = nullptr) const;
    // Selects the folder's item, listing the levels on the way as they come back; a path the tree cannot show
    // (missing, a file, hidden) selects the computer's item. The selection tells the main window like a click.
    void SelectPath(const CString& path);
    // The path, with a trailing separator, of the selected folder's sub-folder of that name; empty when none.
    CString GetSubfolderPath(const CString& name) const;
    // The path, without a trailing separator, of the selected folder's child of that name; empty when none.
    CString GetChildPath(const CString& name) const;
    // After the program made a folder of that name in the selected folder: shows it there and expands.
    void InsertChildFolder(const CString& name);
    // Selects the selected item's child of that name (exactly, letter case counting) once its level is listed;
    // nothing changes when there is no such child.
    void OpenChildFolder(const CString& name);
    // Expands the selected item unless it was ever listed.
    void ExpandSelected();
    // Shows or hides the item's expand button (null: the selected item).
    void SetHasChildren(BOOL hasChildren, HTREEITEM item = nullptr);
    // Only a folder may be renamed: not the computer, nor a drive.
    BOOL CanRenameItem(HTREEITEM item) const;
    // The item now stands for the path; its listed items below follow by their names.
    void RefreshItemIds(HTREEITEM item, const CString& path);

    // The folder monitor's reports, from any thread (handed to the user-interface thread). Every place that
    // shows the folder follows: a folder below the home folder shows under the root folder too.
    void OnFolderRenamed(const CString& oldPath, const CString& newPath);
    void OnFolderRemoved(const CString& path);
    void OnFolderCreated(const CString& path);
    // Looks at the drives again, from any thread: removable media mounted since get their items, those gone
    // lose them.
    void OnDeviceChange();

    HTREEITEM GetComputerItem() const { return m_computerItem; }
    // Whether the item's folders were ever listed (expanded once).
    bool IsListed(HTREEITEM item) const;
    // The first child whose text is the text exactly (letter case counts); null when none.
    HTREEITEM FindChildItem(HTREEITEM parent, const CString& text) const;
    // Listings asked for whose result has not been shown yet.
    int PendingListings() const;

protected:
    void OnSelChanged(NMHDR* header, LRESULT* result);
    void OnItemExpanding(NMHDR* header, LRESULT* result);
    void OnItemExpanded(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    enum class ItemKind { Computer, RootFolder, HomeFolder, RemovableMedia, Folder };
    struct ItemInfo {
        CString path; // without a trailing separator, but "/"
        ItemKind kind = ItemKind::Folder;
        bool listed = false;
    };
    // Where SelectPath (or the pane's opening of a sub-folder) is going.
    struct Target {
        CString path;
        // A path the tree cannot reach selects the computer's item, else nothing changes.
        bool fallBackToComputer = true;
    };

    void LoadIcons();
    HTREEITEM InsertDrive(const CString& path);
    HTREEITEM InsertFolder(HTREEITEM parent, const CString& name, bool hasContent);
    void DeleteWithChildren(HTREEITEM item);
    const ItemInfo* InfoOf(HTREEITEM item) const;
    HTREEITEM SelectedOrGiven(HTREEITEM item) const;
    void List(HTREEITEM item);
    void Fill(HTREEITEM item, const FolderListing& listing);
    // Lists the item unless it was listed or is being listed, and expands it.
    void ExpandAndList(HTREEITEM item);
    void MoveTowards(Target target);
    void ContinueTowardsTarget(HTREEITEM filled);
    void ShowHasContentLater(HTREEITEM item);
    // The items that show the folder (drives included when the path is a drive's), among the listed levels.
    std::vector<HTREEITEM> ItemsOfPath(const CString& path) const;
    HTREEITEM FindByNames(HTREEITEM from, const CString& rest) const;
    void RenameFolderItems(const CString& oldPath, const CString& newPath);
    void RemoveFolderItems(const CString& path);
    void AddFolderItems(const CString& path);
    void ShowDrivesAgain();
    // Runs the report here, at once on the user-interface thread, else posted there.
    void OnUiThread(std::function<void()> report);

    std::shared_ptr<IFolderSource> m_source;
    CImageList m_icons;
    std::map<HTREEITEM, ItemInfo> m_items;
    HTREEITEM m_computerItem = nullptr;
    std::optional<Target> m_target;
    CAwaitedListings<HTREEITEM> m_listings;
    CFolderListingWorker m_probes;
    std::unique_ptr<CMountTableFollower> m_mountFollower;
    // Cleared at destruction: reports posted from other threads find the tree gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
