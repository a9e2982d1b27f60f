/*
 * Shows a folder tree in a modal dialog and hands back the path the user settles on. Each
 * selection change goes through OnSelChanged, which sets the buttons and, in the plain kind, the
 * edit box; OnOK then asks FolderToChoose for a path and closes the dialog only if it gets one. In
 * the enlarged kind OK also depends on m_checkedFolder, which is filled in later by a worker's
 * answer. Browse and BrowseForFolder each run one such dialog and copy the path out after DoModal
 * returns.
 */
#include "FolderChoiceDlg.h"

#include "FileSystem.h"
#include "StringTable.h"
#include "Unicode.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr UINT kFolderChoiceTemplate = 30004;
constexpr UINT kFolderPictures = 30002;
constexpr int kTreeId = 1400;
constexpr int kNewFolderId = 1401;
constexpr int kPathEditId = 1402;
constexpr int kPathLabelId = 1403;
constexpr UINT kChooseFolderTitle = 41233;
constexpr UINT kOkStrip = 608;
constexpr UINT kCancelStrip = 589;
constexpr UINT kOkTip = 41293;
constexpr UINT kCancelTip = 41294;
constexpr int kTreeItemHeight = 22;
// Left, top, right and bottom in dialog units; OnInitDialog has MapDialogRect turn them into
// pixels before the tree is created.
const CRect kTreeUnits(7, 26, 223, 176);
// The enlarged dialog grows by this much, and keeps its tree and buttons this far from its edges.
constexpr CSize kGrowth(40, 30);
constexpr int kChoiceMargin = 5;
constexpr int kButtonGap = 10;
const char16_t* const kNewFolderName = u"新建文件夹";
constexpr UINT kMinimumOutSize = 260;
constexpr int kMaximumStartLength = 518;

// "新建文件夹", or with " (2)", " (3)" ... when that name is taken.
CString FreeFolderName(IFolderSource& source, const CString& parent)
{
    // Candidates are tried in order until the source knows no folder of that name: with the plain
    // name and " (2)" both present, the result ends in " (3)".
    CString name = kNewFolderName;
    for (int number = 2; source.IsFolder(PathJoin(parent, name)); ++number)
        name.Format(u"%s (%d)", kNewFolderName, number);
    return name;
}

} // namespace

BEGIN_MESSAGE_MAP(CFolderChoiceDlg, CCaptionDlg)
ON_NOTIFY(TVN_SELCHANGED, kTreeId, &CFolderChoiceDlg::OnSelChanged)
ON_CONTROL(BN_CLICKED, kNewFolderId, &CFolderChoiceDlg::OnNewFolder)
END_MESSAGE_MAP()

CFolderChoiceDlg::CFolderChoiceDlg(CWnd* parent, FolderChoiceKind kind, std::shared_ptr<IFolderSource> source)
    : CCaptionDlg(kFolderChoiceTemplate, parent),
      m_kind(kind),
      m_tree(std::move(source))
{}

// The button and edit members have no window until this has run, so OnInitDialog touches them only
// after calling the base class.
void CFolderChoiceDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, kPathEditId, m_pathEdit);
}

BOOL CFolderChoiceDlg::OnInitDialog()
{
    // Grown before the captioned base shapes the window and places its close button.
    if (m_kind == FolderChoiceKind::Enlarged) {
        CRect window;
        GetWindowRect(&window);
        // InflateRect moves each side outwards, so half the growth is passed: 20 pixels left and
        // right, 15 above and below, and the centre stays put.
        window.InflateRect(kGrowth.cx / 2, kGrowth.cy / 2);
        MoveWindow(&window, FALSE);
    }
    CCaptionDlg::OnInitDialog();
    SetCaption(LoadStringResource(kChooseFolderTitle));
    m_okButton.LoadStateBitmap(kOkStrip, 3);
    m_okButton.SetToolTipText(LoadStringResource(kOkTip), TRUE);
    m_cancelButton.LoadStateBitmap(kCancelStrip, 3);
    m_cancelButton.SetToolTipText(LoadStringResource(kCancelTip), TRUE);

    CRect treeRect = kTreeUnits;
    MapDialogRect(&treeRect);
    // The tree is created by hand, not exchanged in DoDataExchange; kTreeId must stay the id used
    // in the message map, or selection changes no longer reach OnSelChanged.
    m_tree.CreateEx(WS_EX_CLIENTEDGE, u"SysTreeView32", nullptr,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | TVS_HASBUTTONS | TVS_SHOWSELALWAYS, treeRect, this, kTreeId);
    m_pictures.Create(kFolderPictures, 16, 0, RGB(255, 255, 255));
    m_tree.SetImageList(&m_pictures, TVSIL_NORMAL);
    m_tree.SetItemHeight(kTreeItemHeight);
    m_tree.SetFont(GetFont());
    // Needs the tree's window to exist already, since the layout reads its current place.
    if (m_kind == FolderChoiceKind::Enlarged)
        LayOutEnlarged();
    m_tree.FillComputer();
    // The computer's item is selected first so that there is a selection while the start folder's
    // levels are still being listed, or if the folder is never found.
    m_tree.SelectItem(m_tree.GetRootItem());
    if (!m_startFolder.IsEmpty())
        m_tree.SelectPath(m_startFolder);
    m_tree.SetFocus();
    // FALSE tells the dialog manager to leave the focus where it was just put, on the tree.
    return FALSE;
}

// Works from the bottom-right corner: Cancel, then OK beside it, then the new-folder button at the
// left, and last the tree, whose lower edge depends on the buttons.
void CFolderChoiceDlg::LayOutEnlarged()
{
    GetDlgItem(kPathEditId)->ShowWindow(SW_HIDE);
    GetDlgItem(kPathLabelId)->ShowWindow(SW_HIDE);
    CRect client;
    GetClientRect(&client);
    const auto placeOf = [this](CWnd& control) {
        CRect place;
        control.GetWindowRect(&place);
        ScreenToClient(&place);
        return place;
    };
    CRect cancel = placeOf(m_cancelButton);
    cancel.MoveToXY(client.right - kChoiceMargin - cancel.Width(), client.bottom - kChoiceMargin - cancel.Height());
    m_cancelButton.MoveWindow(&cancel);
    CRect ok = cancel;
    // OK takes over Cancel's size as well as its height in the window: with Cancel 70 pixels wide
    // it moves 80 to the left, leaving a gap of 10.
    ok.OffsetRect(-(kButtonGap + cancel.Width()), 0);
    m_okButton.MoveWindow(&ok);
    CWnd& newFolder = *GetDlgItem(kNewFolderId);
    CRect newFolderPlace = placeOf(newFolder);
    newFolderPlace.MoveToXY(kChoiceMargin, ok.bottom - newFolderPlace.Height());
    newFolder.MoveWindow(&newFolderPlace);
    // The tree keeps its top below the caption and takes the rest down to the buttons.
    CRect tree = placeOf(m_tree);
    tree.SetRect(kChoiceMargin, tree.top, client.right - kChoiceMargin, std::min(ok.top, newFolderPlace.top) - kChoiceMargin);
    m_tree.MoveWindow(&tree);
}

// The null test matters because m_checkedFolder is null until a check succeeds, and a missing
// selection would otherwise match it.
bool CFolderChoiceDlg::IsChoosable(HTREEITEM item) const
{
    return m_kind != FolderChoiceKind::Enlarged || (item && item == m_checkedFolder);
}

void CFolderChoiceDlg::CheckSelectedFolder(HTREEITEM selected)
{
    // The previous answer is withdrawn at once, so OK stays disabled until the new selection has
    // been confirmed.
    m_checkedFolder = nullptr;
    m_okButton.EnableWindow(FALSE);
    const CString path = selected ? m_tree.GetItemPath(selected) : CString();
    if (path.IsEmpty() || m_tree.IsLink(selected))
        return;
    // The work holds the shared source and the path, not the dialog's members, because a hung
    // check can still be running after the dialog is gone.
    m_folderChecks.Post(
        selected, [source = m_tree.SourcePtr(), path](const std::atomic<bool>&) { return source->IsFolder(path); },
        [this, selected](bool folder) {
            // Answers are tracked per item, so one for a folder the user has since left still
            // arrives here; it must not enable OK for the new selection.
            if (!folder || m_tree.GetSelectedItem() != selected)
                return;
            m_checkedFolder = selected;
            m_okButton.EnableWindow(TRUE);
        });
}

void CFolderChoiceDlg::OnSelChanged(NMHDR*, LRESULT* result)
{
    const HTREEITEM selected = m_tree.GetSelectedItem();
    if (m_kind == FolderChoiceKind::Enlarged)
        CheckSelectedFolder(selected);
    else
        m_okButton.EnableWindow(selected != nullptr);
    // The computer's item has an empty path, so there is no place on disk to make a folder in.
    GetDlgItem(kNewFolderId)->EnableWindow(selected && !m_tree.GetItemPath(selected).IsEmpty());
    if (m_kind == FolderChoiceKind::Plain)
        m_pathEdit.SetWindowText(selected ? m_tree.GetItemText(selected) : CString());
    *result = 0;
}

void CFolderChoiceDlg::OnNewFolder()
{
    const HTREEITEM selected = m_tree.GetSelectedItem();
    const CString parent = selected ? m_tree.GetItemPath(selected) : CString();
    // A folder that cannot be made (no right, a read-only medium) leaves the tree as it was.
    if (!parent.IsEmpty())
        m_tree.CreateChildFolder(selected, FreeFolderName(m_tree.Source(), parent));
    m_tree.SetFocus();
}

// With /home/a selected, an empty or untouched box gives /home/a, "b" gives /home/a/b and "/tmp"
// gives /tmp. A typed path must name an existing folder; the selected path is returned without
// another look at the disk.
std::optional<CString> CFolderChoiceDlg::FolderToChoose()
{
    const HTREEITEM selected = m_tree.GetSelectedItem();
    if (!selected || !IsChoosable(selected))
        return std::nullopt;
    const CString selectedPath = m_tree.GetItemPath(selected);
    if (m_kind != FolderChoiceKind::Plain)
        return selectedPath;
    CString typed;
    m_pathEdit.GetWindowText(typed);
    // OnSelChanged put the item's own text there; without this comparison an untouched "a" would
    // be looked up as a sub-folder of /home/a.
    if (typed.IsEmpty() || typed == m_tree.GetItemText(selected))
        return selectedPath;
    // A relative path has nothing to be joined to when the computer's item is selected.
    if (typed[0] != u'/' && selectedPath.IsEmpty())
        return std::nullopt;
    const CString path = typed[0] == u'/' ? typed : PathJoin(selectedPath, typed);
    if (!m_tree.Source().IsFolder(path))
        return std::nullopt;
    return path;
}

void CFolderChoiceDlg::OnOK()
{
    const std::optional<CString> folder = FolderToChoose();
    if (!folder) {
        // A typed path that names no folder stays in the box to be mended.
        MessageBeep(0);
        if (m_kind == FolderChoiceKind::Plain) {
            m_pathEdit.SetFocus();
            m_pathEdit.SetSel(0, -1);
        }
        return;
    }
    m_chosenPath = *folder;
    CCaptionDlg::OnOK();
}

CFolderBrowser::CFolderBrowser(HWND owner) : m_owner(owner) {}

// FALSE also after OK on the computer's item, whose path is empty. Cancelling leaves the path of
// an earlier call in place.
BOOL CFolderBrowser::Browse()
{
    CFolderChoiceDlg dialog(CWnd::FromHandle(m_owner), FolderChoiceKind::Plain);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    m_path = dialog.GetChosenPath();
    return !m_path.IsEmpty();
}

BOOL BrowseForFolder(HWND owner, LPCTSTR start, LPTSTR out, UINT outSize)
{
    if (!out || outSize < kMinimumOutSize)
        return FALSE;
    // Emptied before anything can fail, so each later FALSE leaves an empty string; a null or too
    // small buffer was refused above untouched.
    out[0] = 0;
    CString startFolder = start ? CString(start).Left(kMaximumStartLength) : CString();
    if (startFolder.IsEmpty()) {
        std::error_code error;
        // With the error argument a failure yields an empty path instead of an exception, and the
        // dialog then opens on the computer's item.
        startFolder = Utf8ToCString(std::filesystem::current_path(error).string()).Left(kMaximumStartLength);
    }
    CFolderChoiceDlg dialog(CWnd::FromHandle(owner), FolderChoiceKind::Enlarged);
    dialog.SetStartFolder(startFolder);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    // A path cut to fit would name another folder: one that does not fit is refused.
    const CString& path = dialog.GetChosenPath();
    // The terminating zero needs room too: a buffer of 260 takes a path of 259 characters and
    // refuses one of 260.
    if (path.GetLength() >= static_cast<int>(outSize))
        return FALSE;
    std::copy_n(path.GetString(), path.GetLength(), out);
    out[path.GetLength()] = 0;
    return TRUE;
}
