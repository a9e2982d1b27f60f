/*
 * Puts the options page into a captioned dialog with OK and Cancel and turns the state of its
 * controls into an ExportSettings. The page is a child window made in OnCreate, so
 * SetConvertInPlace has to be called before the dialog opens. OK goes through ReadPage, which
 * shows a message and keeps the dialog open when the folder or the size is missing; a complete
 * reading is stored in m_settings and closes it.
 */
#include "ExportFrameDlg.h"

#include "MessageDlg.h"
#include "StringTable.h"

#include <algorithm>

namespace {

constexpr UINT kConvertTitle = 42405;
constexpr UINT kCopyTitle = 42406;
constexpr UINT kMoveTitle = 42378;
constexpr UINT kNoFolderMessage = 41309;
constexpr UINT kNoSizeMessage = 41401;
constexpr UINT kExportOkStrip = 608;
constexpr UINT kExportCancelStrip = 589;
constexpr UINT kExportOkTip = 41293;
constexpr UINT kExportCancelTip = 41294;
// The page's place in the frame's client area.
constexpr int kPageSideMargin = 15;
constexpr int kPageTopMargin = 30;
constexpr int kPageBottomMargin = 40;

int ItemNumber(const CWnd& page, int id)
{
    CString text;
    page.GetDlgItem(id)->GetWindowText(text);
    // An empty edit, a text without a number and a negative number all become 0, which ReadPage
    // takes as no size given.
    return std::max(0, PixelsOfSizeText(text));
}

} // namespace

BEGIN_MESSAGE_MAP(CExportFrameDlg, CCaptionDlg)
ON_WM_CREATE()
END_MESSAGE_MAP()

void CExportFrameDlg::SetConvertInPlace(const CString& pictureFolder)
{
    m_pictureFolder = pictureFolder;
    m_page.SetConvertOnly(1);
}

int CExportFrameDlg::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CCaptionDlg::OnCreate(createStruct) == -1)
        return -1;
    // Returning -1 makes the creation of the whole dialog fail, so OnInitDialog never runs without
    // a page.
    return m_page.Create(CBatchConvertPage::kTemplateId, this) ? 0 : -1;
}

void CExportFrameDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
}

BOOL CExportFrameDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    const UINT title = m_page.IsConvertOnly() ? kConvertTitle : m_operation == kExportMove ? kMoveTitle : kCopyTitle;
    SetCaption(LoadStringResource(title));
    m_cancelButton.LoadStateBitmap(kExportCancelStrip, 3);
    m_cancelButton.SetToolTipText(LoadStringResource(kExportCancelTip), TRUE);
    m_okButton.LoadStateBitmap(kExportOkStrip, 3);
    m_okButton.SetToolTipText(LoadStringResource(kExportOkTip), TRUE);
    CRect client;
    GetClientRect(&client);
    m_page.MoveWindow(client.left + kPageSideMargin, client.top + kPageTopMargin, client.Width() - 2 * kPageSideMargin,
        client.Height() - kPageTopMargin - kPageBottomMargin);
    // Shown last, once it has its place; from here on the page's edit handlers react to changes.
    m_page.ShowWindow(SW_SHOW);
    return TRUE;
}

bool CExportFrameDlg::ReadPage(ExportSettings& settings) const
{
    const bool convertOnly = m_page.IsConvertOnly() != 0;
    if (convertOnly) {
        settings.path = m_pictureFolder;
        settings.operation = kExportConvertInPlace;
    } else {
        m_page.GetDlgItem(CBatchConvertPage::kFolderEdit)->GetWindowText(settings.path);
        if (settings.path.IsEmpty()) {
            ShowMessageBox(LoadStringResource(kNoFolderMessage), 0, false);
            return false;
        }
        settings.operation = m_operation;
    }
    settings.convertFormat = m_page.IsDlgButtonChecked(CBatchConvertPage::kConvertFormatRadio) == BST_CHECKED;
    // The comparison yields 1 for per cent and 0 for width and height, the two values tested
    // below.
    settings.sizeMode = m_page.IsDlgButtonChecked(CBatchConvertPage::kByPercentRadio) == BST_CHECKED;
    settings.percent = ItemNumber(m_page, CBatchConvertPage::kPercentEdit);
    settings.width = ItemNumber(m_page, CBatchConvertPage::kWidthEdit);
    settings.height = ItemNumber(m_page, CBatchConvertPage::kHeightEdit);
    // All three numbers are read, but only those of the chosen mode must be above 0: at 50 per
    // cent, empty width and height edits are accepted.
    if ((settings.sizeMode == 1 && settings.percent == 0)
        || (settings.sizeMode == 0 && (settings.width == 0 || settings.height == 0))) {
        ShowMessageBox(LoadStringResource(kNoSizeMessage), 0, false);
        return false;
    }
    if (settings.convertFormat) {
        // No selected row comes back as -1 and becomes row 0, the first type in the page's list.
        settings.formatRow = std::max(0, m_page.SelectedTypeRow());
    }
    return true;
}

void CExportFrameDlg::OnOK()
{
    // Read into a local first, so a refused page leaves m_settings as it was.
    ExportSettings settings;
    if (!ReadPage(settings))
        return;
    m_settings = settings;
    // In convert-only mode the path is the pictures' own folder, which must not become the folder
    // offered for the next export.
    if (!m_page.IsConvertOnly())
        g_lastExportFolder = settings.path;
    CCaptionDlg::OnOK();
}
