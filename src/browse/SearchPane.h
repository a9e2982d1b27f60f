#pragma once
// The picture search pane (dialog 80), shown in the main window's left pane in place of the tab pages: the
// search form in its upper part and, below a header bar the user drags, a check-box tree of the folders in which
// pictures were found; the checked folders can be added to the favourites. The main window shows it for its
// picture search command, hands it the search request and feeds it the found folders.

#include "BottomBar.h"
#include "CheckImageTreeCtrl.h"
#include "Dialog.h"
#include "HoverButton.h"
#include "SuperSearchView.h"

class CFolderTreePane;

class CSearchPane : public CDialog {
public:
    static constexpr UINT IDD = 80;
    // Where the search came from (m_searchMode).
    static constexpr int kFromMenus = 0;
    static constexpr int kFromToolbar = 1;

    CSearchPane();

    // Set before the dialog is made.
    void SetTreeImageList(CImageList* images) { m_treeImages = images; }
    // The pane that shows the favourites the add button adds; null adds them to the catalogue only.
    void SetFolderPane(CFolderTreePane* folderPane) { m_folderPane = folderPane; }

    // After m_searchPath, m_searchKeyword and m_searchMode are set and the pane is shown: the location box takes
    // the path (from the menus) or a toolbar keyword starts a search over every drive.
    void ApplySearchRequest();
    // Takes one found folder of the catalogue's pending node list into the tree.
    void AddResultFolder();
    // Stops the running search of the form.
    void ResetSearchForm();
    // Places the header, the form, the tree and the add button; TRUE while the form shows its further options.
    void LayoutControls(BOOL moreOptions);
    // The close button's work: the search stopped, the pane hidden, the thumbnail view shown.
    void Close();
    // Empties the tree of found folders and disables the add button.
    void ClearResultFolders();
    CSuperSearchView& GetSearchView() { return m_searchView; }
    const CCheckImageTreeCtrl& GetResultTree() const { return m_resultTree; }

    CString m_searchPath;
    CString m_searchKeyword;
    int m_searchMode = kFromMenus;
    // 1 while results arrive, -1 after the pane was closed; the main window sets and reads it.
    int m_resultsPending = -1;

protected:
    // The pane's child id is its template's, as the main window finds its panes.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter and Escape never close the pane.
    void OnOK() override {}
    void OnCancel() override {}

    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnCloseButton();
    void OnAddToFavourites();

    DECLARE_MESSAGE_MAP()

private:
    // The bar is never the collapsible one, so it never asks for a count.
    class CNoSelectionCount : public ISelectedPictureCount {
    public:
        int GetSelectedPictureCount() override { return 0; }
    };

    // The header's top kept between 288 pixels below the pane's top and 90 above its bottom.
    int LimitHeaderTop(int top) const;
    void PlaceAroundHeader(int headerTop);
    void FillTypeBox();
    void AddAllDrivesEntry();

    CHoverButton m_closeButton;
    CHoverButton m_addButton;
    CNoSelectionCount m_noSelectionCount;
    CBottomBar m_headerBar{m_noSelectionCount};
    CCheckImageTreeCtrl m_resultTree;
    CSuperSearchView m_searchView;
    CImageList* m_treeImages = nullptr;
    CFolderTreePane* m_folderPane = nullptr;
    CBrush m_whiteBrush;
};
