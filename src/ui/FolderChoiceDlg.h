#pragma once
// The program's own folder choice dialog: the computer's folders in a painted tree, a button that makes a new
// folder below the selected one and lets the user name it in place, OK and Cancel. CFolderBrowser and BrowseForFolder
// show it.

#include "CaptionDlg.h"
#include "Edit.h"
#include "FolderTreeCtrl.h"
#include "HoverButton.h"
#include "ImageList.h"

#include <optional>

// Plain: the selected folder's name in an edit box below the tree, where a path can be typed instead (absolute,
// or relative to the selected folder). Enlarged: a larger tree with the buttons in the bottom-right corner, and
// OK only for a folder that exists and is no link (the computer's item and links cannot be chosen); whether the
// selected folder exists is asked on a worker, so a hung mount never freezes the dialog, and OK waits for the
// answer.
enum class FolderChoiceKind { Plain, Enlarged };

class CFolderChoiceDlg : public CCaptionDlg {
public:
    CFolderChoiceDlg(CWnd* parent, FolderChoiceKind kind, std::shared_ptr<IFolderSource> source = DiskFolderSource());

    // Opens the levels down to the folder and selects it.
    void SetStartFolder(const CString& folder) { m_startFolder = folder; }
    // The chosen folder after OK; empty when the computer's item was chosen.
    const CString& GetChosenPath() const { return m_chosenPath; }
    CFolderTreeCtrl& Tree() { return m_tree; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelChanged(NMHDR* header, LRESULT* result);
    void OnNewFolder();

    DECLARE_MESSAGE_MAP()

private:
    void LayOutEnlarged();
    // OK for the enlarged dialog's selection once the file system says it is a folder.
    void CheckSelectedFolder(HTREEITEM selected);
    bool IsChoosable(HTREEITEM item) const;
    // The folder OK chooses: the selected one, or the one typed into the edit box; nullopt when the typed path
    // names no folder.
    std::optional<CString> FolderToChoose();

    FolderChoiceKind m_kind;
    CFolderTreeCtrl m_tree;
    CImageList m_pictures;
    CHoverButton m_okButton;
    CHoverButton m_cancelButton;
    CEdit m_pathEdit;
    CString m_startFolder;
    CString m_chosenPath;
    // The enlarged dialog's selection that the file system said is a folder.
    HTREEITEM m_checkedFolder = nullptr;
    CAwaitedListings<HTREEITEM> m_folderChecks;
};

// The plain folder choice: the program's title, no start folder.
class CFolderBrowser {
public:
    explicit CFolderBrowser(HWND owner);
    virtual ~CFolderBrowser() = default;

    // TRUE when a folder was chosen; GetPath then gives it.
    BOOL Browse();
    CString GetPath() const { return m_path; }

private:
    HWND m_owner;
    CString m_path;
};

// The choice that starts at a folder (the current one when start is empty) and lets only real folders be
// chosen. out must hold at least 260 characters (outSize counts them); TRUE when a folder was copied into it,
// FALSE (and out empty) for a folder whose path does not fit.
BOOL BrowseForFolder(HWND owner, LPCTSTR start, LPTSTR out, UINT outSize);
