/*
 * Runs the transfer window, which lists queued uploads and downloads, either at full size or as a
 * small strip. The two Add methods turn jobs into records, and these records, not the list rows,
 * hold the state. Count messages pull the workers' progress into the records, refresh the rows and
 * switch the status controls; a stop message fails what is unfinished, and a timer refreshes the
 * rates. A key in a zero-width first column joins row and records, and cancelling and retrying
 * read it back to find them.
 */
#include "TransferDlg.h"

#include "DesktopOpen.h"
#include "FileSystem.h"
#include "Menu.h"
#include "PictureCatalog.h"
#include "PlaySound.h"
#include "ProgramCommandIds.h"
#include "StringTable.h"
#include "TransferManager.h"
#include "TransferPanel.h"
#include "Unicode.h"
#include "WebServiceEndpoints.h"

namespace {

constexpr UINT kCaptionText = 42387;
constexpr UINT kUploadNameHeading = 42388;
constexpr UINT kDownloadNameHeading = 42389;
constexpr UINT kUploadStateHeading = 42390;
constexpr UINT kDownloadStateHeading = 42391;
// Each of these two strings packs five state texts of four characters, which StateText cuts out by
// position. A changed text has to keep that length and order.
constexpr UINT kUploadStates = 42392;
constexpr UINT kDownloadStates = 42386;
constexpr UINT kUntitled = 42384;
// Filled with the percentage first and the rate second, so the string's placeholders must keep
// that order.
constexpr UINT kStripTextFormat = 42383;
// Takes six values: total, remaining and rate of the uploads, then the same three of the
// downloads.
constexpr UINT kToolTipFormat = 61230;
constexpr UINT kRowMenu = 495;
constexpr UINT kDoneSound = 844;
// The list the row menu was opened on.
constexpr int kUploadMenuList = 1;
constexpr int kDownloadMenuList = 2;
constexpr int kRowMenuPopup = 3;
constexpr UINT kStripUploadMark = 775;
constexpr UINT kStripDownloadMark = 773;
constexpr int kFocusHolderId = 1732;
constexpr UINT_PTR kWindowTool = 1;
constexpr int kToolTipWidth = 400;
constexpr int kNameColumnWidth = 130;
// The height of the top band in which a double click of the full window switches to the strip.
constexpr int kToggleBandHeight = 26;
constexpr int kCornerDiameter = 12;
// Below the window: only the top corners show rounded.
constexpr int kRegionOverhang = 60;
constexpr int kSwitchRightMargin = 30;
constexpr int kCaptionButtonTop = 6;
// Where the strip is first placed, from the main window's right edge and top.
constexpr int kStripFromRight = 745;
constexpr int kStripFromTop = 105;
// The activity lines' cancelled state: the stop buttons mark the waiting rows so.
constexpr std::int32_t kTransferCancelled = -3;

constexpr COLORREF kLabelGrey = RGB(79, 79, 79);
constexpr COLORREF kWarningRed = RGB(255, 0, 0);
constexpr COLORREF kBusyGreen = RGB(3, 153, 0);
constexpr COLORREF kIdleGrey = RGB(174, 174, 174);
constexpr COLORREF kNumberBlack = RGB(0, 0, 0);
constexpr COLORREF kFailedRowText = RGB(253, 1, 0);
constexpr COLORREF kDarkBrushColour = RGB(20, 24, 33);
constexpr COLORREF kStripUploadColour = RGB(180, 255, 0);
constexpr COLORREF kStripDownloadColour = RGB(0, 247, 255);
constexpr COLORREF kPaneFrameColour = RGB(187, 192, 199);

// Waiting counts as under way; failed and cancelled do not. The range is half open, so a record
// that reached kTransferDone is no longer under way.
bool IsUnderWay(std::int32_t progress)
{
    return progress == kTransferWaiting || (progress >= kTransferStarted && progress < kTransferDone);
}

// The four characters of the states text for the progress: done, under way, waiting, failed, cancelled.
CString StateText(UINT statesText, std::int32_t progress)
{
    // Cancelled is the fallback: a value that matches none of the tests below reads as cancelled.
    // A waiting record takes piece 2, which is characters 8 to 11.
    int piece = 4;
    if (progress == kTransferDone)
        piece = 0;
    else if (progress >= kTransferStarted && progress < kTransferDone)
        piece = 1;
    else if (progress == kTransferWaiting)
        piece = 2;
    else if (progress == kTransferFailed)
        piece = 3;
    return LoadStringResource(statesText).Mid(piece * 4, 4);
}

// The key must be built the same way for the index and for the list's first column, since
// cancelling and retrying look records up by the column's text.
CString RowKey(const UploadStatus& status)
{
    CString key;
    key.Format(u"%d", status.pictureId);
    return key;
}

CString RowKey(const DownloadStatus& status)
{
    return status.webId;
}

const CString& RowName(const UploadStatus& status)
{
    return status.pictureName;
}

const CString& RowName(const DownloadStatus& status)
{
    return status.title;
}

// Compares the key column row by row and gives -1 when the key has no row. Row numbers shift when
// finished rows are deleted, so they are looked up afresh instead of being stored.
int FindRow(const CListCtrl& list, const CString& key)
{
    const int count = list.GetItemCount();
    for (int row = 0; row < count; ++row)
        if (list.GetItemText(row, 0) == key)
            return row;
    return -1;
}

// The first record of the key still under way takes the worker's progress.
template <typename Status>
void ApplyProgress(std::vector<Status>& records, const std::multimap<CString, size_t>& index, const CString& key,
    std::int32_t progress)
{
    // A key can occur more than once when the same picture is queued again. Equal keys keep their
    // insertion order, so with record 0 done and record 3 waiting, the progress goes to record 3.
    // If none is under way the report is dropped, which keeps a cancelled record cancelled.
    const auto [first, last] = index.equal_range(key);
    for (auto entry = first; entry != last; ++entry) {
        Status& record = records[entry->second];
        if (IsUnderWay(record.progress)) {
            record.progress = progress;
            return;
        }
    }
}

// Only the last record is looked at, so earlier failed or cancelled ones do not matter. An empty
// list is not done.
template <typename Status>
bool IsLastRecordDone(const std::vector<Status>& records)
{
    return !records.empty() && records.back().progress == kTransferDone;
}

// Once per finished series: the counts keep arriving after the last row is done (at the series' end, at the
// sign-out), and the chime must not repeat.
template <typename Status>
void ChimeWhenLastRecordFinishes(bool wasDone, const std::vector<Status>& records)
{
    // Needs the state from before the progress was applied: the chime marks the change to done,
    // not the state itself. SND_ASYNC lets the message handler carry on while the sound plays.
    if (!wasDone && IsLastRecordDone(records))
        PlaySound(MAKEINTRESOURCE(kDoneSound), AfxGetResourceHandle(), SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
}

CString ShopPageAddress()
{
    return Utf8ToCString("http://" + g_serviceWebHost + "/shop");
}

CString PointsHelpAddress()
{
    return Utf8ToCString("http://" + g_serviceWebHost + "/help/points");
}

void DrawBitmapAt(CDC& dc, UINT bitmapId, int x, int y)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return;
    const CSize size = bitmap.GetBitmapDimension();
    CDC bitmapDc;
    bitmapDc.CreateCompatibleDC(&dc);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one is put
    // back before the two locals are destroyed.
    CBitmap* old = bitmapDc.SelectObject(&bitmap);
    dc.BitBlt(x, y, size.cx, size.cy, &bitmapDc, 0, 0, SRCCOPY);
    bitmapDc.SelectObject(old);
}

} // namespace

// Both switch buttons share one handler, as the current page alone decides the direction. The
// retry command comes from the row menu, which is tracked with this window as its owner.
BEGIN_MESSAGE_MAP(CTransferDlg, CCaptionDlg)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_TIMER()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_UPLOAD_COUNTS, &CTransferDlg::OnUploadProgress)
ON_MESSAGE(WM_DOWNLOAD_COUNTS, &CTransferDlg::OnDownloadProgress)
ON_MESSAGE(WM_TRANSFER_STOPPED, &CTransferDlg::OnTransferStopped)
ON_BN_CLICKED(kStopUploadId, &CTransferDlg::OnStopUpload)
ON_BN_CLICKED(kStopDownloadId, &CTransferDlg::OnStopDownload)
ON_BN_CLICKED(kToCompactId, &CTransferDlg::OnTogglePage)
ON_BN_CLICKED(kToFullId, &CTransferDlg::OnTogglePage)
ON_BN_CLICKED(kHideId, &CTransferDlg::OnHide)
ON_BN_CLICKED(kBuyTrafficId, &CTransferDlg::OnBuyTraffic)
ON_BN_CLICKED(kEarnPointsId, &CTransferDlg::OnEarnPoints)
ON_NOTIFY(NM_RCLICK, kUploadListId, &CTransferDlg::OnUploadListRightClick)
ON_NOTIFY(NM_RCLICK, kDownloadListId, &CTransferDlg::OnDownloadListRightClick)
ON_NOTIFY(NM_DBLCLK, kUploadListId, &CTransferDlg::OnUploadListDblClick)
ON_NOTIFY(NM_CLICK, kUploadListId, &CTransferDlg::OnUploadListClick)
ON_COMMAND(command_ids::kRetryTransferCommand, &CTransferDlg::OnRetry)
END_MESSAGE_MAP()

CTransferDlg::CTransferDlg() : CCaptionDlg(kTemplateId) {}

BOOL CTransferDlg::Create(CWnd* mainFrame)
{
    // The captioned base makes its windows visible.
    if (!CDialog::Create(kTemplateId, mainFrame))
        return FALSE;
    // Hiding comes after creation because the window is already visible by then. The lists and
    // controls exist from here on, so jobs can be added before the window is first shown.
    ShowWindow(SW_HIDE);
    return TRUE;
}

void CTransferDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, kUploadListId, m_uploadList);
    DDX_Control(dx, kDownloadListId, m_downloadList);
    DDX_Control(dx, kStopUploadId, m_stopUploadButton);
    DDX_Control(dx, kStopDownloadId, m_stopDownloadButton);
    DDX_Control(dx, kBuyTrafficId, m_buyTrafficButton);
    DDX_Control(dx, kEarnPointsId, m_earnPointsButton);
    DDX_Control(dx, kToCompactId, m_toCompactButton);
    DDX_Control(dx, kToFullId, m_toFullButton);
    DDX_Control(dx, kHideId, m_hideButton);
}

BOOL CTransferDlg::OnInitDialog()
{
    // The base has to run first: it attaches the control members through DoDataExchange, and the
    // lists and buttons are used right below.
    CCaptionDlg::OnInitDialog();
    SetCaption(LoadStringResource(kCaptionText));
    // The hide button (1733) takes the caption's close button's place: the window is hidden, never closed.
    GetCloseButton().ShowWindow(SW_HIDE);
    // Taken while the dialog still has its template size. ShowPage goes back to this size when it
    // leaves the strip.
    GetClientRect(&m_initialClient);
    SetUpList(m_uploadList, kUploadNameHeading, kUploadStateHeading);
    SetUpList(m_downloadList, kDownloadNameHeading, kDownloadStateHeading);
    m_darkBrush.CreateSolidBrush(kDarkBrushColour);
    m_backgroundBrush.CreateSolidBrush(kCaptionDlgBackground);
    // Stands in until the first timer tick on the strip formats real figures.
    m_uploadStripText = u"0.0% | 0.0kb/s";
    m_downloadStripText = m_uploadStripText;
    LoadButtons();
    PlaceCaptionButtons(kToCompactId, kToFullId);
    // Starts both directions as idle, the state the count handlers return to when nothing remains.
    ShowControl(kUploadIdleId, true);
    ShowControl(kDownloadIdleId, true);
    ShowControl(kUploadBusyId, false);
    ShowControl(kDownloadBusyId, false);
    if (CWnd* focusHolder = GetDlgItem(kFocusHolderId))
        focusHolder->SetFocus();
    m_toolTip.Create(this);
    m_toolTip.SetMaxTipWidth(kToolTipWidth);
    // The tool covers the whole initial client area and starts with an empty text, which
    // UpdateToolTipText replaces. It stays inactive until the strip is shown.
    m_toolTip.AddTool(this, u"", &m_initialClient, kWindowTool);
    m_toolTip.Activate(FALSE);
    // FALSE tells the dialog manager that the focus was set here; TRUE would move it to the first
    // control in the tab order.
    return FALSE;
}

void CTransferDlg::SetUpList(CColorListCtrl& list, UINT nameHeading, UINT stateHeading)
{
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    CRect area;
    list.GetClientRect(&area);
    // Column 0 has no width: it carries the row's key out of sight. The state column takes what
    // the name leaves, so a client width of 330 gives it 200.
    list.InsertColumn(0, u"", LVCFMT_LEFT, 0);
    list.InsertColumn(1, LoadStringResource(nameHeading), LVCFMT_LEFT, kNameColumnWidth);
    list.InsertColumn(2, LoadStringResource(stateHeading), LVCFMT_LEFT, area.Width() - kNameColumnWidth);
}

void CTransferDlg::LoadButtons()
{
    m_stopUploadButton.LoadStateBitmap(830, 4);
    m_stopDownloadButton.LoadStateBitmap(832, 4);
    m_buyTrafficButton.LoadStateBitmap(754, 3);
    m_earnPointsButton.LoadStateBitmap(755, 3);
    m_toCompactButton.LoadStateBitmap(756, 3);
    m_toFullButton.LoadStateBitmap(757, 3);
    m_hideButton.LoadStateBitmap(673, 3);
    // The stop buttons and the warnings' buttons in their places end where the lists end.
    CRect list;
    m_uploadList.GetWindowRect(&list);
    ScreenToClient(&list);
    for (CHoverButton* button :
        {&m_stopUploadButton, &m_buyTrafficButton, &m_stopDownloadButton, &m_earnPointsButton}) {
        // Moves each button so that its right edge meets the list's: with the list ending at 300,
        // a button 60 wide starts at 240. Its top and size stay. Both lists' buttons follow the
        // upload list's edge.
        CRect place;
        button->GetWindowRect(&place);
        ScreenToClient(&place);
        button->SetWindowPos(
            nullptr, list.right - place.Width(), place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Reads the client area, so it must run after the window has been resized. With a client width of
// 400 and a switch 20 wide, the switch starts at 350 and the hide button directly beside it at
// 370.
void CTransferDlg::PlaceCaptionButtons(int shownSwitchId, int hiddenSwitchId)
{
    CRect client;
    GetClientRect(&client);
    CWnd* shown = GetDlgItem(shownSwitchId);
    CRect switchRect;
    shown->GetWindowRect(&switchRect);
    const int switchLeft = client.right - kSwitchRightMargin - switchRect.Width();
    shown->SetWindowPos(nullptr, switchLeft, client.top + kCaptionButtonTop, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    m_hideButton.SetWindowPos(nullptr, switchLeft + switchRect.Width(), client.top + kCaptionButtonTop, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ShowControl(hiddenSwitchId, false);
}

void CTransferDlg::SetRoundRegion(int width, int height)
{
    CRgn region;
    region.CreateRoundRectRgn(0, 0, width, height + kRegionOverhang, kCornerDiameter, kCornerDiameter);
    SetWindowRgn(region, TRUE);
}

int CTransferDlg::AddUploadItems(const std::vector<UploadJob>& jobs)
{
    for (const UploadJob& job : jobs) {
        UploadStatus status;
        status.pictureId = job.pictureId;
        // Without an open catalog the name stays empty, and a double click on the row then does
        // nothing. The name is the picture's path, which OnUploadListDblClick relies on.
        status.pictureName = g_mainCatalog ? g_mainCatalog->GetPicturePath(job.pictureId) : CString();
        status.job = job;
        m_uploadRows.records.push_back(status);
        // The index holds positions, not pointers, because the vector may move its records as it
        // grows. Positions stay right as long as records are only appended; erasing or reordering
        // them would need a rebuilt index.
        m_uploadRows.index.emplace(RowKey(status), m_uploadRows.records.size() - 1);
    }
    UpdateUploadRows();
    return 0;
}

int CTransferDlg::AddDownloadItems(const std::vector<DownloadJob>& jobs)
{
    for (const DownloadJob& job : jobs) {
        DownloadStatus status;
        status.webId = job.webId;
        // The placeholder goes into the shown title alone; the job kept for a retry still has its
        // own empty title.
        status.title = job.title.IsEmpty() ? LoadStringResource(kUntitled) : job.title;
        status.job = job;
        m_downloadRows.records.push_back(status);
        m_downloadRows.index.emplace(RowKey(status), m_downloadRows.records.size() - 1);
    }
    UpdateDownloadRows();
    return 0;
}

void CTransferDlg::UpdateUploadRows()
{
    UpdateRows(m_uploadList, m_uploadRows, kUploadStates, false);
}

void CTransferDlg::UpdateDownloadRows()
{
    UpdateRows(m_downloadList, m_downloadRows, kDownloadStates, true);
}

// Brings the list in line with the records: done records lose their row, the others get theirs
// added or its state text renewed. Where several records share a key they share one row, and the
// last of them decides whether it exists and what it says.
template <typename Status>
void CTransferDlg::UpdateRows(CColorListCtrl& list, RowSet<Status>& rows, UINT statesText, bool colourFailed)
{
    for (const Status& record : rows.records) {
        const CString key = RowKey(record);
        const int row = FindRow(list, key);
        if (row >= 0) {
            if (record.progress == kTransferDone) {
                list.DeleteItem(row);
                continue;
            }
            list.SetItemText(row, 2, StateText(statesText, record.progress));
            if (colourFailed && record.progress == kTransferFailed) {
                list.SetCellColors(row, 0, kFailedRowText, RGB(255, 255, 255));
                list.SetCellColors(row, 1, kFailedRowText, RGB(255, 255, 255));
            }
        } else if (record.progress != kTransferDone) {
            const int added = list.InsertItem(list.GetItemCount(), key);
            list.SetItemText(added, 1, RowName(record));
            list.SetItemText(added, 2, StateText(statesText, record.progress));
        }
    }
}

LRESULT CTransferDlg::OnUploadProgress(WPARAM total, LPARAM remaining)
{
    // Has to be read before the reports below are applied, otherwise the chime could not tell a
    // fresh finish from an old one.
    const bool lastWasDone = IsLastRecordDone(m_uploadRows.records);
    if (m_panel)
        for (const UploadStatus& status : m_panel->Transfers().TakeUploadStatus())
            ApplyProgress(m_uploadRows.records, m_uploadRows.index, RowKey(status), status.progress);
    const bool busy = !m_uploadRows.records.empty() && IsUnderWay(m_uploadRows.records.back().progress);
    ChimeWhenLastRecordFinishes(lastWasDone, m_uploadRows.records);
    // Holds back painting while rows are added and deleted one by one; the list is invalidated
    // once afterwards.
    m_uploadList.SetRedraw(FALSE);
    UpdateUploadRows();
    m_uploadList.SetRedraw(TRUE);
    m_uploadList.Invalidate();
    m_uploadTotal = static_cast<int>(total);
    m_uploadRemaining = static_cast<int>(remaining);
    SetNumber(kUploadTotalId, m_uploadTotal);
    SetNumber(kUploadRemainingId, m_uploadRemaining);
    // Avoids dividing by zero: with a total of 0 the previous percentage stays. A total of 8 with
    // 2 remaining gives 75.0.
    if (m_uploadTotal != 0)
        m_uploadPercent = (m_uploadTotal - m_uploadRemaining) * 100.0 / m_uploadTotal;
    UpdateToolTipText();
    if (m_uploadRemaining > 0) {
        m_transfersActive = true;
        ShowControl(kUploadIdleId, false);
        ShowControl(kUploadBusyId, true);
        EnableControl(kStopUploadId, true);
    } else {
        // Used-up capacity keeps its warning in place of the activity line.
        if (m_capacityExhausted)
            return 0;
        ShowControl(kUploadBusyId, false);
        ShowControl(kUploadIdleId, true);
        EnableControl(kStopUploadId, false);
    }
    // The last record being under way means that new work was queued, so the capacity warning and
    // its button make room.
    if (busy) {
        ShowControl(kBuyTrafficId, false);
        ShowControl(kCapacityWarningId, false);
    }
    return 0;
}

// Follows the upload handler up to the percentage, then differs in what it calls busy: here a last
// record that is merely not done is enough, so a failed or cancelled one counts as well.
LRESULT CTransferDlg::OnDownloadProgress(WPARAM total, LPARAM remaining)
{
    const bool lastWasDone = IsLastRecordDone(m_downloadRows.records);
    if (m_panel)
        for (const DownloadStatus& status : m_panel->Transfers().TakeDownloadStatus())
            ApplyProgress(m_downloadRows.records, m_downloadRows.index, RowKey(status), status.progress);
    const bool busy = !m_downloadRows.records.empty() && !IsLastRecordDone(m_downloadRows.records);
    ChimeWhenLastRecordFinishes(lastWasDone, m_downloadRows.records);
    m_downloadList.SetRedraw(FALSE);
    UpdateDownloadRows();
    m_downloadList.SetRedraw(TRUE);
    m_downloadList.Invalidate();
    m_downloadTotal = static_cast<int>(total);
    m_downloadRemaining = static_cast<int>(remaining);
    SetNumber(kDownloadTotalId, m_downloadTotal);
    SetNumber(kDownloadRemainingId, m_downloadRemaining);
    if (m_downloadTotal != 0)
        m_downloadPercent = (m_downloadTotal - m_downloadRemaining) * 100.0 / m_downloadTotal;
    UpdateToolTipText();
    // Three outcomes: remaining work with a busy last record shows the activity and withdraws the
    // points warning; nothing remaining shows idle unless that warning stands; otherwise the
    // controls stay as they are.
    if (m_downloadRemaining > 0 && busy) {
        // Downloads alone keep the rates ticking too.
        m_transfersActive = true;
        m_pointsExhausted = false;
        ShowControl(kDownloadIdleId, false);
        ShowControl(kDownloadBusyId, true);
        EnableControl(kStopDownloadId, true);
        // The stop button needs showing as well as enabling, because running out of points hides
        // it to make room for the earn button.
        ShowControl(kStopDownloadId, true);
        ShowControl(kEarnPointsId, false);
        ShowControl(kPointsWarningId, false);
    } else if (m_downloadRemaining == 0 && !m_pointsExhausted) {
        ShowControl(kDownloadBusyId, false);
        ShowControl(kDownloadIdleId, true);
        EnableControl(kStopDownloadId, false);
        if (busy) {
            ShowControl(kEarnPointsId, false);
            ShowControl(kPointsWarningId, false);
        }
    }
    return 0;
}

LRESULT CTransferDlg::OnTransferStopped(WPARAM which, LPARAM reason)
{
    // A which of 1 means downloads; other values are taken as uploads.
    const bool downloads = which == 1;
    // Fails what was waiting or running. Done, failed and cancelled records keep their state, so
    // rows the user stopped still read as cancelled when this message arrives after the stop
    // button's work.
    const auto failUnfinished = [](auto& records) {
        for (auto& record : records)
            if (record.progress != kTransferDone && record.progress != kTransferFailed
                && record.progress != kTransferCancelled)
                record.progress = kTransferFailed;
    };
    if (downloads) {
        failUnfinished(m_downloadRows.records);
        UpdateDownloadRows();
    } else {
        failUnfinished(m_uploadRows.records);
        UpdateUploadRows();
    }
    if (!downloads && reason == kUploadCapacityUsedUp) {
        // The warning and its button take the place of the activity line and the stop button. The
        // flag then stops later count messages from putting the idle line back over them.
        for (const int id : {kStopUploadId, kUploadBusyId, kUploadIdleId})
            ShowControl(id, false);
        ShowControl(kCapacityWarningId, true);
        ShowControl(kBuyTrafficId, true);
        m_capacityExhausted = true;
    } else if (downloads && reason == kDownloadPointsUsedUp) {
        for (const int id : {kStopDownloadId, kDownloadBusyId, kDownloadIdleId})
            ShowControl(id, false);
        ShowControl(kPointsWarningId, true);
        ShowControl(kEarnPointsId, true);
        m_pointsExhausted = true;
    }
    return 0;
}

void CTransferDlg::OnTimer(UINT_PTR id)
{
    if (id != kRateTimer) {
        CCaptionDlg::OnTimer(id);
        return;
    }
    // The timer ends itself when the window is hidden or nothing is active. The active flag is
    // cleared only when both directions have nothing left, so hiding the window in the middle of a
    // transfer does not lose it.
    if (!IsWindowVisible() || !m_transfersActive) {
        KillTimer(kRateTimer);
        if (m_uploadRemaining == 0 && m_downloadRemaining == 0)
            m_transfersActive = false;
        return;
    }
    if (m_panel) {
        m_uploadRate = m_panel->Transfers().GetUploadRate();
        m_downloadRate = m_panel->Transfers().GetDownloadRate();
    }
    // The full page has a label for each rate and needs no repaint of the window. The strip texts
    // are formatted only while the strip is showing.
    if (m_page == kFullPage) {
        CString rate;
        rate.Format(u"%.1f", m_uploadRate);
        SetControlText(kUploadRateId, rate);
        rate.Format(u"%.1f", m_downloadRate);
        SetControlText(kDownloadRateId, rate);
        return;
    }
    const CString format = LoadStringResource(kStripTextFormat);
    m_uploadStripText.Format(format, m_uploadPercent, m_uploadRate);
    m_downloadStripText.Format(format, m_downloadPercent, m_downloadRate);
    // The strip's figures are drawn by OnEraseBkgnd, not by controls, so the window must be erased
    // again for them to change.
    Invalidate();
}

void CTransferDlg::UpdateToolTipText()
{
    CString text;
    text.Format(LoadStringResource(kToolTipFormat), m_uploadTotal, m_uploadRemaining, m_uploadRate, m_downloadTotal,
        m_downloadRemaining, m_downloadRate);
    m_toolTip.UpdateTipText(text, this, kWindowTool);
}

CString CTransferDlg::GetToolTipText() const
{
    // The cast is needed because this method is const while the window passed to the tooltip is
    // not; it merely identifies the tool.
    return m_toolTip.GetText(const_cast<CTransferDlg*>(this), kWindowTool);
}

void CTransferDlg::ShowPage(int page)
{
    CWnd* mainWindow = GetParent();
    CRect mainRect;
    if (mainWindow)
        mainWindow->GetWindowRect(&mainRect);
    if (page == kFullPage) {
        // A left of -1 means the strip has not been placed yet. Otherwise its place is saved
        // before the window is resized, so that the next switch puts it back there.
        if (m_compactRect.left != -1)
            GetWindowRect(&m_compactRect);
        const int width = m_initialClient.Width();
        const int height = m_initialClient.Height();
        // Centres the window on the main one: with the main window starting at 100 and 1000 wide,
        // a window 400 wide starts at 400.
        SetWindowPos(nullptr, mainRect.left + (mainRect.Width() - width) / 2,
            mainRect.top + (mainRect.Height() - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        SetRoundRegion(width, height);
        m_page = kFullPage;
        // Comes after the resize because the buttons are placed from the new client width.
        PlaceCaptionButtons(kToCompactId, kToFullId);
        Invalidate();
        m_toolTip.Activate(FALSE);
        return;
    }
    // Only the left and top of this rectangle place the strip; its size comes from the compact
    // constants. A main window with right edge 1200 and top 50 puts the strip at 455, 155.
    if (m_compactRect.left == -1)
        m_compactRect
            = CRect(mainRect.right - kStripFromRight, mainRect.top + kStripFromTop, mainRect.right, mainRect.bottom);
    if (CWnd* focusHolder = GetDlgItem(kFocusHolderId))
        focusHolder->SetFocus();
    SetWindowPos(
        nullptr, m_compactRect.left, m_compactRect.top, kCompactWidth, kCompactHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SetRoundRegion(kCompactWidth, kCompactHeight);
    m_page = kCompactPage;
    PlaceCaptionButtons(kToFullId, kToCompactId);
    Invalidate();
    // The text is refreshed before the tip is activated, so its first appearance has current
    // figures.
    UpdateToolTipText();
    m_toolTip.Activate(TRUE);
}

void CTransferDlg::OnTogglePage()
{
    ShowPage(m_page == kFullPage ? kCompactPage : kFullPage);
}

void CTransferDlg::OnHide()
{
    // The window and its records live on while hidden, so count messages keep updating the rows.
    ShowWindow(SW_HIDE);
}

void CTransferDlg::OnCaptionClose()
{
    ShowWindow(SW_HIDE);
}

void CTransferDlg::OnBuyTraffic()
{
    OpenWithDesktop(ShopPageAddress());
}

void CTransferDlg::OnEarnPoints()
{
    OpenWithDesktop(PointsHelpAddress());
}

void CTransferDlg::OnStopUpload()
{
    // The controls change at once, without waiting for a message from the workers. Afterwards just
    // the waiting rows are cancelled; a transfer already running keeps its state until its own
    // report arrives.
    ShowControl(kUploadBusyId, false);
    ShowControl(kUploadIdleId, true);
    EnableControl(kStopUploadId, false);
    if (m_panel)
        m_panel->StopUploads();
    CancelWaitingRows(m_uploadList, m_uploadRows, kUploadStates);
}

void CTransferDlg::OnStopDownload()
{
    ShowControl(kDownloadBusyId, false);
    ShowControl(kDownloadIdleId, true);
    EnableControl(kStopDownloadId, false);
    if (m_panel)
        m_panel->StopDownloads();
    CancelWaitingRows(m_downloadList, m_downloadRows, kDownloadStates);
}

template <typename Status>
void CTransferDlg::CancelWaitingRows(CColorListCtrl& list, RowSet<Status>& rows, UINT statesText)
{
    // Rows are picked by their shown text, so this must be cut from the same states string that
    // filled the list.
    const CString waiting = StateText(statesText, kTransferWaiting);
    for (int row = 0; row < list.GetItemCount(); ++row) {
        if (list.GetItemText(row, 2) != waiting)
            continue;
        // Several records can stand behind one row. All those still waiting are cancelled, while
        // done or failed ones with the same key stay as they are.
        const auto [first, last] = rows.index.equal_range(list.GetItemText(row, 0));
        for (auto entry = first; entry != last; ++entry)
            if (rows.records[entry->second].progress == kTransferWaiting)
                rows.records[entry->second].progress = kTransferCancelled;
        list.SetItemText(row, 2, StateText(statesText, kTransferCancelled));
    }
}

void CTransferDlg::OnUploadListRightClick(NMHDR* header, LRESULT* result)
{
    OnListRightClick(header, kUploadMenuList);
    *result = 0;
}

void CTransferDlg::OnDownloadListRightClick(NMHDR* header, LRESULT* result)
{
    OnListRightClick(header, kDownloadMenuList);
    *result = 0;
}

void CTransferDlg::OnListRightClick(NMHDR* header, int whichList)
{
    // Set before the menu opens, because OnRetry receives a bare command and learns from this
    // which list it is for.
    m_lastMenuList = whichList;
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
    const bool uploads = whichList == kUploadMenuList;
    CColorListCtrl& list = uploads ? m_uploadList : m_downloadList;
    const UINT statesText = uploads ? kUploadStates : kDownloadStates;
    CMenu menu;
    if (!menu.LoadMenu(kRowMenu))
        return;
    CMenu* popup = menu.GetSubMenu(kRowMenuPopup);
    if (!popup)
        return;
    // A click below the last row has item -1 and leaves the state empty, which matches neither
    // text, so retry is greyed.
    const CString state = activate->iItem >= 0 ? list.GetItemText(activate->iItem, 2) : CString();
    if (state != StateText(statesText, kTransferFailed) && state != StateText(statesText, kTransferCancelled))
        popup->EnableMenuItem(command_ids::kRetryTransferCommand, MF_BYCOMMAND | MF_GRAYED);
    CPoint cursor;
    GetCursorPos(&cursor);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

// Puts the records back to waiting, refreshes the rows and then queues the jobs again. No new
// records are added here, so a retried row keeps its place in the list.
void CTransferDlg::OnRetry()
{
    if (m_lastMenuList == kUploadMenuList) {
        std::vector<UploadJob> jobs = RetrySelectedRows(m_uploadList, m_uploadRows);
        m_uploadList.SetRedraw(FALSE);
        UpdateUploadRows();
        m_uploadList.SetRedraw(TRUE);
        // Quiet: the rows are there already, and the options were chosen when they were first queued.
        if (m_panel && !jobs.empty())
            m_panel->QueueUploads(std::move(jobs), true);
    } else if (m_lastMenuList == kDownloadMenuList) {
        std::vector<DownloadJob> jobs = RetrySelectedRows(m_downloadList, m_downloadRows);
        m_downloadList.SetRedraw(FALSE);
        UpdateDownloadRows();
        m_downloadList.SetRedraw(TRUE);
        if (m_panel && !jobs.empty())
            m_panel->QueueDownloads(std::move(jobs), true);
    }
}

template <typename Status>
auto CTransferDlg::RetrySelectedRows(CColorListCtrl& list, RowSet<Status>& rows) -> std::vector<decltype(Status::job)>
{
    std::vector<decltype(Status::job)> jobs;
    // Takes the whole selection, not just the row that was clicked. Rows that are neither failed
    // nor cancelled yield no job, so a mixed selection is harmless.
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
        const auto [first, last] = rows.index.equal_range(list.GetItemText(row, 0));
        for (auto entry = first; entry != last; ++entry) {
            Status& record = rows.records[entry->second];
            if (record.progress == kTransferFailed || record.progress == kTransferCancelled) {
                record.progress = kTransferWaiting;
                jobs.push_back(record.job);
                // One job for each row: if a key has two failed records, the first goes back to
                // waiting and the second keeps its state.
                break;
            }
        }
    }
    return jobs;
}

void CTransferDlg::OnUploadListDblClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    const int row = m_uploadList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    // The name column holds the full path for uploads, so it serves as the file to look for; what
    // opens is the folder containing it.
    const CString path = m_uploadList.GetItemText(row, 1);
    // A row whose file has gone shows nothing.
    if (!path.IsEmpty() && PathExists(path))
        OpenWithDesktop(PathFolder(path));
}

void CTransferDlg::OnUploadListClick(NMHDR*, LRESULT* result)
{
    *result = 0;
}

void CTransferDlg::OnNcLButtonDblClk(UINT hitTest, CPoint point)
{
    CRect window;
    GetWindowRect(&window);
    // Non-client messages carry screen coordinates, hence the comparison with the window's top.
    // With the top at 100, a double click at 125 switches and one at 126 goes to the base. The
    // strip switches wherever it is hit.
    if (m_page == kCompactPage || point.y < window.top + kToggleBandHeight) {
        OnTogglePage();
        return;
    }
    CCaptionDlg::OnNcLButtonDblClk(hitTest, point);
}

void CTransferDlg::OnLButtonUp(UINT flags, CPoint point)
{
    // The strip remembers where the user left it.
    if (m_page == kCompactPage && m_compactRect.left != -1)
        GetWindowRect(&m_compactRect);
    CCaptionDlg::OnLButtonUp(flags, point);
}

BOOL CTransferDlg::OnEraseBkgnd(CDC* dc)
{
    // The strip is painted completely here, without the base. TRUE reports the background as
    // erased in both cases, so Windows does not fill it again.
    if (m_page == kCompactPage) {
        PaintCompactStrip(*dc);
        return TRUE;
    }
    CCaptionDlg::OnEraseBkgnd(dc);
    PaintPaneFrames(*dc);
    return TRUE;
}

void CTransferDlg::PaintCompactStrip(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    PaintCaptionStrip(dc, client.Width(), kCaptionedDialogStrip, CString());
    CFont font;
    font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"宋体");
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    DrawBitmapAt(dc, kStripUploadMark, 2, 1);
    dc.SetTextColor(kStripUploadColour);
    dc.TextOut(27, 7, m_uploadStripText);
    DrawBitmapAt(dc, kStripDownloadMark, 135, 1);
    dc.SetTextColor(kStripDownloadColour);
    dc.TextOut(160, 7, m_downloadStripText);
    // The font is a local object, so it must leave the device context before it is destroyed.
    dc.SelectObject(oldFont);
}

void CTransferDlg::PaintPaneFrames(CDC& dc)
{
    // A frame around each direction's pane: from its title down to its counts.
    CPen pen(PS_SOLID, 1, kPaneFrameColour);
    CPen* oldPen = dc.SelectObject(&pen);
    // The null brush makes Rectangle draw the outline alone; a filled one would cover the
    // background the base has just painted.
    CBrush* oldBrush = static_cast<CBrush*>(dc.SelectStockObject(NULL_BRUSH));
    for (const auto& [titleId, countsId] : {std::pair{1709, kUploadTotalId}, std::pair{1711, kDownloadTotalId}}) {
        CRect title;
        CRect counts;
        GetDlgItem(titleId)->GetWindowRect(&title);
        GetDlgItem(countsId)->GetWindowRect(&counts);
        ScreenToClient(&title);
        ScreenToClient(&counts);
        CRect list;
        // Both frames take their left and right edges from the upload list, which keeps the two
        // panes equally wide. Only top and bottom differ.
        m_uploadList.GetWindowRect(&list);
        ScreenToClient(&list);
        dc.Rectangle(list.left - 4, title.top - 6, list.right + 4, counts.bottom + 5);
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

HBRUSH CTransferDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    // The base runs first and its brush is returned for controls not listed below, so those keep
    // the captioned dialog's look. A null window gives id 0 and also ends there.
    const HBRUSH brush = CCaptionDlg::OnCtlColor(dc, window, ctlColor);
    COLORREF colour = 0;
    switch (window ? window->GetDlgCtrlID() : 0) {
    case 1700:
    case 1701:
    case 1702:
    case 1704:
    case 1709:
    case 1618:
    case 1620:
    case 1707:
    case 1708:
    case 1711:
        colour = kLabelGrey;
        break;
    case kCapacityWarningId:
    case kPointsWarningId:
        colour = kWarningRed;
        break;
    case kUploadTotalId:
    case kUploadRemainingId:
    case kDownloadTotalId:
    case kDownloadRemainingId:
    case kUploadRateId:
    case kDownloadRateId:
        colour = kNumberBlack;
        break;
    case kUploadBusyId:
    case kDownloadBusyId:
        colour = kBusyGreen;
        break;
    case kUploadIdleId:
    case kDownloadIdleId:
        colour = kIdleGrey;
        break;
    default:
        return brush;
    }
    dc->SetTextColor(colour);
    // Without this the text would be drawn on a box in the context's own background colour.
    dc->SetBkMode(TRANSPARENT);
    // Windows uses the returned brush after this method ends, so it has to be a member, created
    // once in OnInitDialog.
    return m_backgroundBrush;
}

BOOL CTransferDlg::PreTranslateMessage(MSG* msg)
{
    // The tooltip learns of mouse movement only through the messages relayed here. The check
    // covers messages that arrive before OnInitDialog has created it.
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(msg);
    return CCaptionDlg::PreTranslateMessage(msg);
}

// An id without a control is quietly ignored, here and in the helpers below.
void CTransferDlg::ShowControl(int id, bool show)
{
    if (CWnd* control = GetDlgItem(id))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CTransferDlg::EnableControl(int id, bool enable)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable ? TRUE : FALSE);
}

void CTransferDlg::SetNumber(int id, int value)
{
    CString text;
    text.Format(u"%d", value);
    SetControlText(id, text);
}

void CTransferDlg::SetControlText(int id, const CString& text)
{
    if (CWnd* control = GetDlgItem(id))
        control->SetWindowText(text);
}
