/*
 * Opening the dialog starts a group run on its own thread, which fetches the group names and posts
 * them to ShowGroups. Choosing a group replaces that run with one that posts the group's frames
 * first and then their previews one by one. The user collects frames with a loaded preview into
 * m_downloads, and OnDownload hands a copy of them to a second thread. Posted results of a group
 * carry the number of their run, and the handlers compare it with m_groupGeneration before they
 * touch the lists. Both lists draw from one image list, so an image index means the same picture
 * in either.
 */
#include "FrameDownloadDlg.h"

#include "DC.h"
#include "FrameDownload.h"
#include "MessageDlg.h"
#include "ProxySettings.h"
#include "StringTable.h"
#include "UpdateChecker.h"
#include "WebServiceClient.h"
#include "xImage.h"

#include <algorithm>
#include <utility>

namespace {

constexpr UINT kCaptionText = 61246;
constexpr UINT kLoadingGroupsText = 61247;
constexpr UINT kGroupsLoadedText = 61248;
constexpr UINT kGroupsFailedText = 61249;
constexpr UINT kGroupFailedText = 61250;
constexpr UINT kFramesFailedText = 61251;
constexpr UINT kLoadingPreviewsText = 61252;
constexpr UINT kPreviewsLoadedText = 61253;
constexpr UINT kDownloadingText = 61255;
constexpr UINT kDownloadedText = 61256;
constexpr UINT kChooseGroupText = 61263;
constexpr UINT kConfirmStopText = 61254;
constexpr UINT kNoServerText = 41267;
constexpr UINT kPlaceholderIcon = 819;
constexpr int kPreviewSide = 60;
constexpr UINT kYesNoBox = 4;
constexpr int kAnswerNo = 7;

constexpr int kGroupListId = 1196;
constexpr int kPreviewListId = 1136;
constexpr int kDownloadListId = 1767;
constexpr int kStatusId = 1772;
constexpr int kAddSelectedButtonId = 1204;
constexpr int kAddAllButtonId = 1786;
constexpr int kRemoveButtonId = 1206;
constexpr int kClearListButtonId = 1771;
constexpr int kDownloadButtonId = 1773;
constexpr int kStopButtonId = 1382;
constexpr int kCaptionCloseButtonId = 1765;

// Control, bitmap strip, tooltip.
struct ButtonLook {
    int id;
    UINT bitmap;
    UINT tooltip;
};
// The rows are paired by position with the button pointers in OnInitDialog, whose loop counts the
// rows of this table. A new row therefore needs its pointer at the same place there.
constexpr ButtonLook kButtonLooks[] = {
    {kAddSelectedButtonId, 852, 61257},
    {kAddAllButtonId, 853, 61258},
    {kRemoveButtonId, 855, 61259},
    {kClearListButtonId, 854, 61260},
    {kDownloadButtonId, 856, 61261},
    {kStopButtonId, 663, 61262},
    {kCaptionCloseButtonId, 720, 41355},
};

// The frame id is the item's data, truncated to an integer as the list keeps it.
LPARAM ItemDataOf(double frameId)
{
    // The cast cuts the fraction off: 1234.0 and 1234.7 both give 1234. Code that looks for an
    // item must pass the id through here too instead of comparing the double.
    return static_cast<LPARAM>(frameId);
}

} // namespace

BEGIN_MESSAGE_MAP(CFrameDownloadDlg, CCaptionDlg)
ON_CONTROL(CBN_SELCHANGE, kGroupListId, &CFrameDownloadDlg::OnGroupSelChange)
ON_CONTROL(CBN_DROPDOWN, kGroupListId, &CFrameDownloadDlg::OnGroupDropDown)
ON_CONTROL(CBN_SELENDOK, kGroupListId, &CFrameDownloadDlg::OnGroupListClosed)
ON_CONTROL(CBN_SELENDCANCEL, kGroupListId, &CFrameDownloadDlg::OnGroupListClosed)
ON_BN_CLICKED(kAddSelectedButtonId, &CFrameDownloadDlg::OnAddSelected)
ON_BN_CLICKED(kAddAllButtonId, &CFrameDownloadDlg::OnAddAll)
ON_BN_CLICKED(kRemoveButtonId, &CFrameDownloadDlg::OnRemoveSelected)
ON_BN_CLICKED(kClearListButtonId, &CFrameDownloadDlg::OnClearList)
ON_BN_CLICKED(kDownloadButtonId, &CFrameDownloadDlg::OnDownload)
ON_BN_CLICKED(kStopButtonId, &CFrameDownloadDlg::OnStop)
ON_BN_CLICKED(kCaptionCloseButtonId, &CFrameDownloadDlg::OnCaptionClose)
ON_NOTIFY(NM_DBLCLK, kPreviewListId, &CFrameDownloadDlg::OnPreviewDblClk)
ON_NOTIFY(NM_DBLCLK, kDownloadListId, &CFrameDownloadDlg::OnDownloadDblClk)
END_MESSAGE_MAP()

CFrameDownloadDlg::CFrameDownloadDlg(CWnd* parent, std::function<bool()> networkAvailable)
    : CCaptionDlg(IDD, parent),
      m_networkAvailable(networkAvailable ? std::move(networkAvailable) : IsNetworkAvailable)
{}

// Repeats the stop and wait of OnCaptionClose, for a dialog that is destroyed without having been
// closed that way.
CFrameDownloadDlg::~CFrameDownloadDlg()
{
    StopAndWait(m_groupWorker);
    StopAndWait(m_downloadWorker);
}

void CFrameDownloadDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, kGroupListId, m_groupList);
    DDX_Control(dx, kPreviewListId, m_previewList);
    DDX_Control(dx, kDownloadListId, m_downloadList);
    DDX_Control(dx, kAddSelectedButtonId, m_addSelectedButton);
    DDX_Control(dx, kAddAllButtonId, m_addAllButton);
    DDX_Control(dx, kRemoveButtonId, m_removeButton);
    DDX_Control(dx, kClearListButtonId, m_clearButton);
    DDX_Control(dx, kDownloadButtonId, m_downloadButton);
    DDX_Control(dx, kStopButtonId, m_stopButton);
    DDX_Control(dx, kCaptionCloseButtonId, m_closeButton);
    DDX_Control(dx, kStatusId, m_status);
}

BOOL CFrameDownloadDlg::OnInitDialog()
{
    // As in MFC, the base call is what runs DoDataExchange and attaches the controls, so it has to
    // come before the lines that use them.
    CCaptionDlg::OnInitDialog();
    SetCaption(LoadStringResource(kCaptionText));
    // The list starts with room for one image and grows by eight as previews arrive. Images of
    // earlier groups stay in it when the group changes, because items of the download list may
    // still show them.
    m_images.Create(kPreviewSide, kPreviewSide, ILC_COLOR24 | ILC_MASK, 1, 8);
    // Image 0 stands for a preview not loaded, so it must be there even when the icon is not.
    const HICON placeholder = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kPlaceholderIcon));
    // An Add that fails gives -1; the white square then becomes image 0 in its place.
    if (placeholder == nullptr || m_images.Add(placeholder) != 0)
        AddPreviewImage(nullptr);
    if (placeholder != nullptr)
        DestroyIcon(placeholder);
    m_previewList.SetImageList(&m_images, LVSIL_NORMAL);
    m_downloadList.SetImageList(&m_images, LVSIL_NORMAL);
    CHoverButton* buttons[] = {&m_addSelectedButton, &m_addAllButton, &m_removeButton, &m_clearButton,
        &m_downloadButton, &m_stopButton, &m_closeButton};
    for (std::size_t index = 0; index < std::size(kButtonLooks); ++index) {
        buttons[index]->LoadStateBitmap(kButtonLooks[index].bitmap, 3);
        buttons[index]->SetToolTipText(LoadStringResource(kButtonLooks[index].tooltip), TRUE);
    }
    SetStatus(kLoadingGroupsText);
    // The prompt is the first string of the list, and the combo box handlers take index 0 to mean
    // that no group is chosen.
    m_groupList.AddString(LoadStringResource(kChooseGroupText));
    m_groupList.SetCurSel(0);
    // Without a network no worker starts: the dialog stays open with the prompt alone in its group
    // list.
    if (!m_networkAvailable()) {
        SetStatus(kGroupsFailedText);
        ShowMessageBox(LoadStringResource(kNoServerText), 0, false);
        return TRUE;
    }
    // The worker gets the window handle and not the dialog object; the dialog is reached again
    // inside the posted call, on its own thread.
    const HWND window = m_hWnd;
    // The run number is left unnamed here. A group can be chosen only after ShowGroups has filled
    // the list, so no later run can overtake this result.
    StartGroupWorker([window](const CSocketInterrupt& stop, CWebServiceClient& client, int) {
        std::vector<FrameGroupRecord> groups;
        const int result = client.GetFrameList(groups);
        if (stop.IsRaised())
            return;
        // The lambda is mutable so that the group list can be moved on into ShowGroups instead of
        // being copied again.
        PostWindowCall(window, [result, groups = std::move(groups)](CWnd& dialog) mutable {
            static_cast<CFrameDownloadDlg&>(dialog).ShowGroups(result, std::move(groups));
        });
    });
    return TRUE;
}

void CFrameDownloadDlg::SetStatus(UINT text)
{
    m_status.SetWindowText(LoadStringResource(text));
}

// --- Workers.

void CFrameDownloadDlg::StopAndWait(WorkerRun& run)
{
    // The flag goes up before the service call is interrupted, so that a worker coming out of that
    // call finds it raised and does not go on. Either pointer may be empty: before a first run,
    // and the client for the download worker, which has none.
    if (run.stop)
        run.stop->Raise();
    if (run.client)
        run.client->interrupt();
    // This blocks the dialog's thread until the worker has ended. A worker must therefore post its
    // results; one that waited for the dialog to answer would never finish.
    run.thread.Wait(INFINITE);
}

void CFrameDownloadDlg::StartGroupWorker(GroupWork work)
{
    // The old run has ended before its stop flag and client are replaced, so two group runs never
    // overlap.
    StopAndWait(m_groupWorker);
    m_groupWorker.stop = std::make_shared<CSocketInterrupt>();
    m_groupWorker.client = std::make_shared<CWebServiceClient>(true);
    // Calls the old run posted before it stopped may still be waiting in the message queue. If run
    // 2 loads previews and the user picks another group, the counter becomes 3, and a late preview
    // carrying 2 is dropped.
    const int generation = ++m_groupGeneration;
    // The lambda holds its own shared pointers, so the flag and the client live as long as the
    // thread uses them.
    m_groupWorker.thread.Start(
        [work = std::move(work), stop = m_groupWorker.stop, client = m_groupWorker.client, generation] {
            work(*stop, *client, generation);
            return DWORD{0};
        });
}

void CFrameDownloadDlg::ShowGroups(int result, std::vector<FrameGroupRecord> groups)
{
    for (const FrameGroupRecord& group : groups) {
        m_groupList.AddString(group.name);
        // The name is the key by which OnGroupSelChange finds the id again. Of two groups with one
        // name, emplace keeps the id of the first.
        m_groups.emplace(group.name, group.id);
    }
    // A call that succeeds but brings no groups is reported as failed, since there is nothing to
    // choose.
    SetStatus(result == kCallDone && !groups.empty() ? kGroupsLoadedText : kGroupsFailedText);
}

void CFrameDownloadDlg::OnGroupDropDown()
{
    // The prompt plus one group makes a count of 2, the least at which there is a group to offer.
    // With the prompt alone nothing is selected and the flag stays false.
    m_firstGroupOffered = m_groupList.GetCurSel() == 0 && m_groupList.GetCount() >= 2;
    if (m_firstGroupOffered)
        m_groupList.SetCurSel(1);
}

// A choice of the offered group itself changes no selection, so it is taken here too; a choice of another group
// has been taken as a selection change already.
void CFrameDownloadDlg::OnGroupListClosed()
{
    // The programmatic SetCurSel in OnGroupDropDown sends no selection change, so the flag is what
    // tells that group 1 was offered. It is cleared before the group is taken, so one opening of
    // the list counts once.
    const bool offeredKept = m_firstGroupOffered && m_groupList.GetCurSel() == 1;
    m_firstGroupOffered = false;
    if (offeredKept)
        OnGroupSelChange();
}

void CFrameDownloadDlg::OnGroupSelChange()
{
    const int selection = m_groupList.GetCurSel();
    // -1 means no selection and 0 is the prompt; neither starts a run.
    if (selection <= 0)
        return;
    CString name;
    m_groupList.GetLBText(selection, name);
    const auto group = m_groups.find(name);
    if (group == m_groups.end()) {
        SetStatus(kGroupFailedText);
        return;
    }
    const double groupId = group->second;
    const HWND window = m_hWnd;
    StartGroupWorker([window, groupId](const CSocketInterrupt& stop, CWebServiceClient& client, int generation) {
        std::vector<FramePhotoRecord> frames;
        const int result = client.GetFramePhotos(groupId, frames);
        if (stop.IsRaised())
            return;
        // The frames are copied into the call because the loop below still needs them. Posting
        // them before the previews matters: ShowPreview looks for an item that ShowGroupFrames has
        // inserted.
        PostWindowCall(window, [generation, result, frames](CWnd& dialog) {
            static_cast<CFrameDownloadDlg&>(dialog).ShowGroupFrames(generation, result, frames);
        });
        if (result != kCallDone)
            return;
        // The proxy settings are copied once, so the previews of one run all use the same ones.
        const ProxySettingsCopy proxy = CopyProxySettings();
        std::vector<FramePhotoRecord> sorted = frames;
        // Ascending ids are also the order of the map that fills the preview list, so the previews
        // appear from the top down.
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        for (const FramePhotoRecord& frame : sorted) {
            if (stop.IsRaised())
                return;
            // A preview that cannot be loaded is passed over. Its item keeps image 0, and
            // AddToDownloads then refuses that frame.
            if (std::optional<CxImage> preview = DownloadFramePreview(frame, proxy, &stop)) {
                PostWindowCall(window, [generation, id = frame.id, preview = std::move(*preview)](CWnd& dialog) {
                    static_cast<CFrameDownloadDlg&>(dialog).ShowPreview(generation, id, preview);
                });
            }
        }
        // SetStatus knows nothing of runs, so this call compares the number itself; otherwise a
        // replaced run could overwrite the status of the new one.
        PostWindowCall(window, [generation](CWnd& dialog) {
            auto& self = static_cast<CFrameDownloadDlg&>(dialog);
            if (generation == self.m_groupGeneration)
                self.SetStatus(kPreviewsLoadedText);
        });
    });
}

void CFrameDownloadDlg::ShowGroupFrames(int generation, int result, std::vector<FramePhotoRecord> frames)
{
    if (generation != m_groupGeneration)
        return;
    // A fault leaves the frames of the group shown before in place. Other results replace them,
    // though the loading text appears only for a completed call.
    if (result == kCallFault) {
        SetStatus(kFramesFailedText);
        return;
    }
    m_groupFrames.clear();
    // Of two frames with the same id the first is kept.
    for (FramePhotoRecord& frame : frames)
        m_groupFrames.emplace(frame.id, std::move(frame));
    m_previewList.SetRedraw(FALSE);
    m_previewList.DeleteAllItems();
    // Items start with image 0, the placeholder, and are numbered in ascending order of id.
    for (const auto& [id, frame] : m_groupFrames)
        m_previewList.InsertItem(
            LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, m_previewList.GetItemCount(), frame.name, 0, 0, 0, ItemDataOf(id));
    m_previewList.SetRedraw(TRUE);
    m_previewList.Invalidate();
    if (result == kCallDone)
        SetStatus(kLoadingPreviewsText);
}

void CFrameDownloadDlg::ShowPreview(int generation, double frameId, const CxImage& preview)
{
    if (generation != m_groupGeneration)
        return;
    const int image = AddPreviewImage(&preview);
    // -1 is a failure and 0 is the placeholder; in both cases the item stays without a preview.
    if (image <= 0)
        return;
    for (int item = 0; item < m_previewList.GetItemCount(); ++item) {
        if (m_previewList.GetItemData(item) == static_cast<DWORD_PTR>(ItemDataOf(frameId))) {
            m_previewList.SetItem(item, 0, LVIF_IMAGE, nullptr, image, 0, 0, 0);
            m_previewList.Update(item);
        }
    }
}

// Draws into a screen-compatible bitmap of 60 by 60 pixels. The picture is stretched to fill it
// whatever its proportions: 120 by 40 becomes 60 by 60.
int CFrameDownloadDlg::AddPreviewImage(const CxImage* preview)
{
    CClientDC screen(this);
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(&screen) || !bitmap.CreateCompatibleBitmap(&screen, kPreviewSide, kPreviewSide))
        return -1;
    CBitmap* old = memory.SelectObject(&bitmap);
    if (preview != nullptr)
        preview->Stretch(memory.GetSafeHdc(), 0, 0, kPreviewSide, kPreviewSide);
    else
        memory.FillSolidRect(0, 0, kPreviewSide, kPreviewSide, RGB(255, 255, 255));
    // The bitmap has to leave the memory DC before the image list can read it.
    memory.SelectObject(old);
    return m_images.Add(&bitmap, static_cast<CBitmap*>(nullptr));
}

// --- Collecting.

bool CFrameDownloadDlg::HasPreview(int item) const
{
    LVITEM entry{};
    entry.mask = LVIF_IMAGE;
    entry.iItem = item;
    return m_previewList.GetItem(&entry) && entry.iImage != 0;
}

bool CFrameDownloadDlg::AddToDownloads(int item)
{
    // The item holds the truncated id while the map is keyed by the full one, so the frame is
    // found by a search and not by a lookup.
    const auto data = static_cast<LPARAM>(m_previewList.GetItemData(item));
    const auto frame = std::find_if(m_groupFrames.begin(), m_groupFrames.end(),
        [data](const auto& entry) { return ItemDataOf(entry.first) == data; });
    if (frame == m_groupFrames.end() || m_downloads.contains(frame->first) || !HasPreview(item))
        return false;
    m_downloads.emplace(frame->first, frame->second);
    LVITEM entry{};
    entry.mask = LVIF_IMAGE;
    entry.iItem = item;
    m_previewList.GetItem(&entry);
    // The image index can be taken over as it is, because both lists share m_images.
    m_downloadList.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, m_downloadList.GetItemCount(), frame->second.name, 0,
        0, entry.iImage, data);
    return true;
}

void CFrameDownloadDlg::OnPreviewDblClk(NMHDR*, LRESULT* result)
{
    *result = 0;
    // A double click beside the items leaves nothing selected and gives -1.
    const int item = m_previewList.GetNextItem(-1, LVNI_SELECTED);
    if (!IsDownloading() && item >= 0)
        AddToDownloads(item);
}

void CFrameDownloadDlg::OnAddSelected()
{
    if (IsDownloading())
        return;
    // A selected frame without a preview is skipped, while one that is listed already stops the
    // loop. With a new frame, a listed one and another new one selected in that order, only the
    // first is added.
    for (int item = m_previewList.GetNextItem(-1, LVNI_SELECTED); item >= 0;
         item = m_previewList.GetNextItem(item, LVNI_SELECTED)) {
        // The first frame listed already ends the command.
        if (!AddToDownloads(item) && HasPreview(item))
            return;
    }
}

void CFrameDownloadDlg::OnAddAll()
{
    if (IsDownloading())
        return;
    // Unlike OnAddSelected, this passes over frames that are listed already and goes on to the
    // end.
    for (int item = 0; item < m_previewList.GetItemCount(); ++item)
        AddToDownloads(item);
    Invalidate();
}

void CFrameDownloadDlg::RemoveDownload(int item)
{
    // The item's data is read before the item is deleted, since it is the link to the entry in
    // m_downloads.
    const auto data = static_cast<LPARAM>(m_downloadList.GetItemData(item));
    std::erase_if(m_downloads, [data](const auto& entry) { return ItemDataOf(entry.first) == data; });
    m_downloadList.DeleteItem(item);
}

void CFrameDownloadDlg::OnDownloadDblClk(NMHDR*, LRESULT* result)
{
    *result = 0;
    const int item = m_downloadList.GetNextItem(-1, LVNI_SELECTED);
    if (!IsDownloading() && item >= 0)
        RemoveDownload(item);
}

void CFrameDownloadDlg::OnRemoveSelected()
{
    if (IsDownloading())
        return;
    // From the last, so that the indices of those still to go stay as they are.
    for (int item = m_downloadList.GetItemCount() - 1; item >= 0; --item) {
        if (m_downloadList.GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED)
            RemoveDownload(item);
    }
    m_downloadList.Invalidate();
}

void CFrameDownloadDlg::OnClearList()
{
    if (IsDownloading())
        return;
    m_downloads.clear();
    m_downloadList.DeleteAllItems();
    m_downloadList.Invalidate();
}

// --- Downloading.

void CFrameDownloadDlg::ShowDownloadButton(bool download)
{
    // Exactly one of the two buttons is shown at a time.
    m_downloadButton.ShowWindow(download ? SW_SHOW : SW_HIDE);
    m_stopButton.ShowWindow(download ? SW_HIDE : SW_SHOW);
}

void CFrameDownloadDlg::OnDownload()
{
    if (m_downloads.empty() || IsDownloading())
        return;
    ShowDownloadButton(false);
    // The worker gets its own copy of the frames, so it never reads m_downloads. The handlers that
    // change the list also do nothing while a download runs.
    std::vector<FramePhotoRecord> frames;
    for (const auto& [id, frame] : m_downloads)
        frames.push_back(frame);
    ShowDownloadProgress(0, static_cast<int>(frames.size()), false);
    m_downloadWorker.stop = std::make_shared<CSocketInterrupt>();
    const HWND window = m_hWnd;
    m_downloadWorker.thread.Start([window, frames = std::move(frames), stop = m_downloadWorker.stop] {
        const ProxySettingsCopy proxy = CopyProxySettings();
        const int total = static_cast<int>(frames.size());
        int done = 0;
        for (const FramePhotoRecord& frame : frames) {
            if (stop->IsRaised())
                return DWORD{0};
            // A frame that fails is not reported, as the design has it; it never becomes a frame either.
            DownloadFrame(frame, proxy, stop.get());
            // The count covers frames tried, failed ones included, so it reaches the total
            // whenever the run is not stopped.
            ++done;
            // Three frames post 1, 2 and 3 of 3, and the last one is marked finished. If a stop is
            // raised during the last transfer the mark stays false, and OnStop has switched the
            // buttons already.
            PostWindowCall(window, [done, total, finished = done == total && !stop->IsRaised()](CWnd& dialog) {
                static_cast<CFrameDownloadDlg&>(dialog).ShowDownloadProgress(done, total, finished);
            });
        }
        return DWORD{0};
    });
}

void CFrameDownloadDlg::ShowDownloadProgress(int done, int total, bool finished)
{
    if (finished) {
        SetStatus(kDownloadedText);
        ShowDownloadButton(true);
        return;
    }
    CString text;
    // The text takes the total first and the number done second.
    text.Format(LoadStringResource(kDownloadingText), total, done);
    m_status.SetWindowText(text);
}

void CFrameDownloadDlg::OnStop()
{
    // This raises the flag without waiting. Until the worker notices it, IsDownloading stays true
    // and a click on the download button has no effect.
    if (m_downloadWorker.stop)
        m_downloadWorker.stop->Raise();
    ShowDownloadButton(true);
}

void CFrameDownloadDlg::OnCaptionClose()
{
    // The question is asked only during a download, which goes on while the box is open. An answer
    // other than No closes the dialog.
    if (IsDownloading() && ShowMessageBox(LoadStringResource(kConfirmStopText), kYesNoBox, false) == kAnswerNo)
        return;
    // Both workers have ended before the base class closes the window their calls are posted to.
    StopAndWait(m_groupWorker);
    StopAndWait(m_downloadWorker);
    CCaptionDlg::OnCancel();
}
