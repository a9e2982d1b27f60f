#pragma once
// The face folder settings: folder by folder, the user chooses where faces are searched. The tree shows each
// folder's choice as its state picture (1 search here, 2 do not), the folders chosen for search are listed on
// the right, and while the dialog is open the process-wide map of catalogued pictures not yet searched follows
// the choices. OK hands the choices to every later face search (g_faceSearchFolders), stops the running face
// search on a worker, switches the face boxes on and publishes the map's paths as the face-detection path list.
// Nothing is written to the catalogue or to a settings file.

#include "CaptionDlg.h"
#include "CheckFolderTreeCtrl.h"
#include "FaceSearchFolders.h"
#include "HoverButton.h"
#include "ImageList.h"
#include "ListCtrl.h"
#include "Static.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

// The catalogued pictures whose face search is not done, under the folders chosen for search: full path to
// picture id. Rebuilt by every opening of the dialog. User-interface thread, and the confirming worker.
extern std::map<CString, int> g_faceSearchPictureMap;
// After OK: the keys of g_faceSearchPictureMap in map order.
extern std::vector<CString> g_faceDetectionPathList;

class CFaceFolderSettingsDlg : public CCaptionDlg {
public:
    static constexpr UINT IDD = 586;
    static constexpr int kDetectButtonId = 1192;
    static constexpr int kDoNotDetectButtonId = 1193;
    // The radio value: which of the two buttons is checked.
    static constexpr int kDetect = 0;
    static constexpr int kDoNotDetect = 1;

    // Waits for the worker of an earlier confirming, so that it never reads the map while this run rebuilds it.
    explicit CFaceFolderSettingsDlg(CWnd* parent = nullptr, std::shared_ptr<IFolderSource> source = DiskFolderSource());

    // Until the worker started by the last OK has published the path list; at once when none runs.
    static void WaitForWorker();

    CCheckFolderTreeCtrl& Tree() { return m_folderTree; }
    // The folders chosen for search, as listed.
    std::vector<CString> ListedPaths() const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDetect();
    void OnDoNotDetect();
    void OnFolderSelChanged(NMHDR* header, LRESULT* result);
    // The dialog's activation changes nothing, and the default handling must not run either.
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);

    DECLARE_MESSAGE_MAP()

private:
    void BuildImageLists();
    void SetUpPathList();
    void SetUpButtons();
    // The selected folder's path as the list shows it, after giving it and its sub-folders the state; nothing
    // without a selected folder.
    std::optional<CString> MarkSelectedFolder(UINT state);
    void AddToPathList(const CString& path);
    void RemoveFromPathList(const CString& path);
    // Notes the choice for the folder as its latest.
    void NoteChoice(const CString& path, bool search);

    CHoverButton m_cancelButton;
    CHoverButton m_okButton;
    CStatic m_detectLegend;
    CStatic m_doNotDetectLegend;
    CCheckFolderTreeCtrl m_folderTree;
    CListCtrl m_pathList;
    int m_choice = kDetect;
    // The folders chosen in this opening, in the order chosen; a folder chosen again keeps its latest choice.
    std::vector<FaceSearchFolderChoice> m_folderChoices;
    CImageList m_itemImages;
    CImageList m_stateImages;
    CBrush m_background;
};
