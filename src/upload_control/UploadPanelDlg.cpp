/*
 * Runs the upload panel, from choosing pictures to handing them over for upload. OnInitDialog
 * opens the visit and prepares the lists; a folder selected in the tree fills the folder list, and
 * the add and remove handlers copy its items into the upload list or drop them there. These
 * handlers keep m_selectedSize, the bytes chosen, which OnStartUpload compares with m_capacity
 * before it commits the list. Messages then drive the progress bar and start the queue again after
 * a run. Closing waits for the thumbnail loader, then closes the queue's visit.
 */
#include "UploadPanelDlg.h"

#include "DC.h"
#include "FileSystem.h"
#include "ShellExecute.h"
#include "StringTable.h"
#include "ThumbPicture.h"
#include "Unicode.h"
#include "UploadGlobals.h"
#include "UploadServiceClient.h"
#include "UploadSettingsDlg.h"

namespace {

constexpr UINT kAddSelectedBitmap = 238;
constexpr UINT kRemoveSelectedBitmap = 231;
constexpr UINT kAddAllBitmap = 227;
constexpr UINT kRemoveAllBitmap = 235;
constexpr UINT kStartBitmap = 224;
constexpr UINT kOpenAlbumBitmap = 250;
constexpr UINT kProgressBitmap = 246;
constexpr UINT kPanelIcon = 247;

constexpr UINT kCountString = 248;
constexpr UINT kAlbumPageString = 249;
constexpr UINT kCapacityString = 254;
constexpr UINT kNothingChosenString = 256;
constexpr UINT kNotEnoughCapacityString = 258;
constexpr UINT kAddSelectedTip = 273;
constexpr UINT kRemoveSelectedTip = 274;
constexpr UINT kAddAllTip = 275;
constexpr UINT kRemoveAllTip = 276;
constexpr UINT kStillLoadingString = 277;

constexpr COLORREF kBackground = RGB(249, 249, 249);
constexpr UINT_PTR kSpeedTimer = 1;
constexpr UINT kSpeedTimerMs = 500;
constexpr int kThumbImageGrowth = 1;
constexpr int kThumbCellWidth = 143;
constexpr int kThumbCellHeight = 133;
// The service's own pages count a megabyte so, and the panel shows the same figures.
constexpr double kBytesPerMegabyte = 1078576.0;

CString LoadUploadString(UINT id)
{
    return UploadControlStringTable().Load(id);
}

// Index -1 addresses every item, so the first call clears the whole selection. RemoveSelectedItems
// works on the selection, and this narrows it to one item beforehand.
void SelectOnly(CListCtrl& list, int index)
{
    list.SetItemState(-1, 0, LVIS_SELECTED);
    list.SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
}

} // namespace

BEGIN_MESSAGE_MAP(CUploadPanelDlg, CDialog)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(CUploadPanelDlg::kAddSelectedId, &CUploadPanelDlg::OnAddSelected)
ON_BN_CLICKED(CUploadPanelDlg::kAddAllId, &CUploadPanelDlg::OnAddAll)
ON_BN_CLICKED(CUploadPanelDlg::kRemoveSelectedId, &CUploadPanelDlg::OnRemoveSelected)
ON_BN_CLICKED(CUploadPanelDlg::kRemoveAllId, &CUploadPanelDlg::OnRemoveAll)
ON_BN_CLICKED(CUploadPanelDlg::kStartId, &CUploadPanelDlg::OnStartUpload)
ON_BN_CLICKED(CUploadPanelDlg::kOpenAlbumId, &CUploadPanelDlg::OnOpenAlbum)
ON_MESSAGE(WM_FOLDER_SELECTED, &CUploadPanelDlg::OnFolderSelected)
ON_MESSAGE(WM_UPLOAD_RUN_FINISHED, &CUploadPanelDlg::OnUploadJobDone)
ON_MESSAGE(WM_UPLOAD_PROGRESS, &CUploadPanelDlg::OnUploadProgress)
ON_MESSAGE(WM_UPLOAD_STOPPED, &CUploadPanelDlg::OnUploadStateChanged)
ON_MESSAGE(WM_UPLOAD_QUEUED, &CUploadPanelDlg::OnUploadStateChanged)
ON_MESSAGE(WM_UPLOAD_MESSAGE, &CUploadPanelDlg::OnShowMessage)
ON_MESSAGE(WM_THUMB_MOVE_ITEM, &CUploadPanelDlg::OnMoveItemMessage)
END_MESSAGE_MAP()

CUploadPanelDlg::CUploadPanelDlg(UploadMessageBoxHandler messageBox, CWnd* parent)
    : CDialog(IDD, parent),
      m_messageBox(std::move(messageBox)),
      m_countText(LoadUploadString(272))
{}

CUploadPanelDlg::~CUploadPanelDlg()
{
    if (m_icon)
        DestroyIcon(m_icon);
}

void CUploadPanelDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kFolderTreeId, m_folderTree);
    DDX_Control(dx, kFolderListId, m_folderList);
    DDX_Control(dx, kUploadListId, m_uploadList);
    DDX_Control(dx, kAddSelectedId, m_addSelectedButton);
    DDX_Control(dx, kAddAllId, m_addAllButton);
    DDX_Control(dx, kRemoveSelectedId, m_removeSelectedButton);
    DDX_Control(dx, kRemoveAllId, m_removeAllButton);
    DDX_Control(dx, kStartId, m_startButton);
    DDX_Control(dx, kOpenAlbumId, m_openAlbumButton);
    DDX_Control(dx, kProgressBarId, m_progressBar);
    DDX_Text(dx, kCountTextId, m_countText);
}

BOOL CUploadPanelDlg::OnInitDialog()
{
    // The base class runs DoDataExchange, which ties the member controls to their windows; nothing
    // may use them before this call.
    CDialog::OnInitDialog();
    // The service client shows its faults through the running panel, from the first call of the visit on.
    g_activePanel = GetSafeHwnd();
    m_queue = std::make_unique<CUploadQueue>(GetSafeHwnd());
    m_queue->OpenVisit();
    // From here on CloseVisit has something to end; before this it returns at once.
    m_visitOpen = true;
    m_folderTree.Populate();

    m_folderImages.Create(kThumbWidth, kThumbHeight, ILC_COLOR24, 0, kThumbImageGrowth);
    m_uploadImages.Create(kThumbWidth, kThumbHeight, ILC_COLOR24, 0, kThumbImageGrowth);
    for (CThumbListCtrl* list : {&m_folderList, &m_uploadList}) {
        list->SetImageList(list == &m_folderList ? &m_folderImages : &m_uploadImages, LVSIL_NORMAL);
        list->SetIconSpacing(kThumbCellWidth, kThumbCellHeight);
        list->SetBkColor(RGB(255, 255, 255));
    }
    m_folderList.SetChosenList(&m_uploadList);
    m_uploadList.SetHoverButtons(FALSE);
    m_uploadList.SetInListBadge(FALSE);
    m_uploadList.SetUploadBadge(FALSE);

    const struct {
        CHoverButton& button;
        UINT bitmap;
        UINT tip;
    } moveButtons[] = {
        {m_addSelectedButton, kAddSelectedBitmap, kAddSelectedTip},
        {m_removeSelectedButton, kRemoveSelectedBitmap, kRemoveSelectedTip},
        {m_addAllButton, kAddAllBitmap, kAddAllTip},
        {m_removeAllButton, kRemoveAllBitmap, kRemoveAllTip},
    };
    for (const auto& [button, bitmap, tip] : moveButtons) {
        button.LoadStateBitmap(bitmap, 3);
        button.SetToolTipText(LoadUploadString(tip), TRUE);
    }
    m_startButton.LoadStateBitmap(kStartBitmap, 4);
    m_startButton.SetFocus();

    CBitmap bar;
    bar.LoadBitmap(kProgressBitmap);
    m_progressBar.SetBarBitmap(bar);

    m_icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kPanelIcon));
    SetIcon(m_icon, TRUE);
    SetIcon(m_icon, FALSE);
    CenterWindow();
    m_speed = 0;
    m_backgroundBrush.CreateSolidBrush(kBackground);

    RefreshCapacity(TRUE);
    m_albumPageAddress.Format(LoadUploadString(kAlbumPageString).GetString(), Utf8ToCString(g_userId).GetString());
    m_openAlbumButton.LoadStateBitmap(kOpenAlbumBitmap, 3);
    // Lays the controls out once. OnSize measures the client area itself, so the zero size sent
    // here does not affect the placement.
    SendMessage(WM_SIZE, SIZE_RESTORED, 0);
    // FALSE keeps the focus given to the start button above; TRUE would let the dialog move it to
    // its first control.
    return FALSE;
}

void CUploadPanelDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();
    // The right-hand column has a fixed width and the folder list takes what remains. In a client
    // area 1000 wide the folder list covers 220 to 610, the move buttons start at 622 and the
    // upload list covers 673 to 996. A control that does not exist yet is skipped.
    const auto place = [this](int id, int left, int top, int width, int height) {
        if (CWnd* control = GetDlgItem(id))
            control->MoveWindow(left, top, width, height);
    };
    place(kGroupBoxId, 4, 4, w - 392, h - 8);
    place(kFolderTreeId, 12, 12, 204, h - 24);
    place(kFolderListId, 220, 12, w - 610, h - 24);
    // These buttons only move sideways; height and size stay as the dialog template set them.
    // GetWindowRect answers in screen coordinates, while MoveWindow needs the parent's, hence the
    // conversion.
    for (const int id : {kAddSelectedId, kAddAllId, kRemoveSelectedId, kRemoveAllId}) {
        if (CWnd* button = GetDlgItem(id)) {
            CRect rect;
            button->GetWindowRect(&rect);
            ScreenToClient(&rect);
            button->MoveWindow(w - 378, rect.top, rect.Width(), rect.Height());
        }
    }
    place(kUploadListId, w - 327, 30, 323, h - 85);
    place(kOpenAlbumId, w - 92, 4, 88, 22);
    place(kProgressBarId, w - 327, 4, 231, 22);
    place(kStartId, w - 142, h - 51, 138, 47);
    place(kCountTextId, w - 327, h - 46, 181, 20);
    place(kCapacityTextId, w - 327, h - 26, 181, 20);
}

void CUploadPanelDlg::OnDestroy()
{
    // Cleared only while it still names this window, so that another panel's entry would survive.
    if (g_activePanel == GetSafeHwnd())
        g_activePanel = nullptr;
    CDialog::OnDestroy();
}

void CUploadPanelDlg::CloseVisit()
{
    // OnClose and OnCancel both come here, and one closing can pass through both, so a second call
    // must do nothing.
    if (!m_visitOpen)
        return;
    m_visitOpen = false;
    // Returns only when the loader's thread has ended, so no thumbnail is being made while the
    // rest of the panel closes.
    m_folderList.WaitForLoader();
    m_queue->CloseVisit();
}

void CUploadPanelDlg::OnClose()
{
    CloseVisit();
    CDialog::OnClose();
}

// Escape and the caption's close button end the visit as closing does; Enter starts nothing.
void CUploadPanelDlg::OnCancel()
{
    CloseVisit();
    CDialog::OnCancel();
}

void CUploadPanelDlg::OnOK() {}

BOOL CUploadPanelDlg::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kBackground);
    return TRUE;
}

void CUploadPanelDlg::OnTimer(UINT_PTR id)
{
    m_speed = static_cast<float>(m_queue->GetSpeed());
    m_progressBar.SetSpeed(m_speed);
    CDialog::OnTimer(id);
}

HBRUSH CUploadPanelDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    switch (window ? window->GetDlgCtrlID() : 0) {
    case kCountTextId:
    case kCapacityTextId:
    // The group box fills its frame with the brush too: the panel's background shows around the lists.
    case kGroupBoxId:
        dc->SetBkMode(TRANSPARENT);
        // The system does not take over the returned brush; it must stay a member that lives as
        // long as the controls are painted.
        return m_backgroundBrush;
    default:
        return CDialog::OnCtlColor(dc, window, ctlColor);
    }
}

LRESULT CUploadPanelDlg::ShowMessage(const CString& text, UINT type) const
{
    // Without a handler the answer is IDOK, as if the user had confirmed.
    return m_messageBox ? m_messageBox(text, type) : IDOK;
}

void CUploadPanelDlg::ShowStringMessage(UINT stringId) const
{
    ShowMessage(LoadUploadString(stringId));
}

std::int64_t CUploadPanelDlg::GetPictureFileSize(const CString& path)
{
    if (path.IsEmpty())
        return 0;
    const std::int64_t size = GetFileSize(path);
    // A negative size counts as 0, so that a file that cannot be measured does not lower the
    // total.
    return size < 0 ? 0 : size;
}

void CUploadPanelDlg::RefreshCapacity(BOOL ask)
{
    if (ask) {
        int capacity = 0;
        // A failed request keeps the last known capacity, and the text below is still written from
        // it.
        if (CUploadServiceClient(kTextRequests).GetUploadCapacity(capacity) == kServiceOk)
            m_capacity = capacity;
    }
    CString text;
    text.Format(LoadUploadString(kCapacityString).GetString(), m_capacity / kBytesPerMegabyte);
    GetDlgItem(kCapacityTextId)->SetWindowText(text);
}

void CUploadPanelDlg::SetCountText(int pictures, std::int64_t bytes)
{
    // 5392880 bytes divided by 1078576 give 5.0 for the text.
    m_countText.Format(
        LoadUploadString(kCountString).GetString(), pictures, static_cast<double>(bytes) / kBytesPerMegabyte);
    GetDlgItem(kCountTextId)->SetWindowText(m_countText);
}

void CUploadPanelDlg::OnAddSelected()
{
    AddItemsToUploadList();
}

void CUploadPanelDlg::OnAddAll()
{
    // The folder's image list grows as thumbnails are put in place, so fewer images than items
    // means the loader is not through yet. Adding everything now would copy white cells for the
    // rest.
    if (m_folderImages.GetImageCount() < m_folderList.GetItemCount()) {
        ShowStringMessage(kStillLoadingString);
        return;
    }
    // Index -1 selects every item, and the shared routine then takes the selection.
    m_folderList.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    AddItemsToUploadList();
}

// Works on the folder list's selection in three passes: it gathers the new pictures with their
// thumbnails, appends them together, then measures the whole upload list again.
void CUploadPanelDlg::AddItemsToUploadList()
{
    CImageList images;
    images.Create(kThumbWidth, kThumbHeight, ILC_COLOR24, 0, kThumbImageGrowth);
    std::vector<ThumbItem> items;
    int selected = 0;
    for (int index = m_folderList.GetNextItem(-1, LVNI_SELECTED); index >= 0;
         index = m_folderList.GetNextItem(index, LVNI_SELECTED)) {
        // Counted before the duplicate test, so selecting only pictures already chosen still
        // refreshes the total and enables the start button.
        ++selected;
        const ThumbItem& item = m_folderList.Item(index);
        if (m_uploadList.ContainsPath(item.path))
            continue;
        CBitmap thumbnail;
        m_folderList.CopyThumbnail(index, thumbnail);
        // Image and item are added in the same step, so both sequences keep the same order and
        // length, which AppendItems relies on to pair them.
        images.Add(&thumbnail, nullptr);
        // Copied before MarkChosen, so the upload list's copy carries the marks as they were
        // before this choice.
        items.push_back(item);
        m_folderList.MarkChosen(index);
    }
    m_uploadList.AppendItems(images, items);
    if (selected > 0) {
        m_startButton.EnableWindow(TRUE);
        // Summed afresh over all items instead of adding the new ones, so the total follows the
        // files' present sizes.
        m_selectedSize = 0;
        for (const ThumbItem& item : m_uploadList.Items())
            m_selectedSize += GetPictureFileSize(item.path);
        SetCountText(m_uploadList.GetItemCount(), m_selectedSize);
    }
    m_folderList.Invalidate();
}

// With clearMarks FALSE the caller deals with the folder list's marks itself, as OnMoveItemMessage
// does.
void CUploadPanelDlg::RemoveSelectedItems(BOOL clearMarks)
{
    for (int index = m_uploadList.GetNextItem(-1, LVNI_SELECTED); index >= 0;
         index = m_uploadList.GetNextItem(index, LVNI_SELECTED)) {
        // A reference into the upload list, so size and mark must be dealt with before
        // RemoveSelected drops the item.
        const CString& path = m_uploadList.Item(index).path;
        m_selectedSize -= GetPictureFileSize(path);
        if (clearMarks)
            m_folderList.ClearItemMark(path);
    }
    m_uploadList.RemoveSelected();
    SetCountText(m_uploadList.GetItemCount(), m_selectedSize);
}

void CUploadPanelDlg::OnRemoveSelected()
{
    RemoveSelectedItems(TRUE);
}

void CUploadPanelDlg::OnRemoveAll()
{
    // The marks go first, because the paths are read from the list that is emptied next.
    for (const ThumbItem& item : m_uploadList.Items())
        m_folderList.ClearItemMark(item.path);
    m_uploadList.DeleteAllItems();
    m_selectedSize = 0;
    SetCountText(0, 0);
}

void CUploadPanelDlg::OnStartUpload()
{
    if (m_uploadList.GetItemCount() == 0) {
        ShowStringMessage(kNothingChosenString);
        return;
    }
    // A selection exactly as large as the capacity passes.
    if (m_capacity < m_selectedSize) {
        ShowStringMessage(kNotEnoughCapacityString);
        return;
    }
    CUploadSettingsDlg settings(*this);
    // Cancelling returns before the timer, the list or the figures are touched.
    if (settings.DoModal() != IDOK)
        return;
    SetTimer(kSpeedTimer, kSpeedTimerMs);
    m_progressBar.ShowWindow(SW_SHOW);
    m_startButton.EnableWindow(FALSE);
    // Empties the upload list, so the count text is set to zero next.
    m_uploadList.CommitToQueuedPaths();
    SetCountText(0, 0);
    // Deducted here without asking the service: 10000000 bytes left and 4000000 chosen show as
    // 6000000. FALSE below only redraws the text, and m_selectedSize is cleared last because this
    // line needs it.
    m_capacity -= static_cast<int>(m_selectedSize);
    RefreshCapacity(FALSE);
    m_selectedSize = 0;
}

void CUploadPanelDlg::OnOpenAlbum()
{
    SHELLEXECUTEINFOW info;
    info.hwnd = GetSafeHwnd();
    info.lpVerb = u"open";
    info.lpFile = m_albumPageAddress.GetString();
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&info);
}

LRESULT CUploadPanelDlg::OnFolderSelected(WPARAM, LPARAM lParam)
{
    const auto* path = reinterpret_cast<const CString*>(lParam);
    // A null address is treated like an empty path.
    m_folderList.ShowFolder(path ? *path : CString());
    return 0;
}

LRESULT CUploadPanelDlg::OnUploadJobDone(WPARAM, LPARAM)
{
    // The next run is started from the message, hence on the panel's own thread.
    m_queue->Start(FALSE);
    return 1;
}

LRESULT CUploadPanelDlg::OnUploadProgress(WPARAM wParam, LPARAM lParam)
{
    const auto total = static_cast<int>(wParam);
    const auto left = static_cast<int>(lParam);
    // Without a total there is no share to show, and the division below would fail.
    if (total <= 0)
        return 1;
    // With a total of 8 and 2 left this gives 75; with none left it gives 100.
    const float percent = static_cast<float>(total - left) / static_cast<float>(total) * 100;
    // At the end the speed timer stops and the service is asked again, which replaces the capacity
    // reckoned in OnStartUpload with its own figure.
    if (IsFullPercent(percent)) {
        KillTimer(kSpeedTimer);
        m_speed = 0;
        m_progressBar.SetSpeed(0);
        RefreshCapacity(TRUE);
    }
    m_progressBar.SetPercent(percent);
    if (m_progressListener)
        m_progressListener(total, left);
    return 1;
}

LRESULT CUploadPanelDlg::OnUploadStateChanged(WPARAM, LPARAM)
{
    return 1;
}

LRESULT CUploadPanelDlg::OnShowMessage(WPARAM wParam, LPARAM lParam)
{
    const auto* text = reinterpret_cast<const CString*>(wParam);
    // The text belongs to the sender and must live until this returns. The box's answer goes back
    // as the message's result, or 0 without a text.
    return text ? ShowMessage(*text, static_cast<UINT>(lParam)) : 0;
}

LRESULT CUploadPanelDlg::OnMoveItemMessage(WPARAM wParam, LPARAM lParam)
{
    const auto* list = reinterpret_cast<const CThumbListCtrl*>(wParam);
    const auto index = static_cast<int>(lParam);
    // The message is posted, so the list may have changed since the double click; an index that no
    // longer fits is ignored.
    if (list == &m_folderList && index >= 0 && index < static_cast<int>(m_folderList.Items().size())) {
        const CString path = m_folderList.Item(index).path;
        const int chosen = m_uploadList.FindPath(path);
        if (chosen < 0) {
            // Adds the folder list's whole selection, not just the item named in the message.
            AddItemsToUploadList();
            return 0;
        }
        // The picture is already chosen, so the double click takes it back out of the upload list.
        SelectOnly(m_uploadList, chosen);
        RemoveSelectedItems(FALSE);
        // A picture already handed to the queue keeps its mark.
        if (!IsQueuedPath(path)) {
            m_folderList.Item(index).inListMark = 0;
            m_folderList.RedrawItems(index, index);
        }
    } else if (list == &m_uploadList && index >= 0 && index < static_cast<int>(m_uploadList.Items().size())) {
        // Copied, because RemoveSelectedItems drops the item that holds the path while it is still
        // needed below.
        const CString path = m_uploadList.Item(index).path;
        SelectOnly(m_uploadList, index);
        RemoveSelectedItems(FALSE);
        // The folder list may show another folder by now; then the result is -1 and there is no
        // mark to clear.
        const int shown = m_folderList.FindPath(path);
        if (!IsQueuedPath(path) && shown >= 0) {
            ThumbItem& item = m_folderList.Item(shown);
            item.inListMark = item.secondMark = 0;
            m_folderList.RedrawItems(shown, shown);
        }
        m_folderList.Invalidate();
    }
    return 0;
}
