/*
 * Lets the user give the folder selected in the tree one of three scan modes, and holds the
 * choices back until OK. The saved records first fill the tree's three path lists and the sync
 * list. A click on a mode button then goes through ChooseMode, which brings the tree, both kinds
 * of list and m_pendingChoices into line, while a change of selection runs the other way and sets
 * the radio buttons from the tree. OnOK replays the pending choices, oldest first, into
 * g_scanFolderRecords; cancelling leaves those records untouched.
 */
#include "ScanFolderSettingsDlg.h"

#include "StringTable.h"
#include "WinApp.h"

#include <algorithm>

namespace {

constexpr UINT kScanSettingsTemplate = 550;
constexpr int kOnePassButton = 1192;
constexpr int kStopScanningButton = 1193;
constexpr int kKeepInSyncButton = 1194;
constexpr int kFolderTreeId = 1186;
constexpr int kSyncListId = 1191;
constexpr int kOnePassLegend = 1234;
constexpr UINT kFolderIcon = 196;
constexpr UINT kOpenFolderIcon = 197;
constexpr UINT kOnePassIcon = 475;
constexpr UINT kKeptInSyncIcon = 477;
constexpr UINT kStoppedIcon = 479;
constexpr UINT kOkStrip = 608;
constexpr UINT kCancelStrip = 589;
constexpr UINT kOkTip = 41293;
constexpr UINT kCancelTip = 41294;
constexpr UINT kPathHeading = 41368;
constexpr UINT kScanSettingsTitle = 41390;
// The sync list's items show the open folder.
constexpr int kSyncListImage = 1;

// The tree's state picture of each mode: 1 stop, 2 one pass, 3 keep in sync.
constexpr UINT kStateOfMode[] = {2, 1, 3};

// Inverse of kStateOfMode, found by position: state 2 sits at index 0 and gives mode 0, state 1
// gives mode 1, state 3 gives mode 2. A state that is not in the table, such as 0, gives -1.
int ModeOfState(UINT state)
{
    const auto* found = std::find(std::begin(kStateOfMode), std::end(kStateOfMode), state);
    return found == std::end(kStateOfMode) ? -1 : static_cast<int>(found - std::begin(kStateOfMode));
}

// Case counts, a path matches itself, and a text shorter than the path does not match.
bool StartsWithPath(const CString& text, const CString& path)
{
    return text.Left(path.GetLength()) == path;
}

void AddOnce(std::vector<CString>& list, const CString& path)
{
    if (std::find(list.begin(), list.end(), path) == list.end())
        list.push_back(path);
}

void AddIcon(CImageList& list, UINT iconId)
{
    if (const HICON icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(iconId))) {
        list.Add(icon);
        DestroyIcon(icon);
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CScanFolderSettingsDlg, CCaptionDlg)
ON_BN_CLICKED(kOnePassButton, &CScanFolderSettingsDlg::OnOnePass)
ON_BN_CLICKED(kStopScanningButton, &CScanFolderSettingsDlg::OnStopScanning)
ON_BN_CLICKED(kKeepInSyncButton, &CScanFolderSettingsDlg::OnKeepInSync)
ON_NOTIFY(TVN_SELCHANGED, kFolderTreeId, &CScanFolderSettingsDlg::OnFolderSelChanged)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CScanFolderSettingsDlg::CScanFolderSettingsDlg(CWnd* parent, std::shared_ptr<IFolderSource> source)
    : CCaptionDlg(kScanSettingsTemplate, parent),
      m_folderTree(std::move(source))
{
    m_folderTree.SetChoicesByOwner();
}

void CScanFolderSettingsDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, kSyncListId, m_syncList);
    DDX_Control(dx, kFolderTreeId, m_folderTree);
    // DDX_Radio stores the zero-based position within the group that starts at this button, so the
    // mode values must keep the order of the buttons: 0 one pass, 1 stop, 2 keep in sync.
    DDX_Radio(dx, kOnePassButton, m_mode);
}

BOOL CScanFolderSettingsDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    CenterWindow(AfxGetMainWnd());
    m_imageList.Create(16, 16, ILC_COLOR8 | ILC_MASK, 2, 0);
    // The order fixes the image indices: the closed folder is 0 and the open folder is 1, the
    // index kSyncListImage relies on.
    for (const UINT icon : {kFolderIcon, kOpenFolderIcon})
        AddIcon(m_imageList, icon);
    m_stateImageList.Create(16, 16, ILC_COLOR8 | ILC_MASK, 4, 0);
    // A tree view takes state 0 as "no state picture", so the first icon only fills that slot. The
    // others land on states 1 stopped, 2 one pass and 3 kept in sync, matching kStateOfMode.
    for (const UINT icon : {kOnePassIcon, kStoppedIcon, kOnePassIcon, kKeptInSyncIcon})
        AddIcon(m_stateImageList, icon);
    m_folderTree.SetImageList(&m_imageList, TVSIL_NORMAL);
    m_folderTree.SetImageList(&m_stateImageList, TVSIL_STATE);

    LoadSettingsList();
    m_folderTree.Init(nullptr, 0, 0);
    // Opens the item shown just after the root and selects its first child; when either is
    // missing, this step selects nothing.
    if (const HTREEITEM second = m_folderTree.GetNextVisibleItem(m_folderTree.GetRootItem())) {
        m_folderTree.Expand(second, TVE_EXPAND);
        if (const HTREEITEM child = m_folderTree.GetChildItem(second))
            m_folderTree.SelectItem(child);
    }

    CRect list;
    m_syncList.GetClientRect(&list);
    m_syncList.InsertColumn(0, LoadStringResource(kPathHeading), LVCFMT_LEFT, list.Width());
    m_syncList.SetExtendedStyle(m_syncList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_syncList.SetImageList(&m_imageList, LVSIL_SMALL);

    SetCaption(LoadStringResource(kScanSettingsTitle));
    // Kept as a member because OnCtlColor hands out its handle and the controls paint with it
    // after that call has returned.
    m_staticBrush.CreateSolidBrush(kCaptionDlgBackground);
    m_okButton.LoadStateBitmap(kOkStrip, 3);
    m_okButton.SetToolTipText(LoadStringResource(kOkTip), TRUE);
    m_cancelButton.LoadStateBitmap(kCancelStrip, 3);
    m_cancelButton.SetToolTipText(LoadStringResource(kCancelTip), TRUE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // FALSE keeps the dialog manager from giving the focus to its default control.
    return FALSE;
}

// Modes and tree states are numbered differently, so mode 0 goes to the state 2 list and mode 1 to
// the state 1 list. Records with an unknown mode are skipped.
void CScanFolderSettingsDlg::LoadSettingsList()
{
    for (const ScanFolderRecord& record : g_scanFolderRecords) {
        switch (record.mode) {
        case kScanOnePass:
            m_folderTree.m_state2Paths.push_back(record.path);
            break;
        case kScanStopped:
            m_folderTree.m_state1Paths.push_back(record.path);
            break;
        case kScanKeptInSync:
            m_folderTree.m_state3Paths.push_back(record.path);
            AddToSyncList(record.path);
            break;
        default:
            break;
        }
    }
}

void CScanFolderSettingsDlg::AddToSyncList(const CString& path)
{
    // A path already listed is not added again, so choosing the same mode twice leaves one row.
    for (int item = 0; item < m_syncList.GetItemCount(); ++item) {
        if (m_syncList.GetItemText(item, 0) == path)
            return;
    }
    m_syncList.InsertItem(m_syncList.GetItemCount(), path, kSyncListImage);
}

void CScanFolderSettingsDlg::OnFolderSelChanged(NMHDR*, LRESULT* result)
{
    if (const HTREEITEM selected = m_folderTree.GetSelectedItem()) {
        // With a state that has no mode, m_mode keeps its value and the buttons stay as they were.
        if (const int mode = ModeOfState(m_folderTree.GetCheckState(selected)); mode >= 0)
            m_mode = mode;
    }
    UpdateData(FALSE);
    *result = 0;
}

void CScanFolderSettingsDlg::OnOnePass()
{
    ChooseMode(kScanOnePass);
}

void CScanFolderSettingsDlg::OnStopScanning()
{
    ChooseMode(kScanStopped);
}

void CScanFolderSettingsDlg::OnKeepInSync()
{
    ChooseMode(kScanKeptInSync);
}

void CScanFolderSettingsDlg::ChooseMode(int mode)
{
    m_mode = mode;
    const HTREEITEM selected = m_folderTree.GetSelectedItem();
    // Without a selected folder the mode is remembered, but no choice is recorded.
    if (!selected)
        return;
    const CString path = m_folderTree.GetItemPath(selected);
    // The macro shifts the state into bits 12 to 15, where a tree item keeps it: mode 2 is state
    // 3, passed as 0x3000.
    m_folderTree.SetCheckState(selected, INDEXTOSTATEIMAGEMASK(kStateOfMode[mode]), TVIS_STATEIMAGEMASK, TRUE);

    if (mode == kScanKeptInSync) {
        AddToSyncList(path);
    } else {
        // Runs from the last row to the first, since each deletion moves the later rows up by one
        // and a forward loop would skip the row after it.
        for (int item = m_syncList.GetItemCount() - 1; item >= 0; --item) {
            if (StartsWithPath(m_syncList.GetItemText(item, 0), path))
                m_syncList.DeleteItem(item);
        }
    }

    // Indexed by mode, so the order must be that of kStateOfMode: states 2, 1, 3.
    std::vector<CString>* const lists[]
        = {&m_folderTree.m_state2Paths, &m_folderTree.m_state1Paths, &m_folderTree.m_state3Paths};
    // Leaves the path in exactly one of the three lists, whichever held it before.
    for (int listMode = kScanOnePass; listMode <= kScanKeptInSync; ++listMode) {
        if (listMode == mode)
            AddOnce(*lists[listMode], path);
        else
            std::erase(*lists[listMode], path);
    }

    const ScanFolderRecord choice{path, mode};
    // Drops earlier choices for this folder and those below it, but not for its parents. Stopping
    // /a and then syncing /a/b keeps both, in that order; syncing /a/b first and then stopping /a
    // keeps only /a.
    RemovePathsUnderFolder(m_pendingChoices, choice);
    m_pendingChoices.push_back(choice);
    m_folderTree.Invalidate(FALSE);
}

void CScanFolderSettingsDlg::OnOK()
{
    // Order matters, as each choice wipes the records below its folder before it is added. With
    // records /a/b and /c, a pending choice for /a leaves /c and /a.
    for (const ScanFolderRecord& choice : m_pendingChoices) {
        RemovePathsUnderFolder(g_scanFolderRecords, choice);
        g_scanFolderRecords.push_back(choice);
    }
    EndDialog(IDOK);
}

HBRUSH CScanFolderSettingsDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    const HBRUSH brush = CCaptionDlg::OnCtlColor(dc, window, ctlColor);
    // Radio buttons ask for their colours as statics too, so they also get the dialog's background
    // behind transparent text; the legend keeps the base class's brush.
    if (ctlColor == CTLCOLOR_STATIC && window && window->GetDlgCtrlID() != kOnePassLegend) {
        dc->SetBkMode(TRANSPARENT);
        return m_staticBrush;
    }
    return brush;
}
