/*
 * Turns a picture's Exif record into thirteen texts and shows them in the second column of a list.
 * ReadPictureExif fetches the record, ExifValues formats it without needing a window, and ShowExif
 * writes the result into the rows. OnInitDialog must have made those rows first, as ShowExif only
 * sets their text. Row names and values are matched by position alone, so kRowNames and the list
 * in ExifValues must keep the same order.
 */
#include "PictureInfoPage.h"

#include "ExifReader.h"
#include "PictureFile.h"
#include "StringTable.h"
#include "Unicode.h"

#include <cmath>
#include <cstring>

namespace {

// The rows' names, in row order.
constexpr UINT kRowNames[CPictureInfoPage::kRowCount]
    = {61210, 61220, 61221, 61222, 61223, 61211, 61212, 61214, 61216, 61217, 61218, 61226, 61228};
// The flash and white balance texts each hold several phrases in one string, cut apart by fixed
// character positions; changing the resource means changing the Mid calls too.
constexpr UINT kFlashTexts = 61213; // "使用了没有使用闪光灯"
constexpr UINT kSecondsText = 61215; // "秒"
constexpr UINT kWhiteBalanceTexts = 61219; // "自动手动白平衡"
constexpr UINT kAutomaticText = 61227; // "自动"
constexpr UINT kInchText = 30460;
constexpr UINT kCentimetreText = 30461;
constexpr double kMillimetresPerInch = 25.4;
// From here on an exposure reads better in seconds than as a fraction: 1/0.4 would round to "1/2".
constexpr float kShortestExposureInSeconds = 0.3f;
constexpr UINT kRowPictures = 196;
constexpr int kNameColumnWidth = 130;
// The name column's 130 pixels and 5 to spare: a list 400 wide gets a value column of 265.
constexpr int kValueColumnMargin = 135;

// A text of the record: at most its field's bytes, up to the first NUL.
template <std::size_t N>
CString ExifText(const char (&field)[N])
{
    // The bounded length matters for a field filled to its last byte, which has no NUL to stop at.
    return Utf8ToCString(std::string_view(field, strnlen(field, N)));
}

// A value the record holds; 0 stands for a tag the picture does not have, which shows as nothing.
CString Formatted(const char16_t* format, double value)
{
    CString text;
    if (value > 0)
        text.Format(format, value);
    return text;
}

// Characters 3 to 9 read "没有使用闪光灯"; characters 0 to 2 joined with 7 to 9 read "使用了闪光灯".
CString FlashText(int flashUsed)
{
    const CString texts = LoadStringResource(kFlashTexts);
    if (flashUsed == 0)
        return texts.Mid(3, 7);
    // Any other value tells that the flash fired in some way.
    return texts.Mid(0, 3) + texts.Mid(7, 3);
}

CString ExposureText(float seconds)
{
    CString text;
    // 0.5 gives "0.5 " and 0.008 gives "1/125 "; the space at the end parts the number from the
    // unit's text.
    if (seconds >= kShortestExposureInSeconds)
        text.Format(u"%.1f ", static_cast<double>(seconds));
    else if (seconds > 0)
        text.Format(u"1/%.0f ", 1.0 / static_cast<double>(seconds));
    else
        return {}; // no exposure time recorded
    return text + LoadStringResource(kSecondsText);
}

// The reader keeps the unit as inches per unit.
CString ResolutionUnitText(float inchesPerUnit)
{
    // A centimetre is 1/2.54 = 0.3937 inches. The comparison allows a small difference because the
    // values are floats; a unit that matches neither row shows as nothing.
    static constexpr struct {
        float inchesPerUnit;
        UINT text;
    } kUnits[] = {{1.0f, kInchText}, {0.3937007874f, kCentimetreText}};
    for (const auto& unit : kUnits) {
        if (std::abs(inchesPerUnit - unit.inchesPerUnit) < 1e-4f)
            return LoadStringResource(unit.text);
    }
    return {};
}

// 0 joins characters 0 and 1 with 4 to 6, "自动白平衡"; 1 takes 2 to 6, "手动白平衡".
CString WhiteBalanceText(int whiteBalance)
{
    const CString texts = LoadStringResource(kWhiteBalanceTexts);
    if (whiteBalance == 0)
        return texts.Mid(0, 2) + texts.Mid(4, 3);
    if (whiteBalance == 1)
        return texts.Mid(2, 5);
    return {}; // no value the record can name
}

} // namespace

BEGIN_MESSAGE_MAP(CPictureInfoPage, CPropertiesPage)
ON_WM_SIZE()
END_MESSAGE_MAP()

CPictureInfoPage::CPictureInfoPage() : CPropertiesPage(kTemplate, {{0, 45}, {87, kRightEnd}}) {}

void CPictureInfoPage::DoDataExchange(CDataExchange* dx)
{
    CPropertiesPage::DoDataExchange(dx);
    DDX_Control(dx, kListId, m_list);
}

BOOL CPictureInfoPage::OnInitDialog()
{
    CPropertiesPage::OnInitDialog();
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    CRect client;
    m_list.GetClientRect(&client);
    m_list.InsertColumn(0, u"名称", LVCFMT_LEFT, kNameColumnWidth);
    m_list.InsertColumn(1, u"EXIF信息", LVCFMT_LEFT, client.Width() - kValueColumnMargin);
    m_images.Create(16, 16, ILC_COLOR16 | ILC_MASK, 0, 1);
    CBitmap pictures;
    // The light grey (192, 192, 192) becomes the transparent colour. If the bitmap does not load,
    // the rows are still made, only without their picture.
    if (pictures.LoadBitmap(kRowPictures))
        m_images.Add(&pictures, RGB(192, 192, 192));
    m_list.SetImageList(&m_images, LVSIL_SMALL);
    // Each row gets its name now and keeps it; later fills change the second column alone.
    for (int row = 0; row < kRowCount; ++row)
        m_list.InsertItem(row, LoadStringResource(kRowNames[row]), 0);
    return TRUE;
}

void CPictureInfoPage::OnSize(UINT, int cx, int cy)
{
    // A size message can arrive while the dialog is being created, before the list is attached.
    // Afterwards the list keeps a margin of one pixel on each side, hence cx - 2.
    if (m_list.GetSafeHwnd())
        m_list.MoveWindow(1, 1, cx - 2, cy - 2);
}

std::array<CString, CPictureInfoPage::kRowCount> CPictureInfoPage::ExifValues(const ExifInfo* exif)
{
    // Thirteen empty texts, with which ShowExif clears what an earlier picture left in the column.
    if (!exif)
        return {};
    const ExifInfo& e = *exif;
    CString resolution;
    if (e.width > 0 && e.height > 0)
        resolution.Format(u"%d * %d", e.width, e.height);
    CString compression;
    if (e.compressionLevel > 0)
        compression.Format(u"%d bits/pixel", e.compressionLevel);
    // The automatic text stands unless the record holds a value of 1 or more: 0 keeps it, 200
    // gives "ISO 200".
    CString iso = LoadStringResource(kAutomaticText);
    if (e.isoEquivalent >= 1)
        iso.Format(u"ISO %d", e.isoEquivalent);
    // The order is that of kRowNames. The sensor width is converted from inches: 0.283 becomes
    // "7.19 mm".
    return {ExifText(e.cameraMake), ExifText(e.cameraModel), ExifText(e.dateTime),
        Formatted(u"%.2f mm", e.ccdWidth * kMillimetresPerInch), Formatted(u"%.2f mm", e.focalLength), resolution,
        compression, FlashText(e.flashUsed), ExposureText(e.exposureTime), Formatted(u"%.1f F", e.apertureFNumber),
        WhiteBalanceText(e.whiteBalance), iso, ResolutionUnitText(e.resolutionUnit)};
}

void CPictureInfoPage::ShowExif(const ExifInfo* exif)
{
    const std::array<CString, kRowCount> values = ExifValues(exif);
    for (int row = 0; row < kRowCount; ++row)
        m_list.SetItemText(row, 1, values[static_cast<std::size_t>(row)]);
}

// The argument is ignored: all rows are given, none marked as selected and each with an empty
// rectangle.
std::vector<TestControlItem> CPictureInfoPage::GetTestControlItems(bool) const
{
    std::vector<TestControlItem> items;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        items.push_back({m_list.GetItemText(row, 0) + u"\t" + m_list.GetItemText(row, 1), CRect(), false});
    return items;
}

std::optional<ExifInfo> ReadPictureExif(const CString& path)
{
    // Starts with all fields zero, so a tag that the reader does not set stays 0, which the
    // formatting helpers for numbers show as nothing.
    ExifInfo info{};
    CExifReader reader(&info);
    if (!CPictureFile::ReadExifSections(reader, WideToUtf8(path), 1) || !info.isExif)
        return std::nullopt;
    // It points into the reader's sections, which go with the reader.
    info.thumbnailPointer = nullptr;
    info.thumbnailSize = 0;
    return info;
}
