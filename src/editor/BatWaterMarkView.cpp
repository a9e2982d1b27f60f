#include "BatWaterMarkView.h"

#include "DC.h"
#include "EditToolPanel.h"
#include "FileDlgEx.h"
#include "FileSystem.h"
#include "FolderChoiceDlg.h"
#include "ImageTypes.h"
#include "MarkSideView.h"
#include "PictureEditor.h"
#include "Unicode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace {

constexpr COLORREF kBatchViewBackground = RGB(245, 246, 250);
constexpr COLORREF kBatchViewText = RGB(57, 105, 153);
constexpr COLORREF kEditorBackground = 0xF9F9F9;

constexpr UINT kPathId = 1740;
constexpr UINT kBrowseId = 1416;
constexpr UINT kScaleId = 1587;
constexpr UINT kTransparencyId = 1586;
constexpr UINT kFlipCheckId = 1741;
constexpr UINT kFlipListId = 1256;
constexpr UINT kRotateCheckId = 1742;
constexpr UINT kAngleId = 1744;
constexpr UINT kPositionId = 1777;
constexpr UINT kOffsetXId = 1780;
constexpr UINT kOffsetYId = 1789;
constexpr UINT kOverwriteId = 1791;
constexpr UINT kSaveAsId = 1781;
constexpr UINT kOutputBrowseId = 1417;
constexpr UINT kOutputFolderId = 1758;

constexpr const char16_t* kMarkFileFilter
    = u"BMP - Windows 位图|*.bmp|GIF - 计算机服务 GIF|*.gif|JPG - JPEG|*.jpg;*.jpeg|"
      u"PNG - 便携网络图形|*.png|TIF - Tag图形文件格式|*.tif;*.tiff|所有文件(*.*)|*.*||";
constexpr const char16_t* kPositionNames[]
    = {u"左上角", u"中上方", u"右上角", u"左中", u"中央", u"右中", u"左下角", u"中下方", u"右下角"};
constexpr int kFlipTopBottom = 1;

} // namespace

BEGIN_MESSAGE_MAP(CBatWaterMarkView, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(kBrowseId, &CBatWaterMarkView::OnBrowse)
ON_CONTROL(EN_CHANGE, kTransparencyId, &CBatWaterMarkView::OnChangeTransparency)
ON_CONTROL(CBN_CLOSEUP, kFlipListId, &CBatWaterMarkView::OnCloseupFlip)
ON_BN_CLICKED(kFlipCheckId, &CBatWaterMarkView::OnFlip)
ON_BN_CLICKED(kRotateCheckId, &CBatWaterMarkView::OnRotate)
ON_CONTROL(EN_CHANGE, kAngleId, &CBatWaterMarkView::OnChangeAngle)
ON_CONTROL(EN_CHANGE, kScaleId, &CBatWaterMarkView::OnChangeScale)
ON_CONTROL(CBN_CLOSEUP, kPositionId, &CBatWaterMarkView::PositionMark)
ON_CONTROL(EN_CHANGE, kOffsetXId, &CBatWaterMarkView::OnChangeOffsetX)
ON_CONTROL(EN_CHANGE, kOffsetYId, &CBatWaterMarkView::OnChangeOffsetY)
ON_BN_CLICKED(kOutputBrowseId, &CBatWaterMarkView::OnBrowseOutputFolder)
ON_BN_CLICKED(kOverwriteId, &CBatWaterMarkView::OnOverwrite)
ON_BN_CLICKED(kSaveAsId, &CBatWaterMarkView::OnSaveAs)
END_MESSAGE_MAP()

CBatWaterMarkView::CBatWaterMarkView() : CDialog(IDD)
{
    m_brush.CreateSolidBrush(kBatchViewBackground);
}

BOOL CBatWaterMarkView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kChildId));
    return CDialog::PreCreateWindow(cs);
}

void CBatWaterMarkView::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kPathId, m_pathEdit);
    DDX_Control(dx, kBrowseId, m_browseButton);
    DDX_Control(dx, kScaleId, m_scaleEdit);
    DDX_Control(dx, kTransparencyId, m_transparencyEdit);
    DDX_Control(dx, kFlipCheckId, m_flipCheck);
    DDX_Control(dx, kFlipListId, m_flipCombo);
    DDX_Control(dx, kRotateCheckId, m_rotateCheck);
    DDX_Control(dx, kAngleId, m_angleEdit);
    DDX_Control(dx, kPositionId, m_positionCombo);
    DDX_Control(dx, kOffsetXId, m_offsetXEdit);
    DDX_Control(dx, kOffsetYId, m_offsetYEdit);
    DDX_Control(dx, kOverwriteId, m_overwriteRadio);
    DDX_Control(dx, kSaveAsId, m_saveAsRadio);
    DDX_Control(dx, kOutputBrowseId, m_outputBrowseButton);
    DDX_Control(dx, kOutputFolderId, m_outputFolderEdit);
}

BOOL CBatWaterMarkView::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_flipCombo.AddString(u"左右翻转");
    m_flipCombo.AddString(u"上下翻转");
    for (const char16_t* name : kPositionNames)
        m_positionCombo.AddString(name);
    for (CHoverButton* button : {&m_browseButton, &m_outputBrowseButton}) {
        button->ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        button->LoadStateBitmap(kMarkBrowseBitmap, 3);
    }
    ResetFields();
    return TRUE;
}

BOOL CBatWaterMarkView::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kBatchViewBackground);
    return TRUE;
}

HBRUSH CBatWaterMarkView::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    const HBRUSH standard = CDialog::OnCtlColor(dc, window, ctlColor);
    if (ctlColor == CTLCOLOR_EDIT)
        return standard;
    if (ctlColor == CTLCOLOR_STATIC)
        dc->SetTextColor(kBatchViewText);
    dc->SetBkMode(TRANSPARENT);
    return m_brush;
}

void CBatWaterMarkView::ResetFields()
{
    m_transparencyEdit.SetWindowText(u"50");
    m_angleEdit.SetWindowText(u"0");
    m_pathEdit.SetWindowText(u"");
    m_flipCombo.SetCurSel(0);
    m_scaleEdit.SetWindowText(u"100");
    m_flipCombo.EnableWindow(FALSE);
    m_angleEdit.EnableWindow(FALSE);
    m_flipCheck.SetCheck(BST_UNCHECKED);
    m_rotateCheck.SetCheck(BST_UNCHECKED);
    m_positionCombo.SetCurSel(kBatchCentre);
    m_offsetXEdit.SetWindowText(u"0");
    m_offsetYEdit.SetWindowText(u"0");
    m_offsetXEdit.EnableWindow(FALSE);
    m_offsetYEdit.EnableWindow(FALSE);
    m_outputBrowseButton.EnableWindow(FALSE);
    m_overwriteRadio.SetCheck(BST_CHECKED);
    m_saveAsRadio.SetCheck(BST_UNCHECKED);
}

void CBatWaterMarkView::ReleaseMark()
{
    m_markImage.Destroy();
    m_hasMark = FALSE;
}

// --- Reading the boxes.

int CBatWaterMarkView::LeadingInteger(const CEdit& box)
{
    CString text;
    box.GetWindowText(text);
    return static_cast<int>(std::strtol(WideToUtf8(text).c_str(), nullptr, 10));
}

std::optional<int> CBatWaterMarkView::ClampedValue(CEdit& box, int low, int high)
{
    if (!box.GetSafeHwnd() || box.GetWindowTextLength() == 0)
        return std::nullopt;
    const int value = LeadingInteger(box);
    if (value >= low && value <= high)
        return value;
    CString limit;
    limit.Format(u"%d", value > high ? high : low);
    box.SetWindowText(limit);
    box.SetSel(limit.GetLength(), limit.GetLength());
    return std::nullopt;
}

int CBatWaterMarkView::GetTransparency() const
{
    return std::clamp(LeadingInteger(m_transparencyEdit), 0, 100);
}

int CBatWaterMarkView::GetScale() const
{
    return std::clamp(LeadingInteger(m_scaleEdit), 1, 1000);
}

int CBatWaterMarkView::GetAngle() const
{
    return std::clamp(LeadingInteger(m_angleEdit), -90, 90);
}

BOOL CBatWaterMarkView::IsTurned() const
{
    return m_rotateCheck.GetCheck() == BST_CHECKED && GetAngle() != 0;
}

BatchPlacement CBatWaterMarkView::GetPlacement() const
{
    const int position = std::max(0, m_positionCombo.GetCurSel());
    return {
        position, std::clamp(LeadingInteger(m_offsetXEdit), 0, 100), std::clamp(LeadingInteger(m_offsetYEdit), 0, 100)};
}

BatchOutput CBatWaterMarkView::GetOutput() const
{
    CString folder;
    m_outputFolderEdit.GetWindowText(folder);
    return {m_overwriteRadio.GetCheck() == BST_CHECKED, folder};
}

// --- The canvas.

RECT CBatWaterMarkView::DrawnRect() const
{
    RECT drawn{};
    if (CPictureEditor* editor = m_panel ? m_panel->GetEditor() : nullptr)
        editor->GetEditImageEntity()->GetDrawRect(&drawn);
    return drawn;
}

float CBatWaterMarkView::Zoom() const
{
    CPictureEditor* editor = m_panel ? m_panel->GetEditor() : nullptr;
    const float zoom = editor ? editor->GetEditImageEntity()->GetZoom() : 1.0F;
    return zoom > 0 ? zoom : 1.0F;
}

void CBatWaterMarkView::RepaintCanvas()
{
    if (CPictureEditor* editor = m_panel ? m_panel->GetEditor() : nullptr)
        editor->RedrawView();
}

// --- The mark.

void CBatWaterMarkView::OnBrowse()
{
    CFileDlgEx dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kMarkFileFilter, nullptr);
    dialog.m_ofn.nFilterIndex = 6;
    CPictureEditor* editor = m_panel ? m_panel->GetEditor() : nullptr;
    const CString folder = editor ? editor->CurrentPictureFolder() : CString();
    if (!folder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = folder.GetString();
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    if (!IsRegularFile(path))
        return;
    m_pathEdit.SetWindowText(path);
    if (!LoadMarkPicture(path))
        return;
    const BOOL hadMark = m_hasMark;
    m_hasMark = TRUE;
    m_markAsLoaded = m_markImage;
    m_markImage.IppRotate180(&m_markFlippedTopBottom, false);
    m_markImage.IppRotate180(&m_markFlippedLeftRight, true);

    // The first size fits a quarter of the drawn picture's height and a quarter of its width.
    const RECT drawn = DrawnRect();
    const double width = m_markImage.GetWidth();
    const double height = m_markImage.GetHeight();
    double shown = width / height * (drawn.bottom - drawn.top) * 0.25;
    if (shown >= (drawn.right - drawn.left) * 0.25)
        shown = (drawn.right - drawn.left) * 0.25;
    const int scale = static_cast<int>(shown / (width * Zoom()) * 100 + 0.5);
    // Only the first mark is centred on the picture; a later one takes the place of the one before.
    PlaceMark(drawn, hadMark);
    if (m_panel)
        m_panel->EnableApply(TRUE);
    CString scaleText;
    scaleText.Format(u"%d", std::clamp(scale, 1, 1000));
    m_scaleEdit.SetWindowText(scaleText);
    if (m_flipCheck.GetCheck() == BST_CHECKED)
        OnCloseupFlip();
    else if (m_rotateCheck.GetCheck() == BST_CHECKED)
        OnChangeAngle();
    else
        RepaintCanvas();
}

BOOL CBatWaterMarkView::LoadMarkPicture(const CString& path)
{
    if (!IsRegularFile(path)) {
        m_markImage.Destroy();
        return FALSE;
    }
    const std::string file = WideToUtf8(path);
    CString extension = PathExtension(path);
    extension.MakeLower();
    const DWORD type = ImageTypeFromExtension(std::u16string_view(extension.GetString()));
    m_markImage.Startup(type, file.c_str(), 0);
    m_markImage.Load(file.c_str(), type);
    return m_markImage.IsValid();
}

CxImage CBatWaterMarkView::GetFlippedMark() const
{
    return m_flipCombo.GetCurSel() == kFlipTopBottom ? m_markFlippedTopBottom : m_markFlippedLeftRight;
}

void CBatWaterMarkView::PlaceMark(const RECT& rect, BOOL keepCentre)
{
    if (!m_markImage.IsValid())
        return;
    const int scale = GetScale();
    const float zoom = Zoom();
    const double width = m_markImage.GetWidth();
    const double height = m_markImage.GetHeight();
    RECT placed{};
    if (IsTurned()) {
        const double turn = std::abs(GetAngle()) * std::numbers::pi / 180;
        const double turnedWidth = width * std::cos(turn) + height * std::sin(turn);
        const double turnedHeight = height * std::cos(turn) + width * std::sin(turn);
        m_markAspect = static_cast<float>(turnedWidth / turnedHeight);
        m_markSourceRect = RECT{0, 0, static_cast<LONG>(turnedWidth), static_cast<LONG>(turnedHeight)};
        const double shownWidth = turnedWidth * scale * zoom * 0.01;
        const double halfHeight = scale * zoom * turnedHeight * 0.01 * 0.5;
        placed
            = RECT{static_cast<LONG>(m_markCentre.x - shownWidth * 0.5), static_cast<LONG>(m_markCentre.y - halfHeight),
                static_cast<LONG>(m_markCentre.x + shownWidth * 0.5), static_cast<LONG>(m_markCentre.y + halfHeight)};
    } else {
        m_markAspect = static_cast<float>(width / height);
        const LONG shownHeight = static_cast<LONG>(scale * height * zoom * 0.01);
        const LONG halfWidth = static_cast<LONG>(zoom * width * scale * 0.01) / 2;
        if (!keepCentre)
            m_markCentre = POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        m_markSourceRect = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        placed = RECT{m_markCentre.x - halfWidth, m_markCentre.y - shownHeight / 2, m_markCentre.x + halfWidth,
            m_markCentre.y + shownHeight / 2};
    }
    m_markRect = placed;
    m_dragStartRect = placed;
}

void CBatWaterMarkView::GetMarkCorners(POINT corners[4]) const
{
    const int angle = GetAngle();
    const float zoom = Zoom();
    const double scale = GetScale();
    const double shownWidth = zoom * scale * m_markImage.GetWidth() * 0.01;
    const double shownHeight = m_markImage.GetHeight() * scale * zoom * 0.01;
    const double turn = angle * std::numbers::pi / 180;
    const auto at = [](double x, double y) { return POINT{static_cast<LONG>(x), static_cast<LONG>(y)}; };
    const RECT& r = m_markRect;
    if (angle <= 0) {
        const double u = std::abs(turn);
        corners[0] = at(r.left, r.top + shownWidth * std::sin(u));
        corners[1] = at(r.left + shownWidth * std::cos(u), r.top);
        corners[2] = at(r.right, r.top + shownHeight * std::cos(u));
        corners[3] = at(r.left + shownHeight * std::sin(u), r.bottom);
    } else {
        corners[0] = at(r.left + shownHeight * std::sin(turn), r.top);
        corners[1] = at(r.right, r.top + shownWidth * std::sin(turn));
        corners[2] = at(r.left + shownWidth * std::cos(turn), r.bottom);
        corners[3] = at(r.left, r.top + shownHeight * std::cos(turn));
    }
}

void CBatWaterMarkView::PositionMark()
{
    const int position = m_positionCombo.GetCurSel();
    if (position < 0)
        return;
    EnableOffsets(position);
    const RECT drawn = DrawnRect();
    const SIZE mark{m_markRect.right - m_markRect.left, m_markRect.bottom - m_markRect.top};
    const BatchPlacement placement = GetPlacement();
    const POINT inPicture = PlaceBatchItem(
        {position, placement.marginX, placement.marginY}, {drawn.right - drawn.left, drawn.bottom - drawn.top}, mark);
    const LONG left = drawn.left + inPicture.x;
    const LONG top = drawn.top + inPicture.y;
    m_markRect = RECT{left, top, left + mark.cx, top + mark.cy};
    m_markCentre = POINT{left + mark.cx / 2, top + mark.cy / 2};
    RepaintCanvas();
}

void CBatWaterMarkView::EnableOffsets(int position)
{
    const BatchMarginUse use = MarginsUsedBy(position);
    m_offsetXEdit.EnableWindow(use.horizontal);
    m_offsetYEdit.EnableWindow(use.vertical);
}

// --- The boxes.

void CBatWaterMarkView::OnChangeTransparency()
{
    if (ClampedValue(m_transparencyEdit, 0, 100) && m_hasMark)
        RepaintCanvas();
}

void CBatWaterMarkView::OnChangeAngle()
{
    if (!ClampedValue(m_angleEdit, -90, 90) || !m_hasMark)
        return;
    m_markImage = m_flipCheck.GetCheck() == BST_CHECKED ? GetFlippedMark() : m_markAsLoaded;
    PlaceMark(DrawnRect(), TRUE);
    PositionMark();
}

void CBatWaterMarkView::OnChangeScale()
{
    if (!ClampedValue(m_scaleEdit, 1, 1000) || !m_hasMark)
        return;
    if (m_flipCheck.GetCheck() == BST_CHECKED) {
        OnCloseupFlip();
    } else if (m_rotateCheck.GetCheck() == BST_CHECKED) {
        OnChangeAngle();
    } else {
        PlaceMark(DrawnRect(), TRUE);
        PositionMark();
    }
}

void CBatWaterMarkView::OnChangeOffsetX()
{
    if (ClampedValue(m_offsetXEdit, 0, 100))
        PositionMark();
}

void CBatWaterMarkView::OnChangeOffsetY()
{
    if (ClampedValue(m_offsetYEdit, 0, 100))
        PositionMark();
}

void CBatWaterMarkView::OnCloseupFlip()
{
    if (!m_hasMark)
        return;
    if (m_rotateCheck.GetCheck() == BST_CHECKED) {
        OnChangeAngle();
        return;
    }
    m_markImage = GetFlippedMark();
    PlaceMark(DrawnRect(), TRUE);
    RepaintCanvas();
}

void CBatWaterMarkView::OnFlip()
{
    const BOOL flip = m_flipCheck.GetCheck() == BST_CHECKED;
    m_flipCombo.EnableWindow(flip);
    if (flip) {
        OnCloseupFlip();
    } else if (m_rotateCheck.GetCheck() == BST_CHECKED) {
        OnChangeAngle();
    } else if (m_hasMark) {
        m_markImage = m_markAsLoaded;
        PlaceMark(DrawnRect(), TRUE);
        RepaintCanvas();
    }
}

void CBatWaterMarkView::OnRotate()
{
    const BOOL turn = m_rotateCheck.GetCheck() == BST_CHECKED;
    m_angleEdit.EnableWindow(turn);
    if (turn) {
        OnChangeAngle();
        return;
    }
    if (!m_hasMark)
        return;
    m_markImage = m_flipCheck.GetCheck() == BST_CHECKED ? GetFlippedMark() : m_markAsLoaded;
    PlaceMark(DrawnRect(), TRUE);
    PositionMark();
}

// --- Saving.

CString CBatWaterMarkView::FolderWithSeparator(const CString& folder)
{
    return folder.IsEmpty() || folder.Right(1) == u"/" ? folder : folder + u"/";
}

void CBatWaterMarkView::OnBrowseOutputFolder()
{
    if (m_saveAsRadio.GetCheck() != BST_CHECKED)
        return;
    CFolderBrowser browser(GetSafeHwnd());
    if (!browser.Browse())
        return;
    if (const CString folder = FolderWithSeparator(browser.GetPath()); !folder.IsEmpty())
        m_outputFolderEdit.SetWindowText(folder);
}

void CBatWaterMarkView::OnOverwrite()
{
    m_outputBrowseButton.EnableWindow(FALSE);
}

void CBatWaterMarkView::OnSaveAs()
{
    m_outputBrowseButton.EnableWindow(TRUE);
}

// --- The preview.

void PaintBatchWatermarkPreview(CDC& dc, const CBatWaterMarkView& view, const RECT& drawn, const CRect& area)
{
    if (view.HasMark()) {
        const CRect mark(view.GetMarkRect());
        const CxImage shown = PrepareBatchMark(view.GetMarkImage(), 100, view.IsTurned(), view.GetAngle());
        CDC memory;
        CBitmap bitmap;
        if (mark.Width() > 0 && mark.Height() > 0 && shown.IsValid() && memory.CreateCompatibleDC(&dc)
            && bitmap.CreateCompatibleBitmap(&dc, mark.Width(), mark.Height())) {
            CBitmap* old = memory.SelectObject(&bitmap);
            // What lies under the mark first, so that the corners a turn uncovers blend into themselves.
            memory.BitBlt(0, 0, mark.Width(), mark.Height(), &dc, mark.left, mark.top, SRCCOPY);
            shown.Draw(memory.GetSafeHdc(), 0, 0, mark.Width(), mark.Height(), nullptr, true);
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(view.GetTransparency() * 255 / 100), 0};
            dc.AlphaBlend(
                mark.left, mark.top, mark.Width(), mark.Height(), &memory, 0, 0, mark.Width(), mark.Height(), blend);
            memory.SelectObject(old);
        }
        CPen red(PS_SOLID, 1, RGB(255, 0, 0));
        CPen* oldPen = dc.SelectObject(&red);
        if (view.IsTurned()) {
            POINT corners[4];
            view.GetMarkCorners(corners);
            const POINT outline[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
            dc.Polyline(outline, 5);
        } else {
            const POINT outline[5] = {{mark.left, mark.top}, {mark.right, mark.top}, {mark.right, mark.bottom},
                {mark.left, mark.bottom}, {mark.left, mark.top}};
            dc.Polyline(outline, 5);
        }
        dc.SelectObject(oldPen);
    }
    // Nothing drawn beyond the picture stays.
    const CRect bands[] = {CRect(area.left, area.top, area.right, drawn.top),
        CRect(area.left, drawn.top, drawn.left, drawn.bottom), CRect(drawn.right, drawn.top, area.right, drawn.bottom),
        CRect(area.left, drawn.bottom, area.right, area.bottom)};
    for (const CRect& band : bands) {
        if (!band.IsRectEmpty())
            dc.FillSolidRect(&band, kEditorBackground);
    }
}
