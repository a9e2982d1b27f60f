#include "FolderChoiceDlg.h"

#include "StringTable.h"
#include "Unicode.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr UINT kTemplate = 30004;
constexpr UINT kFolderPictures = 30002;
constexpr int kTreeId = 1400;
constexpr int kNewFolderId = 1401;
constexpr UINT kChooseFolderTitle = 41233;
constexpr UINT kOkStrip = 608;
constexpr UINT kCancelStrip = 589;
constexpr UINT kOkTip = 41293;
constexpr UINT kCancelTip = 41294;
constexpr int kTreeItemHeight = 22;
const CRect kTreeUnits(7, 26, 223, 196);
const char16_t* const kNewFolderName = u"新建文件夹";
constexpr UINT kMinimumOutSize = 260;
constexpr int kMaximumStartLength = 518;

bool FolderExists(const CString& path)
{
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(WideToUtf8(path)), error);
}

// "新建文件夹", or with " (2)", " (3)" ... when that name is taken.
CString FreeFolderName(const CString& parent)
{
    CString name = kNewFolderName;
    for (int number = 2; FolderExists(JoinFolderPath(parent, name)); ++number)
        name.Format(u"%s (%d)", kNewFolderName, number);
    return name;
}

} // namespace

BEGIN_MESSAGE_MAP(CFolderChoiceDlg, CCaptionDlg)
ON_NOTIFY(TVN_SELCHANGED, kTreeId, &CFolderChoiceDlg::OnSelChanged)
ON_CONTROL(BN_CLICKED, kNewFolderId, &CFolderChoiceDlg::OnNewFolder)
END_MESSAGE_MAP()

CFolderChoiceDlg::CFolderChoiceDlg(CWnd* parent, std::shared_ptr<IFolderSource> source)
    : CCaptionDlg(kTemplate, parent),
      m_tree(std::move(source))
{}

void CFolderChoiceDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
}

BOOL CFolderChoiceDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    SetCaption(LoadStringResource(kChooseFolderTitle));
    m_okButton.LoadStateBitmap(kOkStrip, 3);
    m_okButton.SetToolTipText(LoadStringResource(kOkTip), TRUE);
    m_cancelButton.LoadStateBitmap(kCancelStrip, 3);
    m_cancelButton.SetToolTipText(LoadStringResource(kCancelTip), TRUE);

    CRect treeRect = kTreeUnits;
    MapDialogRect(&treeRect);
    m_tree.CreateEx(WS_EX_CLIENTEDGE, u"SysTreeView32", nullptr,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | TVS_HASBUTTONS | TVS_SHOWSELALWAYS, treeRect, this, kTreeId);
    m_pictures.Create(kFolderPictures, 16, 0, RGB(255, 255, 255));
    m_tree.SetImageList(&m_pictures, TVSIL_NORMAL);
    m_tree.SetItemHeight(kTreeItemHeight);
    m_tree.SetFont(GetFont());
    m_tree.FillComputer();
    m_tree.SelectItem(m_tree.GetRootItem());
    if (!m_startFolder.IsEmpty())
        m_tree.SelectPath(m_startFolder);
    m_tree.SetFocus();
    return FALSE;
}

bool CFolderChoiceDlg::IsChoosable(HTREEITEM item)
{
    if (!m_realFoldersOnly)
        return true;
    const CString path = m_tree.GetItemPath(item);
    return !path.IsEmpty() && !m_tree.IsLink(item) && FolderExists(path);
}

void CFolderChoiceDlg::OnSelChanged(NMHDR*, LRESULT* result)
{
    const HTREEITEM selected = m_tree.GetSelectedItem();
    m_okButton.EnableWindow(selected && IsChoosable(selected));
    GetDlgItem(kNewFolderId)->EnableWindow(selected && !m_tree.GetItemPath(selected).IsEmpty());
    *result = 0;
}

void CFolderChoiceDlg::OnNewFolder()
{
    const HTREEITEM selected = m_tree.GetSelectedItem();
    const CString parent = selected ? m_tree.GetItemPath(selected) : CString();
    // A folder that cannot be made (no right, a read-only medium) leaves the tree as it was.
    if (!parent.IsEmpty())
        m_tree.CreateChildFolder(selected, FreeFolderName(parent));
    m_tree.SetFocus();
}

void CFolderChoiceDlg::OnOK()
{
    const HTREEITEM selected = m_tree.GetSelectedItem();
    if (!selected || !IsChoosable(selected))
        return;
    m_chosenPath = m_tree.GetItemPath(selected);
    CCaptionDlg::OnOK();
}

CFolderBrowser::CFolderBrowser(HWND owner) : m_owner(owner) {}

BOOL CFolderBrowser::Browse()
{
    CFolderChoiceDlg dialog(CWnd::FromHandle(m_owner));
    if (dialog.DoModal() != IDOK)
        return FALSE;
    m_path = dialog.GetChosenPath();
    return !m_path.IsEmpty();
}

BOOL BrowseForFolder(HWND owner, LPCTSTR start, LPTSTR out, UINT outSize)
{
    if (!out || outSize < kMinimumOutSize)
        return FALSE;
    out[0] = 0;
    CString startFolder = start ? CString(start).Left(kMaximumStartLength) : CString();
    if (startFolder.IsEmpty()) {
        std::error_code error;
        startFolder = Utf8ToCString(std::filesystem::current_path(error).string()).Left(kMaximumStartLength);
    }
    CFolderChoiceDlg dialog(CWnd::FromHandle(owner));
    dialog.SetStartFolder(startFolder);
    dialog.SetRealFoldersOnly(true);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    const CString& path = dialog.GetChosenPath();
    const int length = std::min(path.GetLength(), static_cast<int>(outSize) - 1);
    std::copy_n(path.GetString(), length, out);
    out[length] = 0;
    return TRUE;
}
