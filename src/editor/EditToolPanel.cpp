// CEditToolPanel: creation, painting, layout, opening and closing tool pages, and the action buttons.

#include "EditToolPanel.h"

#include "BatAddWordView.h"
#include "BatWaterMarkView.h"
#include "DC.h"
#include "PaneDrawing.h"
#include "ProgramFolder.h"
#include "StringTable.h"
#include "ViewAddText.h"
#include "ViewBackGroundImages.h"
#include "ViewPhotoFrame.h"
#include "ViewPicTips.h"
#include "ViewResize.h"
#include "ViewWaterMark.h"
#include "WinApp.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

namespace {

// The erase handler fills the panel with this colour and the brush handed to the child controls is
// made from it. The two must stay the same, or labels would stand out as boxes.
constexpr COLORREF kPanelBackground = RGB(245, 246, 250);
constexpr UINT kCaptionBandBitmap = 192;
// The flat fill of the panel starts at this height and the caption's rectangle ends there, so one
// change moves both.
constexpr int kCaptionBandHeight = 25;
constexpr int kCaptionTop = 5;
// The tips view's pictures of the crop, red-eye and background tools.
constexpr UINT kCropTip = 615;
constexpr UINT kRedEyeTip = 616;
constexpr UINT kBackgroundTip = 614;

// The tool column's buttons.
constexpr UINT kBrightnessContrastButtonId = 1054;
constexpr UINT kColourBalanceButtonId = 1028;
constexpr UINT kCropButtonId = 1030;
constexpr UINT kResizeButtonId = 1032;
constexpr UINT kAngleButtonId = 1044;
constexpr UINT kRedEyeButtonId = 1036;
constexpr UINT kArtFrameButtonId = 1040;
constexpr UINT kBackgroundButtonId = 1042;
constexpr UINT kComposeButtonId = 1432;
constexpr UINT kAddTextButtonId = 1745;
constexpr UINT kWatermarkButtonId = 1738;

// The tool column, top to bottom: control, tool, bitmap strip, tooltip.
struct ToolButtonSpec {
    UINT id;
    int tool;
    UINT bitmap;
    UINT tooltip;
};
// The order is the order on screen, and the index is shared with m_toolButtons, which has 11
// elements for these 11 rows. A row added here needs a larger array, as the loops run to the size
// of this table, and an ON_BN_CLICKED entry to react to clicks.
constexpr ToolButtonSpec kToolButtons[] = {
    {kBrightnessContrastButtonId, kEditToolBrightnessContrast, 618, 41314},
    {kColourBalanceButtonId, kEditToolColorBalance, 619, 41315},
    {kCropButtonId, kEditToolCrop, 620, 41316},
    {kResizeButtonId, kEditToolResize, 621, 41317},
    {kAngleButtonId, kEditToolAngle, 622, 41318},
    {kRedEyeButtonId, kEditToolRedEye, 624, 41319},
    {kArtFrameButtonId, kEditToolArtFrame, 625, 41320},
    {kBackgroundButtonId, kEditToolBackground, 626, 41384},
    {kComposeButtonId, kEditToolComposition, 66, 42260},
    {kAddTextButtonId, kEditToolAddText, 846, 42403},
    {kWatermarkButtonId, kEditToolWatermark, 847, 42402},
};

constexpr UINT kSaveId = 1365;
constexpr UINT kSaveAsId = 1385;
constexpr UINT kBackId = command_ids::kReturnFromEditorCommand;
constexpr UINT kRotateToolId = 1746;
constexpr UINT kTurnLeftId = 1024;
constexpr UINT kTurnRightId = 1029;
constexpr UINT kFlipId = 1053;
constexpr UINT kMirrorId = 92;
constexpr UINT kAngleTextId = 1342;
constexpr UINT kCropEdgesId = 1372;
constexpr UINT kChooseBackgroundId = 1048;
// The program folder's pictures offered as new backgrounds.
constexpr char16_t kBackgroundsFolder[] = u"Backgrounds";
constexpr UINT kFramePagesId = 1258;
constexpr UINT kFillColorId = 1066;
constexpr UINT kMoreFramesId = 1428;
constexpr UINT kImportPictureId = 1433;
constexpr UINT kImportFaceId = 1434;
constexpr UINT kTakePhotoId = 1724;
// The spin buttons that raise and lower the tool page's three values.
constexpr UINT kIncreaseValueIds[] = {1226, 1227, 1228};
constexpr UINT kDecreaseValueIds[] = {1229, 1230, 1231};
// Controls of the tools whose side views come later: hidden while the panel opens.
constexpr UINT kLaterControls[]
    = {kChooseBackgroundId, 1134, 1135, 1381, kTakePhotoId, kImportPictureId, kImportFaceId};

// The caption of each tool page; any other tool shows the editor's own.
UINT CaptionOfTool(int tool)
{
    // Tools with a button in the column use the same string as that button's tooltip. The rotate
    // and batch tools have a caption but no entry in the button table. With no page open the tool
    // is kEditToolNone, which ends in the default.
    switch (tool) {
    case kEditToolBrightnessContrast:
        return 41314;
    case kEditToolColorBalance:
        return 41315;
    case kEditToolCrop:
        return 41316;
    case kEditToolResize:
        return 41317;
    case kEditToolAngle:
        return 41318;
    case kEditToolRedEye:
        return 41319;
    case kEditToolArtFrame:
        return 41320;
    case kEditToolBackground:
        return 41384;
    case kEditToolComposition:
        return 42260;
    case kEditToolWatermark:
        return 42402;
    case kEditToolRotate:
        return 42404;
    case kEditToolAddText:
        return 42403;
    case kEditToolBatchAddText:
        return 42407;
    case kEditToolBatchWatermark:
        return 42409;
    default:
        return 42349;
    }
}

// A control without a window is skipped, so the editor may call the functions built on this before
// the panel's controls exist.
void ShowControl(CWnd& control, BOOL show)
{
    if (control.GetSafeHwnd())
        control.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Skips a control without a window, as ShowControl does. Enabling and showing are independent: a
// button can be enabled while hidden and appear usable later.
void EnableControl(CWnd& control, BOOL enable)
{
    if (control.GetSafeHwnd())
        control.EnableWindow(enable);
}

} // namespace

// The plus and minus buttons have a handler for each row because a click handler of this form gets
// no argument telling which button was pressed.
BEGIN_MESSAGE_MAP(CEditToolPanel, CDialog)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_CTLCOLOR()
ON_WM_HSCROLL()
ON_BN_CLICKED(kBrightnessContrastButtonId, &CEditToolPanel::OnBrightnessContrast)
ON_BN_CLICKED(kColourBalanceButtonId, &CEditToolPanel::OnColorBalance)
ON_BN_CLICKED(kCropButtonId, &CEditToolPanel::OnCrop)
ON_BN_CLICKED(kResizeButtonId, &CEditToolPanel::OnResize)
ON_BN_CLICKED(kAngleButtonId, &CEditToolPanel::OnAdjustAngle)
ON_BN_CLICKED(kRedEyeButtonId, &CEditToolPanel::OnRedEye)
ON_BN_CLICKED(kArtFrameButtonId, &CEditToolPanel::OnArtFrame)
ON_BN_CLICKED(kFillColorId, &CEditToolPanel::OnFillColor)
ON_BN_CLICKED(kMoreFramesId, &CEditToolPanel::OnMoreFrames)
ON_CONTROL(CBN_CLOSEUP, kFramePagesId, &CEditToolPanel::OnFramePageCloseUp)
ON_BN_CLICKED(kBackgroundButtonId, &CEditToolPanel::OnBackground)
ON_BN_CLICKED(kComposeButtonId, &CEditToolPanel::OnCompose)
ON_BN_CLICKED(kImportPictureId, &CEditToolPanel::OnImportPicture)
ON_BN_CLICKED(kImportFaceId, &CEditToolPanel::OnImportFace)
ON_BN_CLICKED(kTakePhotoId, &CEditToolPanel::OnTakePhoto)
ON_BN_CLICKED(kWatermarkButtonId, &CEditToolPanel::OnAddWatermark)
ON_BN_CLICKED(kAddTextButtonId, &CEditToolPanel::OnAddText)
ON_BN_CLICKED(kChooseBackgroundId, &CEditToolPanel::OnChooseBackground)
ON_BN_CLICKED(kUndoId, &CEditToolPanel::OnUndo)
ON_BN_CLICKED(kRedoId, &CEditToolPanel::OnRedo)
ON_BN_CLICKED(kApplyId, &CEditToolPanel::OnApplyTool)
ON_BN_CLICKED(kCancelId, &CEditToolPanel::OnCancelTool)
ON_BN_CLICKED(kSaveId, &CEditToolPanel::OnSave)
ON_BN_CLICKED(kSaveAsId, &CEditToolPanel::OnSaveAs)
ON_BN_CLICKED(kBackId, &CEditToolPanel::OnBackToBrowsing)
ON_BN_CLICKED(kIncreaseValueIds[0], &CEditToolPanel::OnIncreaseValue1)
ON_BN_CLICKED(kIncreaseValueIds[1], &CEditToolPanel::OnIncreaseValue2)
ON_BN_CLICKED(kIncreaseValueIds[2], &CEditToolPanel::OnIncreaseValue3)
ON_BN_CLICKED(kDecreaseValueIds[0], &CEditToolPanel::OnDecreaseValue1)
ON_BN_CLICKED(kDecreaseValueIds[1], &CEditToolPanel::OnDecreaseValue2)
ON_BN_CLICKED(kDecreaseValueIds[2], &CEditToolPanel::OnDecreaseValue3)
ON_BN_CLICKED(kCropEdgesId, &CEditToolPanel::OnCropEdgesClicked)
ON_BN_CLICKED(kTurnLeftId, &CEditToolPanel::OnRotateLeft)
ON_BN_CLICKED(kTurnRightId, &CEditToolPanel::OnRotateRight)
ON_BN_CLICKED(kFlipId, &CEditToolPanel::OnFlipVertical)
ON_BN_CLICKED(kMirrorId, &CEditToolPanel::OnMirror)
END_MESSAGE_MAP()

CEditToolPanel::CEditToolPanel() : CDialog(IDD)
{
    // The brush is made once and kept as a member because OnCtlColor returns it again and again,
    // and the system paints with it after the handler has returned. A local brush would be gone by
    // then.
    m_backBrush.CreateSolidBrush(kPanelBackground);
}

// Defined here, where the view headers are included, because the header only forward-declares the
// views and a unique_ptr needs the complete type to delete its object.
CEditToolPanel::~CEditToolPanel() = default;

BOOL CEditToolPanel::PreCreateWindow(CREATESTRUCT& cs)
{
    // For a child window the menu field carries the control id instead of a menu. The cast through
    // an integer of pointer size widens the id before it becomes a handle.
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(IDD));
    return CDialog::PreCreateWindow(cs);
}

// Runs from CDialog::OnInitDialog and ties the template's controls to the members; before that the
// members have no window. The sliders are absent because they are not in the template:
// OnInitDialog creates them.
void CEditToolPanel::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kBackId, m_backButton);
    for (std::size_t index = 0; index < std::size(kToolButtons); ++index)
        DDX_Control(dx, static_cast<int>(kToolButtons[index].id), m_toolButtons[index]);
    DDX_Control(dx, kRotateToolId, m_rotateToolButton);
    DDX_Control(dx, kUndoId, m_undoButton);
    DDX_Control(dx, kRedoId, m_redoButton);
    DDX_Control(dx, kApplyId, m_applyButton);
    DDX_Control(dx, kCancelId, m_cancelButton);
    DDX_Control(dx, kSaveId, m_saveButton);
    DDX_Control(dx, kSaveAsId, m_saveAsButton);
    DDX_Control(dx, kChooseBackgroundId, m_backgroundButton);
    DDX_Control(dx, kTurnLeftId, m_turnLeftButton);
    DDX_Control(dx, kTurnRightId, m_turnRightButton);
    DDX_Control(dx, kFlipId, m_flipButton);
    DDX_Control(dx, kMirrorId, m_mirrorButton);
    constexpr int labels[] = {1222, 1224, 1225};
    for (int row = 0; row < 3; ++row) {
        DDX_Control(dx, labels[row], m_rows[row].label);
        DDX_Control(dx, static_cast<int>(kDecreaseValueIds[row]), m_rows[row].minus);
        DDX_Control(dx, static_cast<int>(kIncreaseValueIds[row]), m_rows[row].plus);
    }
    DDX_Control(dx, static_cast<int>(kAngleTextId), m_angleText);
    DDX_Control(dx, static_cast<int>(kCropEdgesId), m_cropEdgesBox);
    DDX_Control(dx, static_cast<int>(kFramePagesId), m_framePages);
    DDX_Control(dx, static_cast<int>(kFillColorId), m_fillColorButton);
    DDX_Control(dx, static_cast<int>(kMoreFramesId), m_moreFramesButton);
    DDX_Control(dx, static_cast<int>(kImportPictureId), m_importPictureButton);
    DDX_Control(dx, static_cast<int>(kImportFaceId), m_importFaceButton);
    DDX_Control(dx, static_cast<int>(kTakePhotoId), m_takePhotoButton);
}

// The order matters: the base call attaches the controls, then they get their pictures and
// starting visibility, then the side views are made. The first layout comes last because it
// positions all of these.
BOOL CEditToolPanel::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_tool = kEditToolNone;
    // A tooltip id of 0 means that the button gets no tooltip, as with the more frames and photo
    // buttons.
    const auto look = [](CHoverButton& button, UINT bitmap, int frames, UINT tooltip) {
        button.LoadStateBitmap(bitmap, frames);
        if (tooltip != 0)
            button.SetToolTipText(LoadStringResource(tooltip), TRUE);
    };
    look(m_backButton, 617, 4, 41313);
    for (std::size_t index = 0; index < std::size(kToolButtons); ++index)
        look(m_toolButtons[index], kToolButtons[index].bitmap, 4, kToolButtons[index].tooltip);
    look(m_undoButton, 628, 4, 41322);
    look(m_redoButton, 627, 4, 41323);
    look(m_applyButton, 629, 4, 41324);
    look(m_cancelButton, 630, 4, 41325);
    look(m_saveButton, 17, 4, 41414);
    look(m_saveAsButton, 16, 4, 41415);
    look(m_backgroundButton, 18, 3, 41416);
    look(m_turnLeftButton, 596, 4, 41240);
    look(m_turnRightButton, 597, 4, 41241);
    look(m_flipButton, 600, 4, 41244);
    look(m_mirrorButton, 226, 4, 42367);
    look(m_fillColorButton, 808, 4, 42263);
    look(m_moreFramesButton, 55, 4, 0);
    look(m_importPictureButton, 68, 3, 42261);
    look(m_importFaceButton, 67, 3, 42257);
    look(m_takePhotoButton, 810, 3, 0);
    constexpr UINT sliderIds[] = {1129, 1130, 1247};
    for (int row = 0; row < 3; ++row) {
        look(m_rows[row].plus, 650, 3, 41311);
        look(m_rows[row].minus, 649, 3, 41312);
        CBitmapSlider& slider = m_rows[row].slider;
        // The slider starts with an empty rectangle and without WS_VISIBLE, so it stays unseen
        // until it is placed and shown. SS_NOTIFY is the style that makes a static control take
        // mouse clicks instead of letting them through to its parent.
        slider.Create(u"", WS_CHILD | SS_NOTIFY, CRect(), this, sliderIds[row]);
        slider.SetChannelBitmaps(647, 0, FALSE, 0, 0, 0);
        slider.SetThumbBitmaps(633, 0, TRUE, RGB(255, 0, 255), 0, 0);
        slider.m_leftMargin = slider.m_rightMargin = 4;
        slider.m_topMargin = 4;
    }
    // The second and third rows start in the middle of their range, 30 of 0 to 60. The first row
    // is left out and keeps the slider's own defaults here.
    for (int row = 1; row < 3; ++row) {
        m_rows[row].slider.SetRangeMin(0);
        m_rows[row].slider.SetRangeMax(60);
        m_rows[row].slider.SetPos(30);
    }
    // Some of these ids have no member, so they are looked up by number, and an id that the
    // template lacks is passed over.
    for (const UINT id : kLaterControls) {
        if (CWnd* control = GetDlgItem(static_cast<int>(id)))
            control->ShowWindow(SW_HIDE);
    }
    // These three are disabled as well as hidden. Showing them later is not enough:
    // EnableActionButtons has to enable them once the editor reports its state.
    for (CWnd* hidden : std::initializer_list<CWnd*>{&m_undoButton, &m_redoButton, &m_saveButton}) {
        hidden->ShowWindow(SW_HIDE);
        hidden->EnableWindow(FALSE);
    }
    // These are hidden but not disabled, so showing them is enough to make them usable.
    for (CWnd* hidden : std::initializer_list<CWnd*>{&m_saveAsButton, &m_cropEdgesBox, &m_angleText, &m_backButton,
             &m_rotateToolButton, &m_framePages, &m_fillColorButton, &m_moreFramesButton})
        hidden->ShowWindow(SW_HIDE);
    ShowRows(0);
    ShowTurnButtons(FALSE);
    m_applyButton.EnableWindow(FALSE);
    m_cancelButton.EnableWindow(FALSE);
    CreateSideViews();
    CreateBatchViews();
    // The unique_ptr covers the view until its window exists. If creation fails, m_backgroundView
    // stays null, which OnSize, CloseToolPage and ShowBackgroundButton test for.
    auto backgroundView = std::make_unique<CViewBackGroundImages>();
    if (backgroundView->Create(nullptr, nullptr, WS_CHILD, CRect(), this, CViewBackGroundImages::kId))
        m_backgroundView = backgroundView.release(); // from here its window owns it
    // Until this is set OnSize returns early, because size messages can arrive during creation
    // when the controls have no windows yet. The direct call below makes up for the layouts
    // skipped so far.
    m_created = TRUE;
    CRect client;
    GetClientRect(&client);
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
    return TRUE;
}

// Paints the whole client area and returns TRUE so that no default erasing follows. In a client
// area of 200 by 600 the band covers y 0 to 25 and the fill starts at 25 with a height of 575. The
// caption comes last because it lies on the band. Its text follows m_tool, so a change of tool
// shows up at the next erase.
BOOL CEditToolPanel::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    CRect band(0, 0, client.right, kCaptionBandHeight);
    DrawStretchedBitmap(dc, &band, kCaptionBandBitmap);
    dc->FillSolidRect(0, kCaptionBandHeight, client.Width(), client.Height() - kCaptionBandHeight, kPanelBackground);
    CRect caption(0, kCaptionTop, client.right, kCaptionBandHeight);
    DrawPaneCaption(dc, &caption, CaptionOfTool(m_tool));
    return TRUE;
}

// Edit boxes keep the system's colours. Other controls get a transparent text background and the
// panel's brush, so that no differently coloured box appears behind their text.
HBRUSH CEditToolPanel::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    if (ctlColor == CTLCOLOR_EDIT)
        return CDialog::OnCtlColor(dc, window, ctlColor);
    if (ctlColor == CTLCOLOR_STATIC)
        dc->SetTextColor(RGB(57, 105, 153));
    dc->SetBkMode(TRANSPARENT);
    return m_backBrush;
}

// Windows reports the rectangle in screen coordinates, while the layout code works in the panel's
// client coordinates, hence the conversion.
CRect CEditToolPanel::PlaceOf(CWnd& control)
{
    CRect rect;
    control.GetWindowRect(&rect);
    ScreenToClient(&rect);
    return rect;
}

void CEditToolPanel::MoveTo(CWnd& control, int x, int y)
{
    control.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Lays the panel out from top to bottom. Several places are derived from controls moved earlier in
// the same call, so the steps can't be reordered freely.
void CEditToolPanel::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (!m_created)
        return;
    // The first button's height is the step for the whole column. With a height of 30 the buttons
    // stand at y 32, 62, 92 and so on, which leaves one step free at the top.
    const int height = PlaceOf(m_toolButtons[0]).Height();
    for (std::size_t index = 0; index < std::size(kToolButtons); ++index)
        MoveTo(m_toolButtons[index], 0, static_cast<int>(index + 1) * height + 2);

    // Centres the pair with a gap of 20. For a panel 200 wide and buttons 60 wide, x1 is (200 -
    // 120 - 20) / 2 = 30 and x2 is 110, leaving 30 on both sides.
    const CRect undo = PlaceOf(m_undoButton);
    const int x1 = (cx - 2 * undo.Width() - 20) / 2;
    const int x2 = x1 + undo.Width() + 20;
    MoveTo(m_undoButton, x1, cy - 70);
    MoveTo(m_redoButton, x2, cy - 70);
    // Save and Save As take the size of Undo and stand 10 below it. With a height of 24 they reach
    // from cy - 36 to cy - 12.
    m_saveButton.SetWindowPos(nullptr, x1, cy - 70 + undo.Height() + 10, undo.Width(), undo.Height(), SWP_NOZORDER);
    m_saveAsButton.SetWindowPos(nullptr, x2, cy - 70 + undo.Height() + 10, undo.Width(), undo.Height(), SWP_NOZORDER);

    const int applyWidth = PlaceOf(m_applyButton).Width();
    const int cancelX = (cx - 2 * applyWidth - 20) / 2;
    // This is the same height as the second tool button, so the tool column has to be hidden while
    // Cancel and Apply are shown.
    MoveTo(m_cancelButton, cancelX, 2 * height + 2);
    MoveTo(m_applyButton, cancelX + applyWidth + 20, 2 * height + 2);
    // Reads the place of Cancel, so it has to come after Cancel was moved.
    MoveTo(m_backgroundButton, cancelX + applyWidth + 20, PlaceOf(m_cancelButton).bottom + 20);
    if (m_backgroundView) {
        // Between the background button and the undo buttons, the width of the panel.
        const int top = PlaceOf(m_backgroundButton).bottom + 20;
        // The chooser ends at cy - 80, 10 above Undo. With cy 600 and top 200 its height is 320.
        // In a very low panel the difference would be negative, so it is held at 0.
        m_backgroundView->SetWindowPos(nullptr, 3, top, cx - 6, std::max(0, cy - 80 - top), SWP_NOZORDER);
    }
    LayoutRows();
    LayoutSideViews(cx, cy);
    Redraw();
}

// Stops at the first view that cannot be created; the pointers of that view and of those after it
// stay null, so users of the views test for null.
void CEditToolPanel::CreateSideViews()
{
    // Their windows own the views from their creation on.
    auto frameView = std::make_unique<CViewPhotoFrame>();
    if (!frameView->Create(nullptr, nullptr, WS_CHILD, CRect(), this, CViewPhotoFrame::kId))
        return;
    m_frameView = frameView.release();
    // Normally a frame window triggers a view's initial update. These views sit directly in the
    // panel, so it is called by hand once the window exists.
    m_frameView->OnInitialUpdate();
    auto tipsView = std::make_unique<CViewPicTips>();
    if (!tipsView->Create(nullptr, nullptr, WS_CHILD, CRect(), this, CViewPicTips::kId))
        return;
    m_tipsView = tipsView.release();
    m_tipsView->OnInitialUpdate();
    auto resizeView = std::make_unique<CViewResize>();
    if (!resizeView->Create(CViewResize::IDD, this))
        return;
    resizeView->ShowWindow(SW_HIDE);
    resizeView->SetApplyButton(&m_applyButton);
    // Unlike the frame and tips views, the resize view stays owned by the panel through its
    // unique_ptr.
    m_resizeView = std::move(resizeView);
    CreateMarkViews();
}

void CEditToolPanel::LayoutSideViews(int cx, int cy)
{
    const int cancelBottom = PlaceOf(m_cancelButton).bottom;
    if (m_resizeView) {
        // Centres the view in the space below Cancel at about three quarters of its height. With
        // cy 600 and cancelBottom 100, 500 * 7 / 8 is 437, so top is 163, bottom is 537 and the
        // height is 374, with 63 free above and below.
        const int top = cy - (cy - cancelBottom) * 7 / 8;
        const int bottom = cancelBottom + cy - top;
        m_resizeView->SetWindowPos(nullptr, 30, top, cx - 35, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    LayoutFrameControls(cx, cy);
    LayoutMarkViews(cx, cy);
    LayoutBatchViews(cx, cy);
    if (m_tipsView) {
        // Where the background tool's file button would be, and 20 pixels below it.
        const int top = cancelBottom + 20 + PlaceOf(m_cancelButton).Height() + 20;
        m_tipsView->SetWindowPos(nullptr, 3, top, cx - 6, std::max(0, cy - 40 - top), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// RDW_UPDATENOW paints before the call returns, so a new caption is visible before the editor
// starts on what may be long work for a tool.
void CEditToolPanel::Redraw()
{
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// --- What the editor calls.

void CEditToolPanel::EnableActionButtons(const int* state)
{
    if (!state)
        return;
    EnableControl(m_saveButton, state[0] != 0);
    EnableControl(m_undoButton, state[0] != 0);
    EnableControl(m_redoButton, state[1] != 0);
}

void CEditToolPanel::ShowToolControls(BOOL show)
{
    for (CHoverButton& button : m_toolButtons)
        ShowControl(button, show);
    if (m_stickerButton)
        EnableControl(*m_stickerButton, show);
}

// Leaves m_tool and the side views as they are; CloseToolPage resets those. Undo, Redo and Save
// are shown but keep the enabled state last set by EnableActionButtons, while Save As follows the
// flag.
void CEditToolPanel::ResetToolPage(BOOL enable)
{
    ShowToolControls(enable);
    ShowRows(0);
    ShowControl(m_applyButton, FALSE);
    ShowControl(m_cancelButton, FALSE);
    ShowActionButtons();
    EnableControl(m_saveAsButton, enable);
}

// Can be called whatever tool was open, since it hides the controls of all of them and tests each
// side view. It does not bring back Undo, Redo and the save buttons: OnApplyTool and OnCancelTool
// do that.
void CEditToolPanel::CloseToolPage()
{
    // Cleared before the repaint, which reads it for the caption and would otherwise draw the old
    // tool's name.
    m_tool = kEditToolNone;
    Redraw();
    ShowToolControls(TRUE);
    ShowRows(0);
    ShowTurnButtons(FALSE);
    for (CWnd* hidden : std::initializer_list<CWnd*>{
             &m_cropEdgesBox, &m_angleText, &m_applyButton, &m_cancelButton, &m_backgroundButton})
        ShowControl(*hidden, FALSE);
    if (m_resizeView)
        m_resizeView->ShowWindow(SW_HIDE);
    CloseMarkViews();
    if (m_frameView) {
        m_frameView->ShowWindow(SW_HIDE);
        m_frameView->ClearFrames();
    }
    for (CWnd* hidden : std::initializer_list<CWnd*>{&m_framePages, &m_fillColorButton, &m_moreFramesButton,
             &m_importPictureButton, &m_importFaceButton, &m_takePhotoButton})
        ShowControl(*hidden, FALSE);
    if (m_tipsView) {
        m_tipsView->ShowWindow(SW_HIDE);
        m_tipsView->ClearTip();
    }
    if (m_backgroundView) {
        // Emptying the chooser also makes the next ShowBackgroundButton read the folders again, as
        // that is done when there are no tiles.
        m_backgroundView->ClearTiles();
        m_backgroundView->ShowWindow(SW_HIDE);
    }
    CloseBatchViews();
}

void CEditToolPanel::SetResizeSource(int width, int height)
{
    if (!m_resizeView)
        return;
    m_resizeView->SetPictureSize(width, height);
    m_resizeView->ShowWindow(SW_SHOW);
}

// The size array needs room for two values. Without the resize view the size comes back as 0 by 0
// and fillAndCrop is left untouched, so a caller has to initialise it.
void CEditToolPanel::GetResizeTarget(int* size, int* fillAndCrop) const
{
    if (m_resizeView) {
        m_resizeView->GetTargetSize(size, fillAndCrop);
        return;
    }
    size[0] = 0;
    size[1] = 0;
}

void CEditToolPanel::ShowBackgroundButton(BOOL show)
{
    ShowControl(m_backgroundButton, show);
    if (!m_backgroundView)
        return;
    // The folders are read when the chooser is first shown in a tool page; later calls in the same
    // page keep the tiles. Hiding does not read anything.
    if (show && m_backgroundView->GetTileCount() == 0) {
        for (const CString& folder : OfferedPictureFolders(kBackgroundsFolder))
            m_backgroundView->AddFolder(folder);
    }
    m_backgroundView->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CEditToolPanel::EnableApply(BOOL enable)
{
    EnableControl(m_applyButton, enable);
}

// Visibility counts the parents too, so this is false while the whole panel is hidden, even if
// Apply itself is set to be shown.
BOOL CEditToolPanel::IsApplyPending() const
{
    return m_applyButton.GetSafeHwnd() && m_applyButton.IsWindowVisible() && m_applyButton.IsWindowEnabled();
}

BOOL CEditToolPanel::IsCancelAvailable() const
{
    return m_cancelButton.GetSafeHwnd() && m_cancelButton.IsWindowVisible() && m_cancelButton.IsWindowEnabled();
}

BOOL CEditToolPanel::IsCropEdgesChecked() const
{
    return m_cropEdgesBox.GetSafeHwnd() && m_cropEdgesBox.GetCheck() == BST_CHECKED;
}

// --- Opening and closing tool pages.

void CEditToolPanel::SelectTool(int tool)
{
    // Set before the repaint, which takes the caption from it. Sending WM_EDIT_TOOL is left to
    // each tool's handler, because its order relative to BeginToolPage differs between tools.
    m_tool = tool;
    Redraw();
}

void CEditToolPanel::BeginToolPage()
{
    m_savedAs = 0;
    // Each page starts with Apply disabled. A handler whose tool can be applied at once has to
    // enable it after this method, since an earlier enabling is undone here.
    m_applyButton.EnableWindow(FALSE);
    m_applyButton.ShowWindow(SW_SHOW);
    m_cancelButton.EnableWindow(TRUE);
    m_cancelButton.ShowWindow(SW_SHOW);
    // The tool button just pressed can be hidden while the page is open, so the keyboard focus is
    // moved away from it.
    SetFocus();
    for (CWnd* hidden : std::initializer_list<CWnd*>{&m_saveButton, &m_saveAsButton, &m_undoButton, &m_redoButton})
        hidden->ShowWindow(SW_HIDE);
    m_rows[0].slider.ShowWindow(SW_HIDE);
    // SetResizeSource may have shown this view already, so OnResize shows it again after calling
    // this method.
    if (m_resizeView)
        m_resizeView->ShowWindow(SW_HIDE);
}

void CEditToolPanel::ShowActionButtons()
{
    for (CWnd* shown : std::initializer_list<CWnd*>{&m_undoButton, &m_redoButton, &m_saveButton, &m_saveAsButton})
        ShowControl(*shown, TRUE);
}

// The message is sent synchronously, so the editor has finished its preparation when the page is
// built. Apply is enabled last because BeginToolPage disables it.
void CEditToolPanel::OnBrightnessContrast()
{
    SelectTool(kEditToolBrightnessContrast);
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolBrightnessContrast, 0);
    BeginToolPage();
    SetUpRows(kEditToolBrightnessContrast);
    m_applyButton.EnableWindow(TRUE);
}

void CEditToolPanel::OnColorBalance()
{
    SelectTool(kEditToolColorBalance);
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolColorBalance, 0);
    BeginToolPage();
    SetUpRows(kEditToolColorBalance);
    m_applyButton.EnableWindow(TRUE);
}

void CEditToolPanel::OnCrop()
{
    SelectTool(kEditToolCrop);
    // Here the page is begun before the editor is told, so whatever the editor does to Apply while
    // handling the message is not undone by BeginToolPage.
    BeginToolPage();
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolCrop, 0);
    ShowTip(kCropTip);
}

void CEditToolPanel::OnResize()
{
    if (!m_resizeView)
        return;
    SelectTool(kEditToolResize);
    // Comes before the message so that a picture size the editor passes in while handling it
    // arrives with the coupling suspended.
    m_resizeView->SuspendCoupling(TRUE);
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolResize, 0);
    BeginToolPage();
    m_resizeView->LoadSettings();
    m_resizeView->ShowWindow(SW_SHOW);
}

// Apply stays disabled when this page opens, unlike with the brightness and colour tools.
void CEditToolPanel::OnAdjustAngle()
{
    SelectTool(kEditToolAngle);
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolAngle, 0);
    BeginToolPage();
    ShowTurnButtons(TRUE);
    SetUpRows(kEditToolAngle);
}

void CEditToolPanel::OnRedEye()
{
    SelectTool(kEditToolRedEye);
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolRedEye, 0);
    ShowTip(kRedEyeTip);
    BeginToolPage();
}

void CEditToolPanel::ShowTip(UINT bitmap)
{
    if (!m_tipsView)
        return;
    m_tipsView->SetTipBitmap(bitmap);
    m_tipsView->ShowWindow(SW_SHOW);
    // If the view was already visible, showing it causes no repaint, and the previous tool's
    // picture would remain.
    m_tipsView->Invalidate();
}

void CEditToolPanel::OnBackground()
{
    SelectTool(kEditToolBackground);
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolBackground, 0);
    BeginToolPage();
    // The tip fills the area in which the background chooser appears once ShowBackgroundButton
    // shows it.
    ShowTip(kBackgroundTip);
}

void CEditToolPanel::OnUndo()
{
    // Undo and redo travel as tool numbers in the same message but open no page, so m_tool and the
    // caption stay unchanged.
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolUndo, 0);
    SetFocus();
}

void CEditToolPanel::OnRedo()
{
    GetParent()->SendMessage(WM_EDIT_TOOL, kEditToolRedo, 0);
    SetFocus();
}

void CEditToolPanel::OnApplyTool()
{
    // Rejected resize values end the handler here: the editor is not told and the page stays open
    // for correction.
    if (m_tool == kEditToolResize && (!m_resizeView || !m_resizeView->ValidateAndSave()))
        return;
    // The buttons are shown before the editor is told, so changes it makes to them while finishing
    // the tool stay in force. OnCancelTool works the other way round and shows them after the
    // editor is done.
    ShowActionButtons();
    GetParent()->SendMessage(WM_FINISH_EDIT_TOOL, 1, 0);
}

void CEditToolPanel::OnCancelTool()
{
    GetParent()->SendMessage(WM_FINISH_EDIT_TOOL, 0, 0);
    ShowActionButtons();
}

void CEditToolPanel::OnBackToBrowsing()
{
    // Leaving the editor is the main window's work. With a high word and an lParam of 0 the
    // message looks like a menu command, and it carries a different id from that of the button
    // itself.
    GetParent()->SendMessage(WM_COMMAND, command_ids::kShowSinglePictureCommand, 0);
}
