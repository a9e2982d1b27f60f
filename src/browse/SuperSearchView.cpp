/*
 * Runs the picture search form: it gathers the criteria from the boxes, turns them into one
 * SearchRequest and hands that to the shared search worker. Enter, the start button and a combo
 * box's own Enter message all end in OnSearch, which does nothing while the start button is
 * disabled. The enabled states of the start and stop buttons are the form's record of whether a
 * search is running. The tick boxes enable their fields and set the flags that OnSearch copies
 * into the request, while the flags for name, keyword and type are worked out from the texts at
 * each search. The enclosing pane, where there is one, is told to clear old results, change its
 * layout, reset the form or close.
 */
#include "SuperSearchView.h"

#include "CatalogPaths.h"
#include "CatalogWindows.h"
#include "FileSystem.h"
#include "FolderChoiceDlg.h"
#include "ProgramCommandIds.h"
#include "SearchPane.h"
#include "SearchRun.h"
#include "SearchWorker.h"
#include "StringTable.h"
#include "Unicode.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

// The control numbers must agree with the dialog template, because both DDX_Control and the
// message map find the controls by them.
constexpr int kBusyAnimationId = 1722;
constexpr int kNameBoxId = 1682;
constexpr int kKeywordLabelId = 1757;
constexpr int kKeywordBoxId = 1639;
constexpr int kLocationBoxId = 1616;
constexpr int kBrowseButtonId = 1554;
constexpr int kStartButtonId = 1544;
constexpr int kStopButtonId = 1543;
constexpr int kMoreOptionsButtonId = 1630;
constexpr int kTypeBoxId = 1705;
constexpr int kSizeCheckId = 1249;
constexpr int kWidthEditId = 1317;
constexpr int kHeightEditId = 1594;
constexpr int kPersonCheckId = 1551;
constexpr int kPersonBoxId = 1622;
constexpr int kDateCheckId = 1550;
constexpr int kFirstDateId = 1598;
constexpr int kLastDateId = 1576;
// The further options' labels.
constexpr int kTypeLabelId = 1633;
constexpr int kWidthLabelId = 1311;
constexpr int kHeightLabelId = 1312;
constexpr int kFromLabelId = 1609;
constexpr int kToLabelId = 1612;

constexpr UINT kBusyAnimation = 780;
constexpr UINT kMoreOptionsBitmap = 787;
constexpr UINT kFewerOptionsBitmap = 785;
constexpr UINT kStartBitmap = 778;
constexpr UINT kStopBitmap = 779;
constexpr UINT kBrowseBitmap = 611;
constexpr UINT kMoreOptionsText = 42341;
constexpr UINT kKeywordLabelText = 61232;
constexpr UINT kPersonTipText = 61233;
constexpr UINT kKeywordTipText = 61242;
constexpr int kTipWidth = 400;
constexpr int kEdgeMargin = 8;
constexpr int kBrowseGap = 4;
// The form's histories keep the newest texts first.
constexpr int kHistoryLength = 10;
// The count above which PutFolderInLocationBox drops an entry before it adds one: nine entries
// grow to ten, and ten stay ten.
constexpr int kLocationEntries = 9;
constexpr COLORREF kFormBack = RGB(255, 255, 255);

// ShowMoreOptions shows and hides these together. The labels belong here too, or they would stay
// visible beside hidden boxes.
constexpr int kFurtherOptionIds[]
    = {kTypeBoxId, kSizeCheckId, kWidthEditId, kHeightEditId, kPersonCheckId, kPersonBoxId, kDateCheckId, kFirstDateId,
        kLastDateId, kTypeLabelId, kWidthLabelId, kHeightLabelId, kFromLabelId, kToLabelId};

// Cuts off spaces only, at both ends, so a box that holds nothing but spaces counts as empty in
// OnSearch.
CString TrimmedText(const CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    text.Trim(u' ');
    return text;
}

// A box's text as a number; one that does not begin with digits reads 0.
int NumberIn(const CWnd& edit)
{
    CString text;
    edit.GetWindowText(text);
    // Reading stops at the first character that is not part of the number: "800px" gives 800,
    // "abc" gives 0.
    return static_cast<int>(std::strtol(WideToUtf8(text).c_str(), nullptr, 10));
}

// The parts are padded with zeros to a fixed width, so 5 March 2024 becomes "2024-03-05" and
// comparing two such texts also compares their dates.
CString DateText(const CDateTimeCtrl& picker)
{
    CTime date;
    picker.GetTime(date);
    CString text;
    text.Format(u"%04d-%02d-%02d", date.GetYear(), date.GetMonth(), date.GetDay());
    return text;
}

// Newest first, at most ten, a text already listed (in any case) not listed twice; the box keeps what is typed.
void RememberInHistory(CComboBox& box, const CString& text)
{
    // A text that is already listed keeps its place and is not moved to the front.
    if (text.IsEmpty() || box.FindStringExact(-1, text) != CB_ERR)
        return;
    if (box.GetCount() >= kHistoryLength)
        box.DeleteString(box.GetCount() - 1);
    box.InsertString(0, text);
}

} // namespace

// Selects the folder's entry, adding it at the top when it is not listed. The comparison is exact,
// letter case and trailing separator included, so callers must pass folders in one uniform form.
void PutFolderInLocationBox(CComboBox& box, const CString& folder)
{
    int index = CB_ERR;
    for (int i = 0; i < box.GetCount() && index == CB_ERR; ++i) {
        CString entry;
        box.GetLBText(i, entry);
        if (entry == folder)
            index = i;
    }
    if (index == CB_ERR) {
        // The last entry is never the one dropped. With ten entries, index 8 goes and index 9
        // stays, then the new folder comes in at index 0.
        if (box.GetCount() > kLocationEntries)
            box.DeleteString(box.GetCount() - 2);
        index = box.InsertString(0, folder);
    }
    box.SetCurSel(index);
}

BEGIN_MESSAGE_MAP(CSuperSearchView, CDialog)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_COMBO_ENTER, &CSuperSearchView::OnComboEnter)
ON_BN_CLICKED(kStartButtonId, &CSuperSearchView::OnSearch)
ON_BN_CLICKED(kStopButtonId, &CSuperSearchView::OnStopSearch)
ON_BN_CLICKED(kMoreOptionsButtonId, &CSuperSearchView::OnMoreOptions)
ON_BN_CLICKED(kSizeCheckId, &CSuperSearchView::OnSizeCheck)
ON_BN_CLICKED(kPersonCheckId, &CSuperSearchView::OnPersonCheck)
ON_BN_CLICKED(kDateCheckId, &CSuperSearchView::OnDateCheck)
ON_BN_CLICKED(kBrowseButtonId, &CSuperSearchView::OnBrowse)
ON_CONTROL(CBN_EDITUPDATE, kNameBoxId, &CSuperSearchView::OnNameEditUpdate)
ON_CONTROL(CBN_EDITUPDATE, kKeywordBoxId, &CSuperSearchView::OnKeywordEditUpdate)
ON_CONTROL(CBN_EDITUPDATE, kPersonBoxId, &CSuperSearchView::OnPersonEditUpdate)
END_MESSAGE_MAP()

void CSuperSearchView::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kBusyAnimationId, m_busyAnimation);
    DDX_Control(dx, kNameBoxId, m_nameBox);
    DDX_Control(dx, kKeywordLabelId, m_keywordLabel);
    DDX_Control(dx, kKeywordBoxId, m_keywordBox);
    DDX_Control(dx, kLocationBoxId, m_locationBox);
    DDX_Control(dx, kBrowseButtonId, m_browseButton);
    DDX_Control(dx, kStartButtonId, m_startButton);
    DDX_Control(dx, kStopButtonId, m_stopButton);
    DDX_Control(dx, kMoreOptionsButtonId, m_moreOptionsButton);
    DDX_Control(dx, kTypeBoxId, m_typeBox);
    DDX_Control(dx, kSizeCheckId, m_sizeCheck);
    DDX_Control(dx, kWidthEditId, m_widthEdit);
    DDX_Control(dx, kHeightEditId, m_heightEdit);
    DDX_Control(dx, kPersonCheckId, m_personCheck);
    DDX_Control(dx, kPersonBoxId, m_personBox);
    DDX_Control(dx, kDateCheckId, m_dateCheck);
    DDX_Control(dx, kFirstDateId, m_firstDate);
    // Keep this one last: OnSize takes a window handle in m_lastDate as the sign that all the
    // controls above are attached.
    DDX_Control(dx, kLastDateId, m_lastDate);
}

BOOL CSuperSearchView::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_whiteBrush.CreateSolidBrush(kFormBack);
    m_busyAnimation.LoadGif(kBusyAnimation);
    m_browseButton.LoadStateBitmap(kBrowseBitmap, 3);
    m_startButton.LoadStateBitmap(kStartBitmap, 4);
    m_stopButton.LoadStateBitmap(kStopBitmap, 4);
    m_moreOptionsButton.SetWindowText(LoadStringResource(kMoreOptionsText));
    m_keywordLabel.SetBkColor(kFormBack);
    m_keywordLabel.SetText(LoadStringResource(kKeywordLabelText), TRUE);
    m_keywordLabel.SetToolTipText(LoadStringResource(kKeywordTipText), TRUE);
    m_personTip.SetText(LoadStringResource(kPersonTipText), TRUE);
    // Setting a maximum width also makes the tip wrap; without it a long text would run on in a
    // single line.
    m_personTip.Control().SetMaxTipWidth(kTipWidth);
    ShowNewFormState();
    // FALSE keeps the focus that ShowNewFormState gave to the name box; TRUE would let the dialog
    // move it to the first control in tab order.
    return FALSE;
}

// Shared by OnInitDialog and ResetForm. It sets only the controls; the search flags are cleared by
// ResetForm, because setting a tick by program sends no click and so does not run the check
// handlers.
void CSuperSearchView::ShowNewFormState()
{
    m_typeBox.SetWindowText(LoadStringResource(kAllTypesText));
    m_widthEdit.SetWindowText(u"0");
    m_heightEdit.SetWindowText(u"0");
    for (CWnd* control : std::initializer_list<CWnd*>{
             &m_widthEdit, &m_heightEdit, &m_personBox, &m_firstDate, &m_lastDate, &m_stopButton})
        control->EnableWindow(FALSE);
    ShowMoreOptions(FALSE);
    for (CButton* check : {&m_sizeCheck, &m_personCheck, &m_dateCheck})
        check->SetCheck(BST_UNCHECKED);
    m_nameBox.SetFocus();
}

void CSuperSearchView::ResetForm()
{
    m_useType = m_useSize = m_usePerson = m_useDate = m_useName = m_useKeyword = FALSE;
    m_nameBox.SetWindowText(u"");
    ShowNewFormState();
}

// Relies on OnSearch enabling the stop button and on OnStopSearch and ShowNewFormState disabling
// it. Any other use of that button's enabled state would change what Escape does.
BOOL CSuperSearchView::IsSearching() const
{
    return m_stopButton.IsWindowEnabled();
}

BOOL CSuperSearchView::PreTranslateMessage(MSG* msg)
{
    m_personTip.Relay(msg);
    // Enter is taken here before the focused control sees it, so it starts a search even when the
    // focus is on another button such as the browse button.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        OnSearch();
        return TRUE;
    }
    // Escape works in two steps: during a search it resets the form, and only when no search is
    // running does it close the pane.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && m_pane) {
        if (IsSearching())
            m_pane->ResetSearchForm();
        else
            m_pane->Close();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CSuperSearchView::OnComboEnter(WPARAM, LPARAM)
{
    OnSearch();
    return 0;
}

void CSuperSearchView::OnSearch()
{
    // The keyboard can call this during a search, when the button itself cannot be clicked; the
    // disabled button then blocks a second start.
    if (!m_startButton.IsWindowEnabled())
        return;
    const CString name = TrimmedText(m_nameBox);
    CString location;
    m_locationBox.GetWindowText(location);
    const CString type = TrimmedText(m_typeBox);
    const CString keyword = TrimmedText(m_keywordBox);
    const CString person = TrimmedText(m_personBox);
    const CString allTypes = LoadStringResource(kAllTypesText);
    m_useName = !name.IsEmpty();
    m_useKeyword = !keyword.IsEmpty();
    m_useType = type != allTypes;

    if (m_pane)
        m_pane->ClearResultFolders();
    m_busyAnimation.Play();
    m_startButton.EnableWindow(FALSE);
    m_stopButton.EnableWindow(TRUE);

    SearchRequest request;
    request.nameFilter = m_useName ? 1 : 0;
    // The type is always tested: "所有类型" accepts exactly the picture extensions.
    request.typeFilter = 1;
    // Ticks decide whether a criterion counts, but the values go along regardless: with the size
    // box unticked and 800 as width, the request holds minWidth 800 and sizeFilter 0.
    request.sizeFilter = m_useSize ? 1 : 0;
    request.personsFilter = m_usePerson ? 1 : 0;
    request.wordsFilter = m_useKeyword ? 1 : 0;
    request.dateFilter = m_useDate ? 1 : 0;
    // The all-drives text may stand anywhere in the location box, so other text around it does not
    // narrow the search to a folder.
    request.allFolders = location.Find(LoadStringResource(kAllDrivesText)) >= 0 ? 1 : 0;
    request.fileNamePattern = name;
    request.folderText = location;
    request.pictureTypeText = type.IsEmpty() ? allTypes : type;
    request.minWidth = NumberIn(m_widthEdit);
    request.minHeight = NumberIn(m_heightEdit);
    request.personNames = person;
    request.words = keyword;
    request.firstDate = DateText(m_firstDate);
    request.lastDate = DateText(m_lastDate);

    if (m_pane)
        m_pane->m_resultsPending = -1;
    // A search still ending after a stop is superseded before the grid is emptied, so that none of its results
    // can slip into the new search's grid; the worker's start below supersedes nothing more.
    BeginNewSearch();
    if (CWnd* mainWindow = m_pane ? m_pane->GetParent() : nullptr) {
        // SendMessage returns only after the main window has handled the message, so both steps
        // are finished before the worker starts below.
        mainWindow->SendMessage(WM_CATALOG_PICTURES_CHANGED, 0, 0);
        mainWindow->SendMessage(WM_COMMAND, command_ids::kShowThumbnailsCommand, 0);
    }

    // A keyword alone, over all drives and with all types, takes the keyword search. Ticking the
    // date box, typing a name or choosing one folder is enough to turn it into a criteria search.
    const bool keywordOnly = m_useKeyword && !m_useName && !m_useSize && !m_usePerson && !m_useDate && !m_useType
        && request.allFolders == 1;
    g_pictureSearchWorker.SetRequest(
        keyword, request, keywordOnly ? CPictureSearchWorker::kKeywordSearch : CPictureSearchWorker::kCriteriaSearch);
    g_pictureSearchWorker.Start();

    RememberInHistory(m_nameBox, name);
    RememberInHistory(m_personBox, person);
    RememberInHistory(m_keywordBox, keyword);
}

// The start button is enabled again at once, though the worker may still be ending; OnSearch copes
// with that through BeginNewSearch.
void CSuperSearchView::OnStopSearch()
{
    CPictureSearchWorker::Stop();
    m_busyAnimation.Stop();
    m_startButton.EnableWindow(TRUE);
    m_stopButton.EnableWindow(FALSE);
}

void CSuperSearchView::OnMoreOptions()
{
    ShowMoreOptions(!m_moreOptions);
    // Comes after ShowMoreOptions, which has already flipped m_moreOptions, so the pane lays
    // itself out for the new state.
    if (m_pane)
        m_pane->LayoutControls(m_moreOptions);
}

void CSuperSearchView::ShowMoreOptions(BOOL show)
{
    m_moreOptions = show;
    m_moreOptionsButton.LoadStateBitmap(show ? kFewerOptionsBitmap : kMoreOptionsBitmap, 3);
    m_moreOptionsButton.Invalidate();
    for (const int id : kFurtherOptionIds) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

// The flag follows the tick and also drives the two edits, so they can be typed in exactly while
// the size criterion counts.
void CSuperSearchView::OnSizeCheck()
{
    m_useSize = m_sizeCheck.GetCheck() == BST_CHECKED;
    m_widthEdit.EnableWindow(m_useSize);
    m_heightEdit.EnableWindow(m_useSize);
    if (m_useSize)
        m_widthEdit.SetFocus();
}

void CSuperSearchView::OnPersonCheck()
{
    m_usePerson = m_personCheck.GetCheck() == BST_CHECKED;
    m_personBox.EnableWindow(m_usePerson);
    if (m_usePerson)
        m_personBox.SetFocus();
}

void CSuperSearchView::OnDateCheck()
{
    m_useDate = m_dateCheck.GetCheck() == BST_CHECKED;
    m_firstDate.EnableWindow(m_useDate);
    m_lastDate.EnableWindow(m_useDate);
}

void CSuperSearchView::OnBrowse()
{
    char16_t chosen[MAX_PATH] = {};
    // Cancelling leaves both the remembered folder and the location box as they were.
    if (!BrowseForFolder(GetSafeHwnd(), m_searchPath, chosen, MAX_PATH))
        return;
    CString folder(chosen);
    if (folder.IsEmpty())
        return;
    // The separator is added before the lookup, so that choosing the same folder again finds its
    // entry instead of listing it twice.
    folder = PathWithTrailingSeparator(folder);
    m_searchPath = folder;
    PutFolderInLocationBox(m_locationBox, folder);
}

void CSuperSearchView::OnNameEditUpdate()
{
    m_nameBox.CompleteFromList();
}

void CSuperSearchView::OnKeywordEditUpdate()
{
    m_keywordBox.CompleteFromList();
}

void CSuperSearchView::OnPersonEditUpdate()
{
    m_personBox.CompleteFromList();
}

// Fills the whole client area and returns TRUE, so that Windows does not erase it again with the
// dialog's own background.
BOOL CSuperSearchView::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kFormBack);
    return TRUE;
}

void CSuperSearchView::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // A size message can arrive before the controls are attached, when there is nothing to move
    // yet.
    if (m_lastDate.GetSafeHwnd())
        StretchToRightEdge(cx);
}

// Keeps the left edges and moves the right ones. For a form 300 wide the boxes end at 292; a
// browse button 24 wide then starts at 268 and the location box ends at 264.
void CSuperSearchView::StretchToRightEdge(int formWidth)
{
    const auto placeOf = [this](const CWnd& control) {
        CRect place;
        control.GetWindowRect(&place);
        ScreenToClient(&place);
        return place;
    };
    for (CWnd* control : std::initializer_list<CWnd*>{&m_nameBox, &m_keywordBox, &m_typeBox, &m_widthEdit,
             &m_heightEdit, &m_personBox, &m_firstDate, &m_lastDate}) {
        CRect place = placeOf(*control);
        // In a form narrower than the box's left edge the width becomes zero instead of negative.
        place.right = std::max(place.left, formWidth - kEdgeMargin);
        control->MoveWindow(&place);
    }
    CRect browse = placeOf(m_browseButton);
    browse.MoveToXY(formWidth - kEdgeMargin - browse.Width(), browse.top);
    m_browseButton.MoveWindow(&browse);
    // The location box is placed after the browse button, because its right edge is measured from
    // the button's new left edge.
    CRect location = placeOf(m_locationBox);
    location.right = std::max(location.left, browse.left - kBrowseGap);
    m_locationBox.MoveWindow(&location);
    Invalidate();
}

HBRUSH CSuperSearchView::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    const HBRUSH brush = CDialog::OnCtlColor(dc, window, ctlColor);
    // Windows sends this code for labels and also for disabled edits, so the width and height
    // boxes get the white background while their tick is off.
    if (ctlColor != CTLCOLOR_STATIC)
        return brush;
    dc->SetBkMode(TRANSPARENT);
    // The brush is a member because Windows goes on using it after this returns; one local to the
    // function would already be destroyed.
    return m_whiteBrush;
}
