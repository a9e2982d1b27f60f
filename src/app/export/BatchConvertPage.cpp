/*
 * Runs the controls of the export options page: OnInitDialog fills them and sets the defaults, the
 * radio handlers enable the inputs of the chosen mode, and the edit handlers work out the sizes
 * that depend on what is typed. Sizes are kept as texts, written by PixelSizeText and read back by
 * PixelsOfSizeText, with an empty text for an unknown side. The source size and the convert-only
 * mode must be set before the page's window is created, because OnInitDialog reads both once.
 */
#include "BatchConvertPage.h"

#include "CaptionDlg.h"
#include "FileSystem.h"
#include "FolderChoiceDlg.h"
#include "StringTable.h"
#include "UserDirectories.h"

#include <array>

CString g_lastExportFolder;

namespace {

constexpr UINT kPixelsWord = 41226;
constexpr UINT kPictureFolderName = 42314;
constexpr UINT kBrowseStrip = 611;
constexpr int kMaxPercent = 1000;
constexpr COLORREF kSeparatorColour = RGB(20, 24, 33);
constexpr COLORREF kTypeIconMask = RGB(192, 192, 192);

struct TypeRow {
    const char16_t* text;
    UINT icon;
};
// The row's index is what SelectedTypeRow returns and the frame stores as the chosen format, so
// changing the order here changes the meaning of that number. The index also picks the row's icon.
constexpr std::array<TypeRow, 4> kTypeRows{{
    {u"JPG JPEG", 835},
    {u"BMP Windows位图", 836},
    {u"Gif CompuServe Gif", 839},
    {u"PNG Portable Network Graphic", 838},
}};

int DecimalValue(const CString& text)
{
    // The text is copied into wide characters because wcstol takes no UTF-16 string. Reading stops
    // at the first character that is not a digit, and a text without a leading number gives 0.
    return static_cast<int>(
        std::wcstol(std::wstring(text.GetString(), text.GetString() + text.GetLength()).c_str(), nullptr, 10));
}

// The folder the page opens with when no export has chosen one: the user's picture folder, or the documents
// folder while that does not exist.
CString DefaultExportFolder()
{
    const CString documents = GetDocumentsFolder();
    const CString pictures = PathJoin(documents, LoadStringResource(kPictureFolderName));
    return IsFolder(pictures) ? pictures : documents;
}

} // namespace

CString PixelSizeText(int pixels)
{
    // Only -1 stands for unknown; a size of 0 still gives a text with a number in it.
    if (pixels == -1)
        return CString();
    CString text;
    text.Format(u"%d %s", pixels, LoadStringResource(kPixelsWord).GetString());
    return text;
}

int PixelsOfSizeText(const CString& text)
{
    CString number = text;
    const CString cut = LoadStringResource(kPixelsWord) + u" ";
    // TrimRight takes its argument as a set of characters, not as a suffix: from "640 像素" it
    // strips the word's characters and the space one by one and stops at the 0.
    number.TrimRight(cut.GetString());
    return DecimalValue(number);
}

BEGIN_MESSAGE_MAP(CBatchConvertPage, CDialog)
ON_BN_CLICKED(kConvertFormatRadio, &CBatchConvertPage::OnConvertFormat)
ON_BN_CLICKED(kKeepFormatRadio, &CBatchConvertPage::OnKeepFormat)
ON_BN_CLICKED(kByPercentRadio, &CBatchConvertPage::OnByPercent)
ON_BN_CLICKED(kBySizeRadio, &CBatchConvertPage::OnBySize)
ON_BN_CLICKED(kBrowseButton, &CBatchConvertPage::OnBrowse)
ON_CONTROL(EN_CHANGE, kPercentEdit, &CBatchConvertPage::OnPercentChanged)
ON_CONTROL(EN_CHANGE, kWidthEdit, &CBatchConvertPage::OnWidthChanged)
ON_CONTROL(EN_CHANGE, kHeightEdit, &CBatchConvertPage::OnHeightChanged)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

void CBatchConvertPage::SetSourceSize(int width, int height)
{
    // The new size starts equal to the source because the page opens at 100 per cent.
    m_sourceWidth = m_newWidth = PixelSizeText(width);
    m_sourceHeight = m_newHeight = PixelSizeText(height);
}

void CBatchConvertPage::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kTypeList, m_typeList);
    DDX_Control(dx, kPercentSpin, m_percentSpin);
    DDX_Control(dx, kFolderEdit, m_folderEdit);
    DDX_Control(dx, kBrowseButton, m_browseButton);
    DDX_Text(dx, kSourceWidthText, m_sourceWidth);
    DDX_Text(dx, kSourceHeightText, m_sourceHeight);
    DDX_Text(dx, kNewWidthText, m_newWidth);
    DDX_Text(dx, kNewHeightText, m_newHeight);
}

BOOL CBatchConvertPage::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members and writes the size
    // texts; m_typeList and the other controls cannot be used before it.
    CDialog::OnInitDialog();
    m_background.CreateSolidBrush(kCaptionDlgBackground);
    if (m_convertOnly) {
        for (const int id : {kFolderEdit, kFolderLabel, kBrowseButton})
            GetDlgItem(id)->ShowWindow(SW_HIDE);
        GetDlgItem(kTrashNotice)->ShowWindow(SW_SHOW);
    }
    FillTypeList();
    GetDlgItem(kPercentEdit)->SetWindowText(u"100");
    m_percentSpin.SetBuddy(GetDlgItem(kPercentEdit));
    m_percentSpin.SetRange32(0, 1000);
    m_browseButton.LoadStateBitmap(kBrowseStrip, 3);
    CheckRadioButton(kByPercentRadio, kBySizeRadio, kByPercentRadio);
    for (const int id : {kLockAspectBox, kWidthEdit, kHeightEdit})
        EnableItem(id, FALSE);
    const BOOL sizeKnown = !m_sourceWidth.IsEmpty() && !m_sourceHeight.IsEmpty();
    GetDlgItem(kLockAspectBox)->ShowWindow(sizeKnown ? SW_SHOW : SW_HIDE);
    // With a side unknown the box is hidden and also unchecked, so FollowAspect does not act on a
    // lock the user cannot see.
    CheckDlgButton(kLockAspectBox, sizeKnown ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kConvertFormatRadio, BST_UNCHECKED);
    CheckDlgButton(kKeepFormatRadio, BST_CHECKED);
    m_typeList.EnableWindow(FALSE);
    // The limits hold for typing, not for SetWindowText. Four digits let 1000 be typed but also
    // 9999, which is why OnPercentChanged cuts the value as well.
    static_cast<CEdit*>(GetDlgItem(kWidthEdit))->SetLimitText(5);
    static_cast<CEdit*>(GetDlgItem(kHeightEdit))->SetLimitText(5);
    static_cast<CEdit*>(GetDlgItem(kPercentEdit))->SetLimitText(4);
    // The default is worked out only while no folder is remembered; later pages open with the one
    // that stands in the global.
    if (g_lastExportFolder.IsEmpty())
        g_lastExportFolder = DefaultExportFolder();
    m_folderEdit.SetWindowText(g_lastExportFolder);
    return TRUE;
}

void CBatchConvertPage::FillTypeList()
{
    m_typeList.SetExtendedStyle(m_typeList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CRect client;
    m_typeList.GetClientRect(&client);
    m_typeList.InsertColumn(0, u"", LVCFMT_LEFT, client.Width() - 1);
    m_typeIcons.Create(16, 16, ILC_COLOR16 | ILC_MASK, static_cast<int>(kTypeRows.size()), 1);
    for (const TypeRow& row : kTypeRows) {
        CBitmap icon;
        if (icon.LoadBitmap(row.icon))
            m_typeIcons.Add(&icon, kTypeIconMask);
    }
    m_typeList.SetImageList(&m_typeIcons, LVSIL_SMALL);
    for (int i = 0; i < static_cast<int>(kTypeRows.size()); ++i)
        m_typeList.InsertItem(i, kTypeRows[static_cast<size_t>(i)].text, i);
    // The first row is selected even though the list starts disabled, so a format is already
    // chosen when the user turns conversion on.
    m_typeList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CBatchConvertPage::EnableItem(int id, BOOL enable)
{
    GetDlgItem(id)->EnableWindow(enable);
}

CString CBatchConvertPage::ItemText(int id) const
{
    CString text;
    GetDlgItem(id)->GetWindowText(text);
    return text;
}

void CBatchConvertPage::OnOK()
{
    // The page is a child of the frame: the base handler would end this page alone, whereas the
    // frame's OK reads the settings and closes the whole dialog.
    GetParent()->SendMessage(WM_COMMAND, IDOK, 0);
}

void CBatchConvertPage::OnCancel()
{
    GetParent()->SendMessage(WM_COMMAND, IDCANCEL, 0);
}

void CBatchConvertPage::OnConvertFormat()
{
    m_typeList.EnableWindow(TRUE);
}

void CBatchConvertPage::OnKeepFormat()
{
    m_typeList.EnableWindow(FALSE);
}

// Switching modes enables and disables controls but leaves their texts alone, so numbers typed
// earlier are still there when the user switches back.
void CBatchConvertPage::OnByPercent()
{
    for (const int id : {kLockAspectBox, kWidthEdit, kHeightEdit})
        EnableItem(id, FALSE);
    for (const int id : {kPercentEdit, kPercentSpin, kNewWidthText, kNewHeightText})
        EnableItem(id, TRUE);
}

void CBatchConvertPage::OnBySize()
{
    for (const int id : {kPercentEdit, kPercentSpin, kNewWidthText, kNewHeightText})
        EnableItem(id, FALSE);
    ShowLockBoxIfSizeKnown();
    for (const int id : {kWidthEdit, kHeightEdit})
        EnableItem(id, TRUE);
}

void CBatchConvertPage::ShowLockBoxIfSizeKnown()
{
    const BOOL sizeKnown = !m_sourceWidth.IsEmpty() && !m_sourceHeight.IsEmpty();
    GetDlgItem(kLockAspectBox)->ShowWindow(sizeKnown ? SW_SHOW : SW_HIDE);
    EnableItem(kLockAspectBox, sizeKnown);
}

void CBatchConvertPage::OnPercentChanged()
{
    // Writing the edits during set-up sends EN_CHANGE too; until the page is shown these notices
    // are ignored.
    if (!IsWindowVisible())
        return;
    const CString text = ItemText(kPercentEdit);
    int percent = DecimalValue(text);
    if (percent > kMaxPercent) {
        percent = kMaxPercent;
        // This write sends EN_CHANGE and re-enters the handler at once. The inner call reads 1000,
        // which is not above the maximum, so it goes no deeper.
        GetDlgItem(kPercentEdit)->SetWindowText(u"1000");
    }
    if (text.IsEmpty()) {
        m_newWidth.Empty();
        m_newHeight.Empty();
    } else {
        // The whole pixels of p per cent, cut toward zero.
        const auto scaled
            = [percent](const CString& source) { return static_cast<int>(percent * PixelsOfSizeText(source) * 0.01); };
        // Scaled from the source each time, not from the last result, so cut fractions do not add
        // up. A width of 641 at 50 per cent gives 320.
        m_newWidth = PixelSizeText(scaled(m_sourceWidth));
        m_newHeight = PixelSizeText(scaled(m_sourceHeight));
    }
    GetDlgItem(kNewWidthText)->SetWindowText(m_newWidth);
    GetDlgItem(kNewHeightText)->SetWindowText(m_newHeight);
}

void CBatchConvertPage::OnWidthChanged()
{
    // FollowAspect's write sends EN_CHANGE to the other edit, whose handler sees its flag and
    // returns. Without the flags the typed number could be overwritten: with a 640 by 480 source,
    // a width of 101 gives a height of 75, and 75 would give back a width of 100.
    if (!m_writingWidth)
        FollowAspect(kWidthEdit, kHeightEdit, m_sourceWidth, m_sourceHeight, m_writingHeight);
}

void CBatchConvertPage::OnHeightChanged()
{
    if (!m_writingHeight)
        FollowAspect(kHeightEdit, kWidthEdit, m_sourceHeight, m_sourceWidth, m_writingWidth);
}

void CBatchConvertPage::FollowAspect(
    int typedEdit, int otherEdit, const CString& typedSource, const CString& otherSource, int& writingOther)
{
    if (!IsWindowVisible() || IsDlgButtonChecked(kLockAspectBox) != BST_CHECKED)
        return;
    const CString typed = ItemText(typedEdit);
    const int typedSide = PixelsOfSizeText(typedSource);
    const int value = DecimalValue(typed);
    // Raised before the write and lowered after it, since the notice arrives inside SetWindowText.
    writingOther = 1;
    if (typed.IsEmpty()) {
        GetDlgItem(otherEdit)->SetWindowText(u"");
    } else if (value != 0 && typedSide != 0) {
        // A known side of 0 leaves the other edit as it is rather than divide by it.
        CString other;
        // The product is taken in 64 bits, as a five-digit value times a large side can exceed an
        // int: 99999 * 30000 is about three thousand million. With a 640 by 480 source, a width of
        // 320 gives 320 * 480 / 640 = 240.
        other.Format(
            u"%d", static_cast<int>(static_cast<long long>(value) * PixelsOfSizeText(otherSource) / typedSide));
        GetDlgItem(otherEdit)->SetWindowText(other);
    }
    writingOther = 0;
}

void CBatchConvertPage::OnBrowse()
{
    CFolderBrowser browser(GetSafeHwnd());
    if (!browser.Browse())
        return;
    CString folder = browser.GetPath();
    // The folder is shown with one slash at its end; the root already has it. The remembered
    // folder does not change here, so cancelling the frame leaves it as it was.
    if (folder.Right(1) != u"/")
        folder += u"/";
    m_folderEdit.SetWindowText(folder);
}

BOOL CBatchConvertPage::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kCaptionDlgBackground);
    return TRUE;
}

void CBatchConvertPage::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int lineY = client.bottom - (m_convertOnly ? 20 : 4);
    dc.FillSolidRect(client.left, lineY, client.Width(), 1, kSeparatorColour);
}

HBRUSH CBatchConvertPage::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    const HBRUSH brush = CDialog::OnCtlColor(dc, window, ctlColor);
    if (ctlColor != CTLCOLOR_STATIC && ctlColor != CTLCOLOR_BTN)
        return brush;
    dc->SetBkMode(TRANSPARENT);
    // Windows paints with the returned brush but does not take it over, so it is a member that
    // lives as long as the page.
    return m_background;
}
