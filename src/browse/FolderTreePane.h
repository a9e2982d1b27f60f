#pragma once
// The folder pane of the main window's left tab control (dialog 142): a caption band, the tree of the
// computer's folders, the favourites bar that the user drags to share the height, and the favourites tree over
// the catalogue's favourites. The trees tell the main window of clicks and keys themselves (CPaneTreeCtrl); the
// main window reads the selections from here.

#include "BottomBar.h"
#include "CatalogRecords.h"
#include "Dialog.h"
#include "PaneTreeCtrl.h"
#include "ShellFolderTree.h"

#include <memory>
#include <vector>

class CFolderTreePane : public CDialog {
public:
    static constexpr UINT IDD = 142;

    CFolderTreePane();
    explicit CFolderTreePane(std::shared_ptr<IFolderSource> source);

    // Set before the dialog is made; null leaves the favourites without pictures.
    void SetFavouritesImageList(CImageList* images) { m_favouritesImages = images; }

    // The shell tree's path of its selection: a folder with a trailing separator, or "我的电脑".
    CString GetSelectedFolderPath() const;
    void SelectFolderPath(const CString& path);
    // Opens the selected folder's sub-folder of that name (leading separators ignored); the tree tells the main
    // window of the selection.
    void OpenSubfolder(const CString& name);
    CString GetSubfolderPath(const CString& name) const;
    // A folder cell of the shown folder was renamed: its item in the tree follows, when that level is listed.
    void RenameSubfolderItem(const CString& oldName, const CString& newName);
    void SetSelectedHasChildren(BOOL hasChildren);

    // One item per cached favourite, in the cache's order, under the root, which is expanded.
    void FillFavourites();
    // The favourite's item under the root; nothing for an id the cache does not hold.
    void AddFavourite(int favouriteId);
    // The names from below the top-level item down to the item, each cut before its last "<", joined by "/".
    CString GetFavouriteItemPath(HTREEITEM item) const;
    // The selected item's path, then the path of every item below it, depth first.
    std::vector<CString> CollectFavouritePaths() const;

    CShellFolderTree& GetShellTree() { return m_shellTree; }
    CPaneTreeCtrl& GetFavouritesTree() { return m_favouritesTree; }
    CBottomBar& GetFavouritesBar() { return m_favouritesBar; }

    // The folders under the pointer while pictures are dragged over the trees; the main window's drag and drop
    // writes and reads them.
    CString m_dropFolderPath;
    CString m_dropFavouritePath;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter and Escape never close the pane.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG* msg) override;

    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnFavouritesSelChanging(NMHDR* header, LRESULT* result);
    void OnFolderBeginLabelEdit(NMHDR* header, LRESULT* result);
    void OnFolderEndLabelEdit(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    // The bar is never the collapsible one, so it never asks for a count.
    class CNoSelectionCount : public ISelectedPictureCount {
    public:
        int GetSelectedPictureCount() override { return 0; }
    };

    HTREEITEM FavouritesRoot() const { return m_favouritesTree.GetRootItem(); }
    void InsertFavourite(const FavouriteRecord& favourite);
    void CollectBelow(HTREEITEM parent, const CString& parentPath, std::vector<CString>& paths) const;
    // Renames the folder on disk; false, with the cause told, when it cannot be renamed.
    bool RenameFolder(const CString& oldPath, const CString& newPath);

    CNoSelectionCount m_noSelectionCount;
    CBottomBar m_favouritesBar{m_noSelectionCount};
    CShellFolderTree m_shellTree;
    CPaneTreeCtrl m_favouritesTree;
    CImageList* m_favouritesImages = nullptr;
};
