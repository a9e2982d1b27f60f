/*
 * Keeps the watermark's settings in the dialog's own controls and turns them into a rectangle on
 * the canvas and a finished picture. Shape reads the boxes back each time it is asked, so no
 * second copy of the numbers can drift from what the user sees. Changes of size, turn or mirror go
 * through Place, which works out the rectangle about m_markCentre, marks the prepared picture
 * stale and repaints; PreparedMark rebuilds that picture only when next asked. Until ChooseMark
 * has loaded a picture, Place does nothing.
 */
#include "ViewWaterMark.h"

#include "BatchStamp.h"
#include "CanvasPicture.h"
#include "EditTool.h"
#include "FileDlgEx.h"
#include "MltImageEntity.h"
#include "StringTable.h"

#include <algorithm>

namespace {

constexpr int kMarkPathId = 1740;
constexpr int kMarkBrowseId = 1416;
constexpr int kMarkScaleId = 1587;
constexpr int kMarkScaleSpinId = 1745;
constexpr int kMarkTransparencyId = 1586;
constexpr int kMarkTransparencySpinId = 1739;
constexpr int kMarkFlipId = 1741;
constexpr int kMarkFlipListId = 1256;
constexpr int kMarkRotateId = 1742;
constexpr int kMarkAngleId = 1744;
constexpr int kMarkAngleSpinId = 1743;
// Must match the order in which SetUpControls fills the list: entry 0 is left-right, entry 1
// top-bottom.
constexpr int kTopBottomEntry = 1;
constexpr UINT kMarkDialogTitle = 42408;

} // namespace

BEGIN_MESSAGE_MAP(CWaterMarkView, CMarkSideView)
ON_BN_CLICKED(kMarkBrowseId, &CWaterMarkView::OnBrowse)
ON_CONTROL(EN_CHANGE, kMarkTransparencyId, &CWaterMarkView::OnChangeTransparency)
ON_CONTROL(CBN_CLOSEUP, kMarkFlipListId, &CWaterMarkView::OnCloseupFlip)
ON_BN_CLICKED(kMarkFlipId, &CWaterMarkView::OnFlip)
ON_BN_CLICKED(kMarkRotateId, &CWaterMarkView::OnRotate)
ON_CONTROL(EN_CHANGE, kMarkAngleId, &CWaterMarkView::OnChangeAngle)
ON_CONTROL(EN_CHANGE, kMarkScaleId, &CWaterMarkView::OnChangeScale)
END_MESSAGE_MAP()

CWaterMarkView::CWaterMarkView() : CWaterMarkView(IDD, kChildId) {}

CWaterMarkView::CWaterMarkView(UINT templateId, UINT childId) : CMarkSideView(templateId, childId) {}

void CWaterMarkView::DoDataExchange(CDataExchange* dx)
{
    CMarkSideView::DoDataExchange(dx);
    DDX_Control(dx, kMarkPathId, m_pathEdit);
    DDX_Control(dx, kMarkBrowseId, m_browseButton);
    DDX_Control(dx, kMarkScaleId, m_scaleEdit);
    DDX_Control(dx, kMarkScaleSpinId, m_scaleSpin);
    DDX_Control(dx, kMarkTransparencyId, m_transparencyEdit);
    DDX_Control(dx, kMarkTransparencySpinId, m_transparencySpin);
    DDX_Control(dx, kMarkFlipId, m_flipCheck);
    DDX_Control(dx, kMarkFlipListId, m_flipCombo);
    DDX_Control(dx, kMarkRotateId, m_rotateCheck);
    DDX_Control(dx, kMarkAngleId, m_angleEdit);
    DDX_Control(dx, kMarkAngleSpinId, m_angleSpin);
}

// The order matters: the lists must be filled before ResetForTool can select their first entry.
BOOL CWaterMarkView::OnInitDialog()
{
    CMarkSideView::OnInitDialog();
    SetUpControls();
    ResetForTool();
    return TRUE;
}

void CWaterMarkView::SetUpControls()
{
    m_browseButton.ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_browseButton.LoadStateBitmap(kMarkBrowseBitmap, 3);
    m_flipCombo.AddString(u"左右翻转");
    m_flipCombo.AddString(u"上下翻转");
    // The arrows stop short of the limits typing allows.
    TieSpin(m_scaleSpin, m_scaleEdit, 10, 400);
    TieSpin(m_transparencySpin, m_transparencyEdit, 0, 100);
    TieSpin(m_angleSpin, m_angleEdit, -90, 90);
}

// Writing a box can raise its change message, so the handlers may run in the middle of this. The
// mark itself is not let go here; ReleaseMark does that.
void CWaterMarkView::ResetForTool()
{
    WriteNumber(m_transparencyEdit, 50);
    WriteNumber(m_angleEdit, 0);
    m_pathEdit.SetWindowText(u"");
    m_flipCombo.SetCurSel(0);
    WriteNumber(m_scaleEdit, 100);
    m_flipCombo.EnableWindow(FALSE);
    m_angleEdit.EnableWindow(FALSE);
    m_angleSpin.EnableWindow(FALSE);
    m_flipCheck.SetCheck(BST_UNCHECKED);
    m_rotateCheck.SetCheck(BST_UNCHECKED);
    m_preparedStale = true;
}

// The settings in the boxes and m_markCentre stay as they are. The old centre does no harm,
// because ChooseMark centres afresh whenever there was no mark.
void CWaterMarkView::ReleaseMark()
{
    m_hasMark = FALSE;
    for (CxImage* picture : {&m_markAsLoaded, &m_markFlippedTopBottom, &m_markFlippedLeftRight, &m_prepared})
        picture->Destroy();
    m_markRect = RECT{};
    m_preparedStale = true;
}

namespace {

// Covers both a callback that was never set and one that has no entity to give; callers then fall
// back to an empty rectangle or a zoom of 1.
CMltImageEntity* CanvasEntityOrNull(const std::function<CMltImageEntity*()>& entity)
{
    return entity ? entity() : nullptr;
}

} // namespace

RECT CWaterMarkView::DrawnRect() const
{
    RECT drawn{};
    if (CMltImageEntity* entity = CanvasEntityOrNull(m_entity))
        entity->GetDrawRect(&drawn);
    return drawn;
}

float CWaterMarkView::Zoom() const
{
    CMltImageEntity* entity = CanvasEntityOrNull(m_entity);
    return entity ? entity->GetZoom() : 1.0f;
}

MarkShape CWaterMarkView::Shape() const
{
    MarkShape shape;
    const CxImage& mark = MirroredOrLoaded();
    shape.width = static_cast<int>(mark.GetWidth());
    shape.height = static_cast<int>(mark.GetHeight());
    shape.scale = LeadingNumber(m_scaleEdit);
    shape.angle = LeadingNumber(m_angleEdit);
    // An unticked turn box leaves its number in angle, so code that needs to know whether the mark
    // is turned must look at turned.
    shape.turned = m_rotateCheck.GetCheck() == BST_CHECKED && shape.angle != 0;
    shape.zoom = Zoom();
    return shape;
}

int CWaterMarkView::Transparency() const
{
    return LeadingNumber(m_transparencyEdit);
}

// Both mirrors are made when the file is loaded, so switching between them only picks another
// picture. Any list entry other than the top-bottom one, even no selection, gives the left-right
// mirror.
const CxImage& CWaterMarkView::MirroredOrLoaded() const
{
    if (m_flipCheck.GetCheck() != BST_CHECKED)
        return m_markAsLoaded;
    return m_flipCombo.GetCurSel() == kTopBottomEntry ? m_markFlippedTopBottom : m_markFlippedLeftRight;
}

void CWaterMarkView::Place(bool resized)
{
    if (!m_hasMark)
        return;
    // With the centre kept, a mark of 200 x 100 at 50 % and zoom 1 about (300, 200) gets the
    // rectangle (250, 175, 350, 225).
    const MarkPlacement placement = PlaceMark(Shape(), DrawnRect(), m_markCentre, true);
    m_markRect = placement.rect;
    m_markCentre = placement.centre;
    m_preparedStale = true;
    // Told before the repaint, so that an override can update its own state before the canvas is
    // drawn.
    if (resized)
        OnMarkResized();
    RepaintCanvas();
}

// The prepared picture is not marked stale, since it does not depend on the position, and the
// repaint is left to the caller.
void CWaterMarkView::MoveMark(const RECT& rect)
{
    m_markRect = rect;
    m_markCentre = POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void CWaterMarkView::SetScale(int percent)
{
    // The box's change places the mark.
    WriteNumber(m_scaleEdit, std::clamp(percent, 1, 1000));
}

// Without a mark this returns whatever m_prepared holds, which is an emptied picture after
// ReleaseMark. The reference is to a member that the next rebuild overwrites.
const CxImage& CWaterMarkView::PreparedMark()
{
    if (!m_preparedStale || !m_hasMark)
        return m_prepared;
    m_preparedStale = false;
    const MarkShape shape = Shape();
    m_prepared = PrepareBatchMark(MirroredOrLoaded(), shape.scale, shape.turned, shape.angle);
    return m_prepared;
}

BOOL CWaterMarkView::ChooseMark(const CString& path)
{
    // Loaded into a local first, so that a file that cannot be read leaves the former mark and its
    // path in place.
    CxImage loaded;
    if (!LoadPictureFile(path, loaded))
        return FALSE;
    m_pathEdit.SetWindowText(path);
    m_markAsLoaded = loaded;
    m_markAsLoaded.IppRotate180(&m_markFlippedTopBottom, false);
    m_markAsLoaded.IppRotate180(&m_markFlippedLeftRight, true);
    // Read before m_hasMark is set below; afterwards the first mark could not be told from a
    // replacement.
    const bool centre = !m_hasMark || CentresEachNewMark();
    m_hasMark = TRUE;
    MarkShape shape = Shape();
    // PlaceMark moves the centre to the picture's middle only for an upright mark, so the turn is
    // left out of this copy. The scale still in it does not affect the centre.
    shape.turned = false;
    const int scale = InitialMarkScale(shape, DrawnRect());
    // The centre has to be right before the scale box is written, because that change already
    // places the mark.
    if (centre)
        m_markCentre = PlaceMark(shape, DrawnRect(), m_markCentre, false).centre;
    EnableApply(TRUE);
    // The new size places the mark again about its centre.
    WriteNumber(m_scaleEdit, scale);
    Place(true);
    return TRUE;
}

void CWaterMarkView::OnBrowse()
{
    CFileDlgEx dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kPictureFileFilter, this);
    dialog.m_ofn.nFilterIndex = 6;
    // The dialog structure stores bare pointers, so title and folder are named locals that live
    // until DoModal returns.
    const CString title = LoadStringResource(kMarkDialogTitle);
    dialog.m_ofn.lpstrTitle = title.GetString();
    const CString folder = m_initialFolder ? m_initialFolder() : CString();
    if (!folder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = folder.GetString();
    if (dialog.DoModal() == IDOK)
        ChooseMark(dialog.GetPathName());
}

// Transparency is not part of the prepared picture, so a repaint is enough and nothing is marked
// stale.
void CWaterMarkView::OnChangeTransparency()
{
    if (ReadClampedBox(m_transparencyEdit, 0, 100) && m_hasMark)
        RepaintCanvas();
}

void CWaterMarkView::OnChangeAngle()
{
    if (ReadClampedBox(m_angleEdit, -90, 90))
        Place(true);
}

void CWaterMarkView::OnChangeScale()
{
    if (ReadClampedBox(m_scaleEdit, 1, 1000))
        Place(true);
}

void CWaterMarkView::OnCloseupFlip()
{
    // A mirror keeps the mark's size.
    Place(false);
}

void CWaterMarkView::OnFlip()
{
    m_flipCombo.EnableWindow(m_flipCheck.GetCheck() == BST_CHECKED);
    Place(false);
}

// Reported as a resize even though the scale stays, because ticking or unticking the box changes
// the bounding rectangle whenever the angle is not 0.
void CWaterMarkView::OnRotate()
{
    const BOOL turn = m_rotateCheck.GetCheck() == BST_CHECKED;
    m_angleEdit.EnableWindow(turn);
    m_angleSpin.EnableWindow(turn);
    Place(true);
}
