/*
 * Lets the user choose a source and a target folder, collects the pictures below the source and
 * hands them to the import. OnOK checks the choice and starts the walk through m_collection; its
 * progress goes to the caption, and its result to OnPicturesCollected, which closes the dialog and
 * calls m_startImport. While the walk runs only Cancel is left enabled, and it stops the walk. The
 * last source and target live in two globals, so the next dialog can begin with them.
 */
#include "DeviceImportDlg.h"

#include "ComputerDrives.h"
#include "FileSystem.h"
#include "FolderChoiceDlg.h"
#include "MenuEx.h"
#include "MessageDlg.h"
#include "StatusSettings.h"
#include "StringTable.h"
#include "UserDirectories.h"

#include <algorithm>
#include <filesystem>
#include <map>

// Empty until a first import has begun; OnInitDialog reads that as a sign to work out the default
// target.
CString g_lastImportSource;
CString g_lastImportTarget;

namespace {

constexpr UINT kDeviceImportTemplate = 587;
constexpr int kSourceLabel = 1213;
constexpr int kTargetLabel = 1214;

constexpr UINT kSourceStrip = 591;
constexpr UINT kTargetStrip = 611;
constexpr UINT kImportOkStrip = 608;
constexpr UINT kImportCancelStrip = 589;

constexpr UINT kSourceTip = 41337;
constexpr UINT kTargetTip = 41338;
constexpr UINT kImportOkTip = 41293;
constexpr UINT kImportCancelTip = 41294;
constexpr UINT kSourceLabelText = 41339;
constexpr UINT kTargetLabelText = 41340;
constexpr UINT kImportTitle = 41341;
constexpr UINT kCollectingTitle = 30789;
constexpr UINT kFolderItemText = 41342;
constexpr UINT kDefaultTargetName = 42314;

constexpr UINT kNoSourceMessage = 41308;
constexpr UINT kNoTargetMessage = 41309;
constexpr UINT kSameFolderMessage = 41310;
constexpr UINT kTargetOnDeviceMessage = 41394;
constexpr UINT kNoPicturesMessage = 42213;

bool IsSameOrBelow(const CString& path, const CString& folder)
{
    // The closing slash keeps "/media/usb2" from counting as below "/media/usb"; the root "/"
    // already ends in one.
    const CString prefix = folder.Right(1) == u"/" ? folder : folder + u"/";
    return path == folder || path.Left(prefix.GetLength()) == prefix;
}

// A folder reached through a link is left out: a link to a parent would have the walk go round forever.
bool IsLinkedFolder(const CString& path)
{
    std::error_code error;
    // Looks at the link itself and not at what it leads to. An entry that cannot be read counts as
    // no link.
    return std::filesystem::is_symlink(ToFsPath(path), error);
}

void CollectPicturesBelow(const CString& folder, const std::atomic<bool>& stop, const PicturesFoundSoFar& foundSoFar,
    std::vector<CString>& pictures)
{
    CFileFind find;
    // FindNextFile makes the next entry current and tells whether another follows, so the entry it
    // loads with a false result is still handled before the loop ends. The stop flag is tested
    // before each entry at every depth, and the pictures found until then stay in the list.
    for (bool more = find.FindFile(PathJoin(folder, u"*.*")); more && !stop;) {
        more = find.FindNextFile();
        // The dot entries would lead back into the same folder and its parent. A hidden folder is
        // skipped with everything below it.
        if (find.IsDots() || find.IsHidden())
            continue;
        const CString path = find.GetFilePath();
        if (find.IsDirectory()) {
            if (!IsLinkedFolder(path))
                CollectPicturesBelow(path, stop, foundSoFar, pictures);
        } else if (find.IsRegularFile() && IsPictureFileName(find.GetFileName())) {
            pictures.push_back(path);
            // All depths share one list, so the number counts the whole walk and not just this
            // folder.
            if (foundSoFar)
                foundSoFar(pictures.size());
        }
    }
}

} // namespace

std::vector<CString> PicturesBelow(
    const CString& folder, const std::atomic<bool>& stop, const PicturesFoundSoFar& foundSoFar)
{
    std::vector<CString> pictures;
    CollectPicturesBelow(folder, stop, foundSoFar, pictures);
    return pictures;
}

BEGIN_MESSAGE_MAP(CDeviceImportDlg, CCaptionDlg)
ON_BN_CLICKED(CDeviceImportDlg::kSourceButton, &CDeviceImportDlg::OnSourceMenu)
ON_BN_CLICKED(CDeviceImportDlg::kTargetButton, &CDeviceImportDlg::OnBrowseTarget)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDeviceImportDlg::CDeviceImportDlg(ImportStarter startImport, CWnd* parent, DriveLister listDrives)
    : CCaptionDlg(kDeviceImportTemplate, parent),
      m_startImport(std::move(startImport)),
      m_listDrives(std::move(listDrives))
{}

std::vector<CString> CDeviceImportDlg::ListRemovableDrives()
{
    return RemovableDriveRootsOf(ReadMountInfo(), IsRemovableDevice);
}

CString CDeviceImportDlg::DefaultTarget()
{
    const CString documents = GetDocumentsFolder();
    const CString pictures = PathJoin(documents, LoadStringResource(kDefaultTargetName));
    // The named folder below the documents is used only if it exists already; it is not created
    // here.
    return IsFolder(pictures) ? pictures : documents;
}

int CDeviceImportDlg::CollectPictures(const CString& folder)
{
    // This walk cannot be stopped, so the call returns only when the whole tree has been read. The
    // result counts earlier entries of the list too.
    const std::atomic<bool> neverStopped{false};
    AppendPictures(PicturesBelow(folder, neverStopped));
    return static_cast<int>(m_pictureFiles.size());
}

void CDeviceImportDlg::SetFoundPictures(const CString& root, std::vector<CString> pictures)
{
    // Set before the dialog runs, this source takes precedence over the last one in OnInitDialog.
    m_sourcePath = root;
    AppendPictures(std::move(pictures));
}

void CDeviceImportDlg::AppendPictures(std::vector<CString> pictures)
{
    m_pictureFiles.insert(
        m_pictureFiles.end(), std::make_move_iterator(pictures.begin()), std::make_move_iterator(pictures.end()));
}

void CDeviceImportDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, kTargetEdit, m_targetEdit);
    DDX_Control(dx, kSourceEdit, m_sourceEdit);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, kTargetButton, m_targetButton);
    DDX_Control(dx, kSourceButton, m_sourceButton);
}

BOOL CDeviceImportDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    SetCaption(LoadStringResource(kImportTitle));
    GetDlgItem(kSourceLabel)->SetWindowText(LoadStringResource(kSourceLabelText));
    GetDlgItem(kTargetLabel)->SetWindowText(LoadStringResource(kTargetLabelText));
    const struct {
        CHoverButton& button;
        UINT strip;
        UINT tip;
    } buttons[] = {{m_sourceButton, kSourceStrip, kSourceTip}, {m_targetButton, kTargetStrip, kTargetTip},
        {m_okButton, kImportOkStrip, kImportOkTip}, {m_cancelButton, kImportCancelStrip, kImportCancelTip}};
    for (const auto& b : buttons) {
        b.button.LoadStateBitmap(b.strip, 3);
        b.button.SetToolTipText(LoadStringResource(b.tip), TRUE);
    }
    // The caller's list only told whether the drive holds pictures; OK collects them anew.
    m_pictureFiles.clear();
    // OnCtlColor returns this brush for the labels, so it has to live as long as the dialog.
    m_labelBrush.CreateSolidBrush(kCaptionDlgBackground);
    // The source is tested, not the target: until an import has begun, every opening works out the
    // default target anew.
    if (g_lastImportSource.IsEmpty())
        g_lastImportTarget = DefaultTarget();
    if (m_sourcePath.IsEmpty())
        m_sourcePath = g_lastImportSource;
    ShowSource(m_sourcePath);
    m_targetPath = g_lastImportTarget;
    m_targetEdit.SetWindowText(m_targetPath);
    return FALSE;
}

void CDeviceImportDlg::ShowSource(const CString& path)
{
    m_sourcePath = path;
    m_sourceEdit.SetWindowText(path);
}

void CDeviceImportDlg::OnSourceMenu()
{
    CMenuEx menu;
    menu.CreatePopupMenu();
    // What each item chooses: a drive's mount point, or the folder item's own text.
    std::map<UINT, CString> choices;
    // Drives take consecutive numbers and the folder item the one after them: with two drives they
    // are kFirstSourceItem and the next, and the folder item is kFirstSourceItem + 2. After the
    // loop id stays the folder item's number, which the test below relies on.
    UINT id = kFirstSourceItem;
    // Asked at each opening of the menu, so a drive plugged in meanwhile appears. The item shows
    // only the last part of the mount point.
    for (const CString& drive : m_listDrives()) {
        menu.AppendOwnerDrawItem(MF_STRING, id, PathFileName(drive));
        choices[id++] = drive;
    }
    const CString folderItem = LoadStringResource(kFolderItemText);
    menu.AppendOwnerDrawItem(MF_SEPARATOR, 0, u"");
    menu.AppendOwnerDrawItem(MF_STRING, id, folderItem);
    choices[id] = folderItem;

    CRect button;
    m_sourceButton.GetWindowRect(&button);
    // The chosen number comes back as the result instead of a command message; a menu closed
    // without a choice gives 0, which is not in the map.
    const UINT chosen = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_NONOTIFY | TPM_RETURNCMD | TPM_RIGHTBUTTON, button.left, button.bottom, this));
    const auto found = choices.find(chosen);
    if (found == choices.end())
        return;
    // The folder item's entry is its label and no path, so it leads to the folder browser instead.
    if (chosen != id) {
        ShowSource(found->second);
        return;
    }
    CFolderBrowser browser(GetSafeHwnd());
    if (browser.Browse())
        ShowSource(browser.GetPath());
}

void CDeviceImportDlg::OnBrowseTarget()
{
    CFolderBrowser browser(GetSafeHwnd());
    if (!browser.Browse())
        return;
    m_targetPath = browser.GetPath();
    m_targetEdit.SetWindowText(m_targetPath);
}

bool CDeviceImportDlg::IsOnRemovableDrive(const CString& path) const
{
    // The drives are listed afresh, so the check goes by what is mounted when OK is pressed.
    const std::vector<CString> drives = m_listDrives();
    return std::any_of(
        drives.begin(), drives.end(), [&path](const CString& drive) { return IsSameOrBelow(path, drive); });
}

// Gives the string number of the first refusal, or 0 when the choice stands. A target on a
// removable drive is told before equal folders, so choosing the same drive folder twice gives the
// device message.
UINT CDeviceImportDlg::CheckChoice() const
{
    if (m_sourcePath.IsEmpty())
        return kNoSourceMessage;
    if (m_targetPath.IsEmpty())
        return kNoTargetMessage;
    if (IsOnRemovableDrive(m_targetPath))
        return kTargetOnDeviceMessage;
    if (m_sourcePath == m_targetPath)
        return kSameFolderMessage;
    return 0;
}

void CDeviceImportDlg::OnOK()
{
    // The choice stands while its pictures are collected: OK and the two choices wait, Cancel stops the walk.
    if (m_collection.IsRunning())
        return;
    if (const UINT refusal = CheckChoice()) {
        ShowMessageBox(LoadStringResource(refusal), MB_OK, false);
        return;
    }
    ShowCollecting(true);
    ShowFoundSoFar(0);
    // Both callbacks use this dialog, so they may run only while it exists.
    m_collection.Start(
        m_sourcePath, GetSafeHwnd(), [this](std::size_t found) { ShowFoundSoFar(found); },
        [this](std::vector<CString> pictures) { OnPicturesCollected(std::move(pictures)); });
}

void CDeviceImportDlg::OnCancel()
{
    // A list that arrives after the user gave up starts no import.
    m_collection.Stop();
    CCaptionDlg::OnCancel();
}

void CDeviceImportDlg::ShowCollecting(bool collecting)
{
    // Cancel is left out on purpose of the loop's list: it must stay usable to stop the walk.
    for (CHoverButton* button : {&m_okButton, &m_sourceButton, &m_targetButton})
        button->EnableWindow(!collecting);
    if (!collecting)
        ShowCaption(LoadStringResource(kImportTitle));
}

void CDeviceImportDlg::ShowFoundSoFar(std::size_t found)
{
    CString caption;
    caption.Format(LoadStringResource(kCollectingTitle), static_cast<int>(found));
    ShowCaption(caption);
}

void CDeviceImportDlg::ShowCaption(const CString& caption)
{
    SetCaption(caption);
    CRect strip;
    GetClientRect(&strip);
    strip.bottom = strip.top + GetCaptionHeight();
    // Only the caption strip is repainted, since the count may change often during a walk.
    InvalidateRect(&strip);
}

void CDeviceImportDlg::OnPicturesCollected(std::vector<CString> pictures)
{
    // Comes first, so that the dialog is usable again with its normal title if nothing was found
    // and it stays open.
    ShowCollecting(false);
    AppendPictures(std::move(pictures));
    if (m_pictureFiles.empty()) {
        ShowMessageBox(LoadStringResource(kNoPicturesMessage), MB_OK, false);
        return;
    }
    // The base class's OnOK ends the dialog; the one of this class would start another walk.
    CCaptionDlg::OnOK();
    // Remembered only here, so a cancelled dialog or a source without pictures leaves the last
    // folders as they were.
    g_lastImportSource = m_sourcePath;
    g_lastImportTarget = m_targetPath;
    // The import's progress popup takes the dialog's place; the dialog's modal run ends once the import returns.
    ShowWindow(SW_HIDE);
    if (m_startImport)
        m_startImport(m_targetPath, m_pictureFiles);
}

HBRUSH CDeviceImportDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    const int id = window ? window->GetDlgCtrlID() : 0;
    if (id == kSourceLabel || id == kTargetLabel) {
        // The label's text is drawn without a background of its own, over the brush in the
        // dialog's colour.
        dc->SetBkMode(TRANSPARENT);
        return m_labelBrush;
    }
    return CCaptionDlg::OnCtlColor(dc, window, ctlColor);
}
