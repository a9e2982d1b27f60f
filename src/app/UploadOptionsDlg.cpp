/*
 * Lets the user settle the options of an upload and keeps them in globals for the rest of the run.
 * A caller may first have SuggestTagFromFolders derive a tag from the pictures' folder, and sets
 * m_offerTag before the dialog opens. OnInitDialog then loads the controls from the globals and
 * from g_recentTags; the handlers keep the tag box usable and complete what is typed in it. The
 * globals are written in OnOK alone, once the tag has passed its check. The recent tags live
 * twice, in g_recentTags and in the combo box, and both must change together.
 */
#include "UploadOptionsDlg.h"

#include "CacheEditor.h"
#include "DC.h"
#include "FileSystem.h"
#include "MessageDlg.h"
#include "StatusSettings.h"
#include "StringTable.h"

#include <algorithm>
#include <array>
#include <optional>

int g_showUploadOptions = 1;
int g_uploadCategoryIndex = 0;
int g_uploadSizeIndex = 1;
int g_uploadPermission = 8;
CString g_uploadTag;

namespace {

constexpr UINT kUploadOptionsTemplate = 41;
constexpr int kTagComboId = 1597;
constexpr int kAppendTagId = 1414;
constexpr int kPermissionComboId = 1595;
constexpr int kSizeComboId = 1596;
constexpr int kCategoryComboId = 1608;
constexpr int kDefaultCheckId = 1407;
constexpr int kCategoryLabelId = 1408;
constexpr int kPermissionLabelId = 1409;
constexpr int kSizeLabelId = 1410;
constexpr UINT kEmptyTagText = 41842;
constexpr UINT kMessageBoxOk = 0;
constexpr COLORREF kTagTextColour = RGB(57, 105, 153);

// In combo order.
constexpr std::array<UINT, 8> kCategoryTexts{42224, 42217, 42218, 42219, 42220, 42221, 42222, 42223};
constexpr std::array<UINT, 2> kSizeTexts{42226, 42227};
struct Permission {
    UINT text;
    int code;
};
// The global holds the code while the combo box works with the position, so the two must be
// translated both ways: code 6 sits at position 1, code 8 at position 2.
constexpr std::array<Permission, 3> kPermissions{{{42228, 1}, {42229, 6}, {42230, 8}}};

// The folder of a catalogued picture without a tag; none for any other picture. The caller holds the cache lock.
std::optional<CString> UntaggedPictureFolder(int pictureId)
{
    const auto found = g_pictureInfoCache.find(pictureId);
    if (found == g_pictureInfoCache.end() || found->second->tagId != 0)
        return std::nullopt;
    return PathFolder(CachedPicturePathOf(pictureId));
}

} // namespace

BEGIN_MESSAGE_MAP(CUploadOptionsDlg, CCaptionDlg)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(kAppendTagId, &CUploadOptionsDlg::OnAppendTagClicked)
ON_CONTROL(CBN_EDITUPDATE, kTagComboId, &CUploadOptionsDlg::OnTagEditUpdate)
END_MESSAGE_MAP()

CUploadOptionsDlg::CUploadOptionsDlg(CWnd* parent) : CCaptionDlg(kUploadOptionsTemplate, parent) {}

// Must run before the dialog opens, because FillTags copies the suggestion into the combo box. The
// old suggestion is cleared first, so each early return leaves none. An empty list never sets a
// common folder and suggests nothing either.
void CUploadOptionsDlg::SuggestTagFromFolders(const std::vector<int>& pictureIds)
{
    m_suggestedTag.Empty();
    std::optional<CString> commonFolder;
    {
        // Held over the whole loop because UntaggedPictureFolder reads the cache without locking
        // it itself.
        const CCacheReadLock lock;
        for (const int pictureId : pictureIds) {
            const std::optional<CString> folder = UntaggedPictureFolder(pictureId);
            // The first picture has nothing to be compared with and sets the folder; a later one
            // from another folder, or one without a usable folder, ends the search.
            if (!folder || (commonFolder && *folder != *commonFolder))
                return;
            commonFolder = folder;
        }
    }
    if (commonFolder)
        m_suggestedTag = PathFileName(*commonFolder);
}

void CUploadOptionsDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, kTagComboId, m_tagCombo);
    DDX_Control(dx, kAppendTagId, m_appendTagCheck);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, kPermissionComboId, m_permissionCombo);
    DDX_Control(dx, kSizeComboId, m_sizeCombo);
    DDX_Control(dx, kCategoryComboId, m_categoryCombo);
    DDX_Control(dx, kDefaultCheckId, m_defaultCheck);
}

BOOL CUploadOptionsDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    SetCaption(LoadStringResource(41449));
    GetDlgItem(kCategoryLabelId)->SetWindowText(LoadStringResource(42214));
    GetDlgItem(kPermissionLabelId)->SetWindowText(LoadStringResource(42215));
    GetDlgItem(kSizeLabelId)->SetWindowText(LoadStringResource(42216));
    // The box means "do not ask again", the reverse of the global: 0 shows as ticked. OnOK turns
    // it round again.
    m_defaultCheck.SetCheck(g_showUploadOptions == 0 ? BST_CHECKED : BST_UNCHECKED);
    FillChoices();
    FillTags();
    m_cancelButton.LoadStateBitmap(589, 3);
    m_cancelButton.SetToolTipText(LoadStringResource(41294), TRUE);
    m_okButton.LoadStateBitmap(608, 3);
    m_okButton.SetToolTipText(LoadStringResource(41293), TRUE);
    m_brush.CreateSolidBrush(kCaptionDlgBackground);
    // FALSE tells Windows to leave the focus alone; FillTags may have put it into the tag box
    // already.
    return FALSE;
}

// The strings go in before the selections are set, since a position can be selected only once it
// exists. The order of the tables is thereby the meaning of the stored indices.
void CUploadOptionsDlg::FillChoices()
{
    for (const UINT text : kCategoryTexts)
        m_categoryCombo.AddString(LoadStringResource(text));
    for (const UINT text : kSizeTexts)
        m_sizeCombo.AddString(LoadStringResource(text));
    for (const Permission& permission : kPermissions)
        m_permissionCombo.AddString(LoadStringResource(permission.text));
    m_categoryCombo.SetCurSel(g_uploadCategoryIndex);
    m_sizeCombo.SetCurSel(g_uploadSizeIndex);
    const auto permission = std::find_if(kPermissions.begin(), kPermissions.end(),
        [](const Permission& candidate) { return candidate.code == g_uploadPermission; });
    // A code missing from the table selects nothing (-1), and OnOK then leaves the stored
    // permission unchanged.
    m_permissionCombo.SetCurSel(
        permission == kPermissions.end() ? -1 : static_cast<int>(permission - kPermissions.begin()));
}

void CUploadOptionsDlg::FillTags()
{
    const int shown = m_offerTag ? SW_SHOW : SW_HIDE;
    m_appendTagCheck.ShowWindow(shown);
    m_tagCombo.ShowWindow(shown);
    m_appendTagCheck.SetCheck(m_offerTag ? BST_CHECKED : BST_UNCHECKED);
    // Setting the check from code sends no click notification, so the handler is called directly
    // to enable or disable the combo box to match.
    OnAppendTagClicked();
    for (const CString& tag : g_recentTags)
        m_tagCombo.AddString(tag);
    m_tagCombo.SetWindowText(m_suggestedTag);
}

BOOL CUploadOptionsDlg::OnEraseBkgnd(CDC* dc)
{
    CCaptionDlg::OnEraseBkgnd(dc);
    DrawDialogRule(dc, 50, 300, 340);
    return TRUE;
}

// Edit fields keep the base class's brush and get their own text colour. The labels and check
// boxes are drawn without a text background on the dialog's brush, so they blend into it. A null
// window counts as id 0, which matches no case.
HBRUSH CUploadOptionsDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    const HBRUSH brush = CCaptionDlg::OnCtlColor(dc, window, ctlColor);
    if (ctlColor == CTLCOLOR_EDIT) {
        dc->SetTextColor(kTagTextColour);
        return brush;
    }
    switch (window ? window->GetDlgCtrlID() : 0) {
    case kDefaultCheckId:
    case kCategoryLabelId:
    case kPermissionLabelId:
    case kSizeLabelId:
    case kAppendTagId:
        dc->SetBkMode(TRANSPARENT);
        return m_brush;
    default:
        return brush;
    }
}

void CUploadOptionsDlg::OnAppendTagClicked()
{
    if (m_appendTagCheck.GetCheck() == BST_CHECKED) {
        m_tagCombo.EnableWindow(TRUE);
        m_tagCombo.SetFocus();
    } else {
        m_tagCombo.EnableWindow(FALSE);
    }
}

// Completes the typed text with the first recent tag that begins with it and selects the completed part, so
// that typing on replaces it.
void CUploadOptionsDlg::OnTagEditUpdate()
{
    if (!m_tagCombo.m_completing)
        return;
    CString typed;
    m_tagCombo.GetWindowText(typed);
    const int typedLength = typed.GetLength();
    // The edit selection comes packed in one value, the start in the low word and the end in the
    // high word. It is read before SelectString, which replaces both text and selection.
    const DWORD selection = m_tagCombo.GetEditSel();
    const int selectionStart = LOWORD(selection);
    const int selectionEnd = HIWORD(selection);
    // The search starts at the top of the list (-1). Without a match the typed text is put back,
    // and the selection with it, because setting the text moves the caret to the front.
    if (m_tagCombo.SelectString(-1, typed) == CB_ERR) {
        m_tagCombo.SetWindowText(typed);
        m_tagCombo.SetEditSel(selectionStart, selectionEnd);
    }
    // With the caret inside the text the user is editing its middle, so the caret stays there. At
    // the end, the added part is selected: "be" completed to "beach" selects from 2 on, and typing
    // "r" next gives "ber".
    if (selectionEnd < typedLength)
        m_tagCombo.SetEditSel(selectionStart, selectionEnd);
    else
        m_tagCombo.SetEditSel(typedLength, -1);
}

void CUploadOptionsDlg::OnOK()
{
    // An empty tag keeps the dialog open; nothing is stored until it ends, so a Cancel after it keeps all as it was.
    const bool appendTag = m_appendTagCheck.IsWindowVisible() && m_appendTagCheck.GetCheck() == BST_CHECKED;
    CString tag;
    if (appendTag) {
        m_tagCombo.GetWindowText(tag);
        // Leading blanks go before the test, so a tag of nothing but blanks counts as empty.
        tag.TrimLeft();
        if (tag.IsEmpty()) {
            ShowMessageBox(LoadStringResource(kEmptyTagText), kMessageBoxOk, false);
            m_tagCombo.SetFocus();
            return;
        }
    }

    g_showUploadOptions = m_defaultCheck.GetCheck() == BST_CHECKED ? 0 : 1;
    g_uploadCategoryIndex = m_categoryCombo.GetCurSel();
    g_uploadSizeIndex = m_sizeCombo.GetCurSel();
    const int permission = m_permissionCombo.GetCurSel();
    if (permission >= 0 && permission < static_cast<int>(kPermissions.size()))
        g_uploadPermission = kPermissions[static_cast<std::size_t>(permission)].code;
    if (appendTag) {
        // The list remembers the tag in full, while the upload gets at most kMaxUploadTagLength
        // characters: a tag of 70 is remembered whole and sent as its first 59.
        RememberTag(tag);
        g_uploadTag = tag.Left(kMaxUploadTagLength);
    }
    // Comes last because it ends the dialog, and RememberTag still needs the combo box.
    CCaptionDlg::OnOK();
}

// A known tag keeps its place and does not become the newest. With 20 tags stored, a new one first
// removes entry 0 from the vector and the combo box, which relies on both being in the same order.
void CUploadOptionsDlg::RememberTag(const CString& tag)
{
    if (std::find(g_recentTags.begin(), g_recentTags.end(), tag) != g_recentTags.end())
        return;
    if (g_recentTags.size() >= kMaxRecentTags) {
        g_recentTags.erase(g_recentTags.begin());
        m_tagCombo.DeleteString(0);
    }
    g_recentTags.push_back(tag);
    m_tagCombo.AddString(tag);
}
