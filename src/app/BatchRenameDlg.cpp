/*
 * Previews and plans new names for the selected pictures from a pattern, a start value and a case
 * mode. The preview list holds the working state: column 0 has the current names, column 1 the new
 * ones, and OnStartRename reads the new names back from column 1 instead of working them out
 * again. Edits of the pattern or start value rebuild column 1 in UpdatePreview, while a case
 * change rewrites it in place. Nothing is renamed on disk here: a plan that passes the check is
 * left in m_entries and the dialog ends with IDOK.
 */
#include "BatchRenameDlg.h"

#include "BrowseState.h"
#include "CatalogLookups.h"
#include "FileSystem.h"
#include "MessageDlg.h"
#include "ProgramFolder.h"
#include "ShellExecute.h"
#include "StringTable.h"
#include "ThumbnailCell.h"
#include "WinApp.h"

namespace {

constexpr UINT kBatchRenameTemplate = 35;
constexpr int kBatchRenameTemplateBoxId = 1600;
constexpr int kBatchRenameStartEditId = 1396;
constexpr int kBatchRenameDigitCounterId = 1580;
constexpr int kBatchRenameLetterCounterId = 1250;
constexpr int kBatchRenameCaseListId = 1577;
constexpr int kBatchRenamePreviewListId = 1638;
constexpr int kBatchRenameStartButtonId = 1583;
constexpr int kBatchRenameCancelButtonId = 1581;
constexpr int kBatchRenameHelpButtonId = 1582;
constexpr UINT kBatchRenameHelpStrip = 36;
constexpr UINT kBatchRenameStartStrip = 37;
constexpr UINT kBatchRenameCancelStrip = 589;
constexpr int kBatchRenameStripFrames = 3;
constexpr UINT kBatchRenameCaptionText = 41423;
constexpr UINT kBatchRenameStartTip = 41424;
constexpr UINT kBatchRenameCancelTip = 41294;
constexpr UINT kBatchRenameHelpTip = 122;
constexpr UINT kBatchRenameSamePathText = 41437;
constexpr UINT kBatchRenameNameExistsText = 61229;
constexpr UINT kBatchRenameInvalidNameText = 30150;
constexpr UINT kBatchRenameOkBox = 0;
constexpr char16_t kBatchRenameHelpFile[] = u"help.chm";
constexpr char16_t kBatchRenameCurrentNameHeading[] = u"当前名称";
constexpr char16_t kBatchRenameNewNameHeading[] = u"新建名称";
// The case list's entries, in the order of the case modes.
constexpr const char16_t* kBatchRenameCaseModeTexts[] = {u"不改变", u"改变文件名称为小写", u"改变扩展名为小写",
    u"改变文件名称和扩展名为小写", u"改变文件名称为大写", u"改变扩展名为大写", u"改变文件名称和扩展名为大写"};
// The preview's columns share the list's width less room for its scroll bar.
constexpr int kBatchRenameColumnsMargin = 20;
// The help button's distance from the client's right and bottom edges, and the gap between the buttons.
constexpr int kBatchRenameHelpRightInset = 76;
constexpr int kBatchRenameButtonsBottomInset = 19;
constexpr int kBatchRenameButtonGap = 30;

// Puts the offending path on a line above the reason, except for SamePath, whose text stands
// alone. An invalid name and one that is too long share the same text.
CString TextOfRenameProblem(const BatchRenameCheck& check)
{
    switch (check.problem) {
    case BatchRenameProblem::SamePath:
        return LoadStringResource(kBatchRenameSamePathText);
    case BatchRenameProblem::InvalidName:
    case BatchRenameProblem::TooLong:
        return check.path + u"\n" + LoadStringResource(kBatchRenameInvalidNameText);
    case BatchRenameProblem::ExistsOnDisk:
        return check.path + u"\n" + LoadStringResource(kBatchRenameNameExistsText);
    case BatchRenameProblem::None:
        break;
    }
    return {};
}

} // namespace

BEGIN_MESSAGE_MAP(CBatchRenameDlg, CCaptionDlg)
ON_BN_CLICKED(kBatchRenameDigitCounterId, &CBatchRenameDlg::OnDigitCounter)
ON_BN_CLICKED(kBatchRenameLetterCounterId, &CBatchRenameDlg::OnLetterCounter)
ON_CONTROL(CBN_EDITCHANGE, kBatchRenameTemplateBoxId, &CBatchRenameDlg::OnTemplateChanged)
ON_CONTROL(CBN_SETFOCUS, kBatchRenameTemplateBoxId, &CBatchRenameDlg::OnTemplateFocus)
ON_CONTROL(EN_CHANGE, kBatchRenameStartEditId, &CBatchRenameDlg::OnStartChanged)
ON_CONTROL(CBN_SELCHANGE, kBatchRenameCaseListId, &CBatchRenameDlg::OnCaseChanged)
ON_BN_CLICKED(kBatchRenameStartButtonId, &CBatchRenameDlg::OnStartRename)
ON_BN_CLICKED(kBatchRenameCancelButtonId, &CBatchRenameDlg::OnCancel)
ON_BN_CLICKED(kBatchRenameHelpButtonId, &CBatchRenameDlg::OnHelp)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CBatchRenameDlg::CBatchRenameDlg(CWnd* parent) : CCaptionDlg(kBatchRenameTemplate, parent) {}

void CBatchRenameDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, kBatchRenameTemplateBoxId, m_templateBox);
    DDX_Control(dx, kBatchRenameStartEditId, m_startEdit);
    DDX_Control(dx, kBatchRenameCaseListId, m_caseList);
    DDX_Control(dx, kBatchRenamePreviewListId, m_previewList);
    DDX_Control(dx, kBatchRenameStartButtonId, m_startButton);
    DDX_Control(dx, kBatchRenameCancelButtonId, m_cancelButton);
    DDX_Control(dx, kBatchRenameHelpButtonId, m_helpButton);
    // The value exchanged is the position of the checked button within its radio group, so the
    // counter kinds must be numbered in that order.
    DDX_Radio(dx, kBatchRenameDigitCounterId, m_counterKind);
}

BOOL CBatchRenameDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    SetCaption(LoadStringResource(kBatchRenameCaptionText));
    m_staticBrush.CreateSolidBrush(kCaptionDlgBackground);
    m_startButton.LoadStateBitmap(kBatchRenameStartStrip, kBatchRenameStripFrames);
    m_startButton.SetToolTipText(LoadStringResource(kBatchRenameStartTip), TRUE);
    m_cancelButton.LoadStateBitmap(kBatchRenameCancelStrip, kBatchRenameStripFrames);
    m_cancelButton.SetToolTipText(LoadStringResource(kBatchRenameCancelTip), TRUE);
    m_helpButton.LoadStateBitmap(kBatchRenameHelpStrip, kBatchRenameStripFrames);
    m_helpButton.SetToolTipText(LoadStringResource(kBatchRenameHelpTip), TRUE);
    PlaceButtons();

    CRect list;
    m_previewList.GetClientRect(&list);
    // With a client width of 420 each column gets (420 - 20) / 2 = 200.
    const int columnWidth = (list.Width() - kBatchRenameColumnsMargin) / 2;
    m_previewList.InsertColumn(0, kBatchRenameCurrentNameHeading, LVCFMT_LEFT, columnWidth);
    m_previewList.InsertColumn(1, kBatchRenameNewNameHeading, LVCFMT_LEFT, columnWidth);
    m_previewList.SetExtendedStyle(m_previewList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    for (const char16_t* text : kBatchRenameCaseModeTexts)
        m_caseList.AddString(text);
    m_caseList.SetCurSel(kCaseKept);
    // The rows and the pattern must be in place before the start value is set below, because the
    // preview that it sets off works on the rows present and reads the pattern box.
    FillList();
    m_templateBox.SetWindowText(u"#");
    // Setting the start value makes the first preview.
    SetCounterKind(kCounterDigits);
    return TRUE;
}

// Lays the buttons out from right to left, each keeping its current size. With a client 500 wide
// and faces 80 wide, help spans 344 to 424, cancel 234 to 314 and start 124 to 204.
void CBatchRenameDlg::PlaceButtons()
{
    CRect client;
    GetClientRect(&client);
    int right = client.right - kBatchRenameHelpRightInset;
    for (CHoverButton* button : {&m_helpButton, &m_cancelButton, &m_startButton}) {
        CRect face;
        // These are screen coordinates; only the width and height are used, so no conversion to
        // the client area is needed.
        button->GetWindowRect(&face);
        const int bottom = client.bottom - kBatchRenameButtonsBottomInset;
        button->MoveWindow(right - face.Width(), bottom - face.Height(), face.Width(), face.Height());
        right -= face.Width() + kBatchRenameButtonGap;
    }
}

// Folders of the selection are left out; every selected picture is listed.
void CBatchRenameDlg::FillList()
{
    // A copy, so changes to the global selection cannot disturb the walk below.
    const std::map<int, int> selection = g_selectedItems;
    // Counts the whole selection, folders included, so it can exceed the number of rows.
    m_itemCount = static_cast<int>(selection.size());
    for (const auto& [pictureId, kind] : selection) {
        if (kind == CThumbnailCell::kFolderKind)
            continue;
        const int row = m_previewList.InsertItem(m_previewList.GetItemCount(), PathFileName(GetPicturePath(pictureId)));
        // OnStartRename finds the new name through this row number, so the rows must keep their
        // order once filled: sorting the list or removing a row would give pictures each other's
        // names.
        m_rowOfPicture[pictureId] = row;
    }
}

// The order matters: the kind and the edit's letter mode are set first and the text last, because
// the text's change notice runs UpdatePreview, which reads m_counterKind. Switching the kind
// discards the start value typed so far and begins again at A or 1.
void CBatchRenameDlg::SetCounterKind(int kind)
{
    m_counterKind = kind;
    m_startEdit.SetLetterMode(kind == kCounterLetters);
    CheckDlgButton(kBatchRenameDigitCounterId, kind == kCounterDigits ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kBatchRenameLetterCounterId, kind == kCounterLetters ? BST_CHECKED : BST_UNCHECKED);
    m_startEdit.SetWindowText(kind == kCounterLetters ? u"A" : u"1");
}

void CBatchRenameDlg::OnDigitCounter()
{
    SetCounterKind(kCounterDigits);
}

void CBatchRenameDlg::OnLetterCounter()
{
    SetCounterKind(kCounterLetters);
}

void CBatchRenameDlg::OnTemplateChanged()
{
    UpdatePreview();
}

void CBatchRenameDlg::OnTemplateFocus()
{
    // Among the bindings this class adds, only the radio pair carries a value, so this refreshes
    // m_counterKind from the buttons.
    UpdateData(TRUE);
}

void CBatchRenameDlg::OnStartChanged()
{
    UpdatePreview();
}

// Works from the current names in column 0, not from the earlier preview, so case changes piled up
// in column 1 are dropped and only the present m_caseMode goes into the result.
void CBatchRenameDlg::UpdatePreview()
{
    BatchRenameTemplate form;
    m_templateBox.GetWindowText(form.pattern);
    m_startEdit.GetWindowText(m_startText);
    form.start = m_startText;
    form.counterKind = m_counterKind;
    form.caseMode = m_caseMode;
    form.itemCount = m_itemCount;
    const int rows = m_previewList.GetItemCount();
    std::vector<CString> currentNames;
    currentNames.reserve(rows);
    for (int row = 0; row < rows; ++row)
        currentNames.push_back(m_previewList.GetItemText(row, 0));
    // Must return one name per row in row order, as the loop below indexes it without a check.
    const std::vector<CString> newNames = MakeBatchRenameNames(currentNames, form);
    for (int row = 0; row < rows; ++row)
        m_previewList.SetItemText(row, 1, newNames[row]);
}

// The case applies to the names as they stand: going back to "不改变" keeps the changed case until the template
// or the start value changes.
void CBatchRenameDlg::OnCaseChanged()
{
    m_caseMode = m_caseList.GetCurSel();
    // Column 1 is both input and output, so a second choice works on the result of the first.
    for (int row = 0; row < m_previewList.GetItemCount(); ++row)
        m_previewList.SetItemText(row, 1, ApplyNameCase(m_previewList.GetItemText(row, 1), m_caseMode));
}

void CBatchRenameDlg::OnStartRename()
{
    m_entries.clear();
    std::vector<PlannedRename> plan;
    for (const auto& [pictureId, row] : m_rowOfPicture) {
        const CString oldPath = GetPicturePath(pictureId);
        // A picture without a path is left out of both the check and the renames.
        if (oldPath.IsEmpty())
            continue;
        // The picture stays in its folder: /p/a.jpg with b.jpg in column 1 becomes /p/b.jpg.
        plan.push_back({pictureId, oldPath, PathJoin(PathFolder(oldPath), m_previewList.GetItemText(row, 1))});
    }
    // The whole plan is checked before any entry is stored, and pictures that keep their names are
    // still in it. On a problem the dialog stays open with m_entries empty, so the user can change
    // the template and try again.
    if (const BatchRenameCheck check = CheckBatchRename(plan); check.problem != BatchRenameProblem::None) {
        ShowMessageBox(TextOfRenameProblem(check), kBatchRenameOkBox, false);
        return;
    }
    // A picture that keeps its name needs no rename.
    for (const PlannedRename& rename : plan)
        if (rename.newPath != rename.oldPath)
            m_entries.push_back({rename.pictureId, rename.newPath});
    EndDialog(IDOK);
}

void CBatchRenameDlg::OnOK()
{
    // The standard OK command, which Enter can send, closes the dialog without renaming; in this
    // class only OnStartRename ends with IDOK.
    EndDialog(IDCANCEL);
}

void CBatchRenameDlg::OnHelp()
{
    // Kept in a named variable so that the text lpFile refers to lasts until the call below. The
    // call's result is not looked at, so a failure to open the help brings no message from here.
    const CString helpFile = ProgramFile(kBatchRenameHelpFile);
    SHELLEXECUTEINFOW info;
    info.lpVerb = u"open";
    info.lpFile = helpFile;
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&info);
}

HBRUSH CBatchRenameDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    // The base goes first, so the settings made below for static controls have the last word.
    const HBRUSH brush = CCaptionDlg::OnCtlColor(dc, window, ctlColor);
    if (ctlColor == CTLCOLOR_STATIC) {
        dc->SetBkMode(TRANSPARENT);
        return m_staticBrush;
    }
    return brush;
}
