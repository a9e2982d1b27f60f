/*
 * Lets the user switch face search on or off for each folder and keeps several records of that
 * choice in step: the tree's state pictures and its two path lists, the visible path list, the
 * ordered choices and the map of pictures. Opening waits for the last worker, clears the shared
 * map and list, and fills the map for a start with every drive chosen. OnDetect and OnDoNotDetect
 * then change all the records together. OnOK hands over the choices and starts the worker, which
 * reads the map after the dialog has closed, so nothing else may change the map until
 * WaitForWorker returns.
 */
#include "FaceFolderSettingsDlg.h"

#include "AppState.h"
#include "CatalogCaches.h"
#include "CatalogPaths.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "StringTable.h"
#include "WinApp.h"
#include "WindowSystem.h"
#include "WorkerThread.h"

#include <algorithm>

std::map<CString, int> g_faceSearchPictureMap;
std::vector<CString> g_faceDetectionPathList;

namespace {

constexpr int kFolderTreeId = 1186;
constexpr int kPathListId = 1191;
constexpr int kDetectLegendId = 1234;
constexpr int kDoNotDetectLegendId = 1221;
constexpr UINT kFolderIcon = 196;
constexpr UINT kOpenFolderIcon = 197;
constexpr UINT kDetectIcon = 475;
constexpr UINT kDoNotDetectIcon = 479;
constexpr UINT kOkStrip = 608;
constexpr UINT kCancelStrip = 589;
constexpr UINT kOkTip = 41293;
constexpr UINT kCancelTip = 41294;
constexpr UINT kPathHeading = 41368;
constexpr UINT kFaceFolderSettingsTitle = 41391;
constexpr int kPathListImage = 0;
constexpr DWORD kWorkerExitCode = 34;

// The tree's state pictures: search faces here, or not.
constexpr UINT kDetectState = 1;
constexpr UINT kDoNotDetectState = 2;

// The one confirming worker; a new opening of the dialog waits for it.
CWorkerThread& FaceFolderSettingsWorkerThread()
{
    static CWorkerThread worker;
    return worker;
}

DWORD FaceFolderSettingsWorker()
{
    // Stopping can take about two seconds: that wait stays off the user-interface thread.
    g_pictureScanner.StopFaceSearch();
    // Posted, so that the flag is changed on the user-interface thread; this may happen before or
    // after the path list below is complete.
    mlt::gui::PostToUiThread([] {
        if (!g_showFaceBoxes)
            g_showFaceBoxes = 1;
    });
    // Emptied before filling, so that a second run replaces the earlier paths. The map's order
    // makes the list sorted by path and free of duplicates.
    g_faceDetectionPathList.clear();
    for (const auto& [path, pictureId] : g_faceSearchPictureMap)
        g_faceDetectionPathList.push_back(path);
    return kWorkerExitCode;
}

// The folder as the path list and the tree's lists name it: without trailing separators, the root kept as "/".
CString ListedFolderPath(const CString& treePath)
{
    return PathWithoutTrailingSeparator(treePath);
}

void AddOnce(std::vector<CString>& list, const CString& path)
{
    if (std::find(list.begin(), list.end(), path) == list.end())
        list.push_back(path);
}

void AddFaceFolderIcon(CImageList& list, UINT iconId)
{
    if (const HICON icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(iconId))) {
        list.Add(icon);
        DestroyIcon(icon);
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CFaceFolderSettingsDlg, CCaptionDlg)
ON_BN_CLICKED(kDoNotDetectButtonId, &CFaceFolderSettingsDlg::OnDoNotDetect)
ON_BN_CLICKED(kDetectButtonId, &CFaceFolderSettingsDlg::OnDetect)
ON_NOTIFY(TVN_SELCHANGED, kFolderTreeId, &CFaceFolderSettingsDlg::OnFolderSelChanged)
ON_WM_ACTIVATE()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CFaceFolderSettingsDlg::CFaceFolderSettingsDlg(CWnd* parent, std::shared_ptr<IFolderSource> source)
    : CCaptionDlg(IDD, parent),
      m_folderTree(std::move(source))
{
    m_folderTree.SetChoicesByOwner();
    WaitForWorker();
    g_faceDetectionPathList.clear();
    g_faceSearchPictureMap.clear();
}

void CFaceFolderSettingsDlg::WaitForWorker()
{
    FaceFolderSettingsWorkerThread().Wait(INFINITE);
}

std::vector<CString> CFaceFolderSettingsDlg::ListedPaths() const
{
    // The control's rows are the only store of the listed folders, so they are read afresh at each
    // call. Position n in the result is row n of the control.
    std::vector<CString> paths;
    for (int item = 0; item < m_pathList.GetItemCount(); ++item)
        paths.push_back(m_pathList.GetItemText(item, 0));
    return paths;
}

void CFaceFolderSettingsDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, kDetectLegendId, m_detectLegend);
    DDX_Control(dx, kDoNotDetectLegendId, m_doNotDetectLegend);
    DDX_Control(dx, kFolderTreeId, m_folderTree);
    DDX_Control(dx, kPathListId, m_pathList);
    // DDX_Radio numbers the buttons of a group from 0, starting at the given button, which is why
    // kDetect is 0 and kDoNotDetect is 1.
    DDX_Radio(dx, kDetectButtonId, m_choice);
}

BOOL CFaceFolderSettingsDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    CenterWindow(AfxGetMainWnd());
    BuildImageLists();

    std::vector<CString> catalogued;
    for (const auto& [path, folderId] : g_folderIdByPath)
        catalogued.push_back(path);
    m_folderTree.SetPathList(catalogued);
    m_folderTree.SetImageList(&m_itemImages, TVSIL_NORMAL);
    m_folderTree.SetImageList(&m_stateImages, TVSIL_STATE);
    // A drive-listing failure leaves the tree empty, without a message.
    m_folderTree.Init(nullptr, 1, 1);
    SetUpPathList();
    // Every drive starts chosen for search, before any sub-folder is listed, so that the sub-folders inherit it.
    for (HTREEITEM drive = m_folderTree.GetRootItem(); drive; drive = m_folderTree.GetNextSiblingItem(drive)) {
        const CString path = ListedFolderPath(m_folderTree.GetItemPath(drive));
        m_folderTree.SetCheckState(drive, INDEXTOSTATEIMAGEMASK(kDetectState), TVIS_STATEIMAGEMASK, TRUE);
        // The starting drives are listed but not passed to NoteChoice, so OK without a click on
        // either button hands over an empty set of choices.
        AddToPathList(path);
        AddOnce(m_folderTree.m_state1Paths, path);
    }
    if (const HTREEITEM first = m_folderTree.GetFirstVisibleItem()) {
        m_folderTree.Expand(first, TVE_EXPAND);
        // Selecting the child makes the tree send TVN_SELCHANGED, and OnFolderSelChanged then sets
        // the radio buttons to that folder's state.
        if (const HTREEITEM child = m_folderTree.GetChildItem(first))
            m_folderTree.SelectItem(child);
    }

    SetCaption(LoadStringResource(kFaceFolderSettingsTitle));
    m_background.CreateSolidBrush(kCaptionDlgBackground);
    SetUpButtons();
    // Matches the start state, in which all drives are chosen. From here on the two buttons only
    // add to this map or take from it.
    CPictureCatalog::CollectPicturesUnderFolder(CString(), g_faceSearchPictureMap);
    return TRUE;
}

void CFaceFolderSettingsDlg::BuildImageLists()
{
    m_itemImages.Create(16, 16, ILC_COLOR8 | ILC_MASK, 4, 0);
    for (const UINT icon : {kFolderIcon, kOpenFolderIcon})
        AddFaceFolderIcon(m_itemImages, icon);
    // State n shows entry n: the first entry only fills the place of state 0, which shows no picture.
    m_stateImages.Create(16, 16, ILC_COLOR8 | ILC_MASK, 4, 0);
    // The order must follow the state constants: kDetectState (1) finds kDetectIcon at entry 1,
    // and kDoNotDetectState (2) finds kDoNotDetectIcon at entry 2.
    for (const UINT icon : {kDoNotDetectIcon, kDetectIcon, kDoNotDetectIcon})
        AddFaceFolderIcon(m_stateImages, icon);
}

void CFaceFolderSettingsDlg::SetUpPathList()
{
    CRect list;
    m_pathList.GetClientRect(&list);
    m_pathList.InsertColumn(0, LoadStringResource(kPathHeading), LVCFMT_LEFT, list.Width());
    m_pathList.SetExtendedStyle(m_pathList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_pathList.SetImageList(&m_itemImages, LVSIL_SMALL);
}

void CFaceFolderSettingsDlg::SetUpButtons()
{
    m_okButton.LoadStateBitmap(kOkStrip, 3);
    m_okButton.SetToolTipText(LoadStringResource(kOkTip), TRUE);
    m_cancelButton.LoadStateBitmap(kCancelStrip, 3);
    m_cancelButton.SetToolTipText(LoadStringResource(kCancelTip), TRUE);
}

std::optional<CString> CFaceFolderSettingsDlg::MarkSelectedFolder(UINT state)
{
    const HTREEITEM selected = m_folderTree.GetSelectedItem();
    if (!selected)
        return std::nullopt;
    const CString path = m_folderTree.GetItemPath(selected);
    // The tree control keeps the state picture's index in bits 12 to 15 of the item state, so
    // state 1 becomes 0x1000 and state 2 becomes 0x2000.
    m_folderTree.SetCheckState(selected, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK, TRUE);
    m_folderTree.Invalidate(FALSE);
    return ListedFolderPath(path);
}

// Nothing changes without a selected folder. Otherwise every record takes the choice here, and
// OnDoNotDetect must undo each of them, or the tree, the list and the map would disagree.
void CFaceFolderSettingsDlg::OnDetect()
{
    const std::optional<CString> path = MarkSelectedFolder(kDetectState);
    if (!path)
        return;
    AddToPathList(*path);
    NoteChoice(*path, true);
    AddOnce(m_folderTree.m_state1Paths, *path);
    // Taken out of the opposite list, so that the same path never stands in both.
    std::erase(m_folderTree.m_state2Paths, *path);
    // The prefix ends with a separator, so that /Photo does not take the pictures of /Photos.
    std::map<CString, int> pictures;
    CPictureCatalog::CollectPicturesUnderFolder(PathWithTrailingSeparator(*path), pictures);
    // Pictures already in the map stay as they are, so choosing a folder twice adds nothing.
    // Choosing /A after /A/B was excluded brings the pictures of /A/B back as well.
    g_faceSearchPictureMap.insert(pictures.begin(), pictures.end());
}

void CFaceFolderSettingsDlg::OnDoNotDetect()
{
    const std::optional<CString> path = MarkSelectedFolder(kDoNotDetectState);
    if (!path)
        return;
    // Only a row with exactly this path goes. If /A is listed and /A/B is excluded, the row /A
    // stays and just the pictures below /A/B leave the map.
    RemoveFromPathList(*path);
    NoteChoice(*path, false);
    AddOnce(m_folderTree.m_state2Paths, *path);
    std::erase(m_folderTree.m_state1Paths, *path);
    std::map<CString, int> pictures;
    CPictureCatalog::CollectPicturesUnderFolder(PathWithTrailingSeparator(*path), pictures);
    for (const auto& [picturePath, pictureId] : pictures)
        g_faceSearchPictureMap.erase(picturePath);
}

void CFaceFolderSettingsDlg::AddToPathList(const CString& path)
{
    const std::vector<CString> listed = ListedPaths();
    if (std::find(listed.begin(), listed.end(), path) == listed.end())
        m_pathList.InsertItem(m_pathList.GetItemCount(), path, kPathListImage);
}

void CFaceFolderSettingsDlg::RemoveFromPathList(const CString& path)
{
    const std::vector<CString> listed = ListedPaths();
    // The position in the copied list is also the row number, because ListedPaths reads the rows
    // in order.
    if (const auto found = std::find(listed.begin(), listed.end(), path); found != listed.end())
        m_pathList.DeleteItem(static_cast<int>(found - listed.begin()));
}

void CFaceFolderSettingsDlg::NoteChoice(const CString& path, bool search)
{
    // Erased and added again at the end, so that the order is that of the latest choices: A on, B
    // off, A off leaves B off, A off.
    std::erase_if(m_folderChoices, [&path](const FaceSearchFolderChoice& choice) { return choice.folder == path; });
    m_folderChoices.push_back({path, search});
}

void CFaceFolderSettingsDlg::OnFolderSelChanged(NMHDR*, LRESULT* result)
{
    // Without a selection, or with a state other than the two known ones, the radio buttons keep
    // their last value.
    if (const HTREEITEM selected = m_folderTree.GetSelectedItem()) {
        const UINT state = m_folderTree.GetCheckState(selected);
        if (state == kDetectState)
            m_choice = kDetect;
        else if (state == kDoNotDetectState)
            m_choice = kDoNotDetect;
    }
    UpdateData(FALSE);
    *result = 0;
}

void CFaceFolderSettingsDlg::OnOK()
{
    // Before the running search stops, so that no search started meanwhile takes the folders kept out.
    g_faceSearchFolders.SetChoices(m_folderChoices);
    // The dialog closes without waiting. That works because the worker uses only process-wide data
    // and no member of the dialog. The constructor's wait keeps two runs from overlapping.
    FaceFolderSettingsWorkerThread().Start(FaceFolderSettingsWorker);
    CCaptionDlg::OnOK();
}

void CFaceFolderSettingsDlg::OnActivate(UINT, CWnd*, BOOL) {}

HBRUSH CFaceFolderSettingsDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    const HBRUSH brush = CCaptionDlg::OnCtlColor(dc, window, ctlColor);
    if (ctlColor != CTLCOLOR_STATIC)
        return brush;
    dc->SetBkMode(TRANSPARENT);
    // The brush must be a member: Windows paints with it after this handler has returned.
    return m_background;
}
