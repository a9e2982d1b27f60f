// CEditToolPanel: the adjustment rows and the picture commands (turns, save, save as), and the keys the panel
// passes to the main window.

#include "EditToolPanel.h"

#include "FileDlgEx.h"
#include "PictureEditor.h"
#include "ScrollBar.h"
#include "StringTable.h"
#include "VirtualKeys.h"

#include <algorithm>

namespace {

constexpr int kAdjustLimit = 255;
constexpr int kContrastLimit = 100;
// In slider steps, not in the angle's own unit: 450 steps of kAngleStep give a range of -45.0 to
// 45.0.
constexpr int kAngleLimit = 450;
constexpr float kAngleStep = 0.1F;
constexpr int kRowSpacing = 30;
constexpr int kTurnColumnLeft = 50;
constexpr int kTurnColumnRight = 120;
constexpr int kTurnRowSpacing = 50;
// Titles of the picture file dialogs.
constexpr UINT kChooseBackgroundTitle = 41408;
constexpr UINT kImportPictureTitle = 42261;

// The row's label and range for the tool; a label of 0 leaves the row hidden.
struct RowSetup {
    UINT label;
    int limit;
};

// Used rows must come first: SetUpRows only counts the labelled ones and ShowRows shows that many
// from the top, so a gap would show the wrong row.
struct ToolRows {
    int tool;
    RowSetup rows[3];
};

constexpr ToolRows kToolRows[] = {
    {kEditToolBrightnessContrast, {{41385, kAdjustLimit}, {41380, kContrastLimit}, {0, 0}}},
    {kEditToolColorBalance, {{41381, kAdjustLimit}, {41382, kAdjustLimit}, {41386, kAdjustLimit}}},
    {kEditToolAngle, {{41379, kAngleLimit}, {0, 0}, {0, 0}}},
};

// The result points into the static table and must not be freed. It is null for a tool without
// adjustment rows.
const ToolRows* RowsOfTool(int tool)
{
    const auto found = std::find_if(
        std::begin(kToolRows), std::end(kToolRows), [tool](const ToolRows& rows) { return rows.tool == tool; });
    return found == std::end(kToolRows) ? nullptr : found;
}

} // namespace

// Shows the first count rows and hides the rest, so 0 hides all three. Controls whose window does
// not exist yet are passed over.
void CEditToolPanel::ShowRows(int count)
{
    for (int row = 0; row < 3; ++row) {
        const int show = row < count ? SW_SHOW : SW_HIDE;
        for (CWnd* control : std::initializer_list<CWnd*>{
                 &m_rows[row].label, &m_rows[row].minus, &m_rows[row].slider, &m_rows[row].plus}) {
            if (control->GetSafeHwnd())
                control->ShowWindow(show);
        }
    }
}

void CEditToolPanel::ShowTurnButtons(BOOL show)
{
    for (CWnd* button :
        std::initializer_list<CWnd*>{&m_turnLeftButton, &m_turnRightButton, &m_flipButton, &m_mirrorButton}) {
        if (button->GetSafeHwnd())
            button->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

// Does nothing for a tool without an entry in kToolRows, leaving the rows as they were. m_tool
// must already hold the same tool, since LayoutRows chooses the layout by m_tool and not by this
// argument.
void CEditToolPanel::SetUpRows(int tool)
{
    const ToolRows* setup = RowsOfTool(tool);
    if (!setup)
        return;
    int shown = 0;
    for (int row = 0; row < 3; ++row) {
        m_values[row] = 0;
        const RowSetup& rowSetup = setup->rows[row];
        if (rowSetup.label == 0)
            continue;
        ++shown;
        m_rows[row].label.SetWindowText(LoadStringResource(rowSetup.label));
        CBitmapSlider& slider = m_rows[row].slider;
        // The range is symmetric, so position 0 is its middle and means no change.
        slider.SetRangeMin(-rowSetup.limit);
        slider.SetRangeMax(rowSetup.limit);
        slider.SetPos(0);
    }
    ShowRows(shown);
    const BOOL angle = tool == kEditToolAngle;
    if (angle) {
        m_angle = 0;
        m_angleText.SetWindowText(LoadStringResource(41383));
        m_cropEdgesBox.SetCheck(BST_UNCHECKED);
    }
    m_angleText.ShowWindow(angle ? SW_SHOW : SW_HIDE);
    m_cropEdgesBox.ShowWindow(angle ? SW_SHOW : SW_HIDE);
    LayoutRows();
    Redraw();
}

// --- Placing the rows.

void CEditToolPanel::LayoutRows()
{
    switch (m_tool) {
    case kEditToolBrightnessContrast:
        LayoutBrightnessControls();
        break;
    case kEditToolColorBalance:
        LayoutColorControls();
        break;
    case kEditToolAngle:
        LayoutAngleControls();
        break;
    default:
        break;
    }
}

void CEditToolPanel::LayoutBrightnessControls()
{
    CRect client;
    GetClientRect(&client);
    const int cancelBottom = PlaceOf(m_cancelButton).bottom;
    // Each control is placed from the actual rectangle of the one before it, so the order of the
    // moves matters and a wider label pushes the rest of its row to the right.
    const auto placeRow = [this](ValueRow& row, int x, int y, int minusGap) {
        MoveTo(row.label, x, y);
        const CRect label = PlaceOf(row.label);
        MoveTo(row.minus, label.right + minusGap, label.top + 1);
        const CRect minus = PlaceOf(row.minus);
        MoveTo(row.slider, minus.right + 1, minus.top - 6);
        const CRect slider = PlaceOf(row.slider);
        MoveTo(row.plus, slider.right + 1, slider.top + 4);
    };
    const int minusGap = m_tool == kEditToolColorBalance ? 0 : 2;
    // The rows are stacked upwards from the middle of the space below Cancel. With a height of 600
    // and Cancel ending at 200, row 0 lies at 400, row 1 at 370 and row 2 at 340.
    placeRow(m_rows[0], 10, client.Height() - (client.Height() - cancelBottom) / 2, minusGap);
    const CRect first = PlaceOf(m_rows[0].label);
    placeRow(m_rows[1], first.left, first.top - kRowSpacing, minusGap);
    if (m_tool == kEditToolColorBalance) {
        const CRect second = PlaceOf(m_rows[1].label);
        placeRow(m_rows[2], second.left, second.top - kRowSpacing, minusGap);
    }
}

void CEditToolPanel::LayoutColorControls()
{
    // The rows of brightness and contrast with a third above them; from the top they read red, green, blue.
    LayoutBrightnessControls();
}

void CEditToolPanel::LayoutAngleControls()
{
    CRect client;
    GetClientRect(&client);
    const int height = client.Height();
    const int cancelBottom = PlaceOf(m_cancelButton).bottom;
    ValueRow& row = m_rows[0];
    // A fifth of the way down the space below Cancel: with height 600 and Cancel ending at 200
    // this is 280. The turn buttons use the same proportion below the crop box.
    MoveTo(row.minus, 20, height - (height - cancelBottom) * 4 / 5);
    const CRect minus = PlaceOf(row.minus);
    MoveTo(row.slider, minus.right + 1, minus.top - 6);
    MoveTo(m_cropEdgesBox, minus.left, minus.bottom + 60);
    const int boxBottom = PlaceOf(m_cropEdgesBox).bottom;
    const int y = height - (height - boxBottom) * 4 / 5;
    MoveTo(m_turnRightButton, kTurnColumnLeft, y);
    MoveTo(m_turnLeftButton, kTurnColumnRight, y);
    MoveTo(m_flipButton, kTurnColumnLeft, y + kTurnRowSpacing);
    MoveTo(m_mirrorButton, kTurnColumnRight, y + kTurnRowSpacing);
    const CRect slider = PlaceOf(row.slider);
    MoveTo(row.plus, slider.right + 1, slider.top + 5);
    MoveTo(row.label, minus.left, minus.top - kRowSpacing);
    const CRect label = PlaceOf(row.label);
    MoveTo(m_angleText, label.right + 10, label.top);
}

// --- The values.

void CEditToolPanel::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    // All the sliders are read, because nothing here looks at which bar sent the message.
    for (int row = 0; row < 3; ++row)
        m_values[row] = m_rows[row].slider.GetPos();
    // Every step of a drag arrives as a thumb position, so the preview follows the mouse.
    if (code == SB_THUMBPOSITION)
        NotifyAdjustment();
    CDialog::OnHScroll(code, position, bar);
}

// These limits must agree with kToolRows; otherwise the plus and minus buttons would stop at a
// different value than the slider. Index 1, for example, gives 100 for contrast but 255 for the
// colour balance.
int CEditToolPanel::ValueLimit(int index) const
{
    if (index == 0)
        return m_tool == kEditToolAngle ? kAngleLimit : kAdjustLimit;
    if (index == 1)
        return m_tool == kEditToolBrightnessContrast ? kContrastLimit : kAdjustLimit;
    return kAdjustLimit;
}

// Moves a value by one plus or minus click. At the limit the value stays put, so 255 plus 1
// remains 255, yet the adjustment is still announced.
void CEditToolPanel::StepValue(int index, int step)
{
    const int limit = ValueLimit(index);
    m_values[index] = std::clamp(m_values[index] + step, -limit, limit);
    m_rows[index].slider.SetPos(m_values[index]);
    NotifyAdjustment();
}

void CEditToolPanel::NotifyAdjustment()
{
    switch (m_tool) {
    case kEditToolBrightnessContrast:
        // The parent receives the address of the panel's own array, not a copy. SendMessage
        // returns only after the parent has handled it.
        GetParent()->SendMessage(WM_EDIT_BRIGHTNESS_PREVIEW, reinterpret_cast<WPARAM>(m_values), 0);
        break;
    case kEditToolColorBalance:
        GetParent()->SendMessage(WM_EDIT_COLOR_PREVIEW, reinterpret_cast<WPARAM>(m_values), 0);
        break;
    case kEditToolAngle: {
        m_applyButton.EnableWindow(TRUE);
        // Slider position 123 becomes 12.3, which the text shows with one decimal.
        m_angle = static_cast<float>(m_values[0]) * kAngleStep;
        CString text;
        text.Format(u"%.1f", static_cast<double>(m_angle));
        m_angleText.SetWindowText(text);
        // The flag in lParam is inverted: 0 when the crop box is checked, 1 when it is not.
        GetParent()->SendMessage(
            WM_EDIT_ANGLE_CHANGED, reinterpret_cast<WPARAM>(&m_angle), IsCropEdgesChecked() ? 0 : 1);
        if (m_values[0] == 0)
            m_applyButton.EnableWindow(FALSE);
        break;
    }
    default:
        break;
    }
}

void CEditToolPanel::OnIncreaseValue1()
{
    StepValue(0, 1);
}

void CEditToolPanel::OnIncreaseValue2()
{
    StepValue(1, 1);
}

void CEditToolPanel::OnIncreaseValue3()
{
    StepValue(2, 1);
}

void CEditToolPanel::OnDecreaseValue1()
{
    StepValue(0, -1);
}

void CEditToolPanel::OnDecreaseValue2()
{
    StepValue(1, -1);
}

void CEditToolPanel::OnDecreaseValue3()
{
    StepValue(2, -1);
}

// Sends the current angle again so that the parent learns of the changed crop flag. The angle
// itself, its text and the Apply button need no update for that.
void CEditToolPanel::OnCropEdgesClicked()
{
    m_values[0] = m_rows[0].slider.GetPos();
    m_angle = static_cast<float>(m_values[0]) * kAngleStep;
    GetParent()->SendMessage(WM_EDIT_ANGLE_CHANGED, reinterpret_cast<WPARAM>(&m_angle), IsCropEdgesChecked() ? 0 : 1);
}

// --- The picture commands.

void CEditToolPanel::SendTurn(UINT message)
{
    GetParent()->SendMessage(message, 0, 0);
    m_applyButton.EnableWindow(TRUE);
}

void CEditToolPanel::OnRotateLeft()
{
    SendTurn(WM_ROTATE_LEFT);
}

void CEditToolPanel::OnRotateRight()
{
    SendTurn(WM_ROTATE_RIGHT);
}

void CEditToolPanel::OnFlipVertical()
{
    SendTurn(WM_FLIP_VERTICAL);
}

void CEditToolPanel::OnMirror()
{
    SendTurn(WM_FLIP_HORIZONTAL);
}

void CEditToolPanel::OnSave()
{
    GetParent()->SendMessage(WM_COMMAND, command_ids::kSaveEditedPictureCommand, 0);
}

// Returns an empty string when the dialog is cancelled, which callers must test for. The folder
// and caption live in locals because m_ofn keeps bare pointers to their text, which must stay
// valid until DoModal returns.
CString CEditToolPanel::ChoosePictureFile(UINT title)
{
    const CString folder = m_editor ? m_editor->EditedPictureFolder() : CString();
    const CString caption = LoadStringResource(title);
    CFileDlgEx dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kPictureFileFilter, nullptr);
    // Filter indexes count from 1, so this preselects the third entry of kPictureFileFilter.
    dialog.m_ofn.nFilterIndex = 3;
    dialog.m_ofn.lpstrTitle = caption.GetString();
    if (!folder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = folder.GetString();
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

void CEditToolPanel::OnChooseBackground()
{
    const CString path = ChoosePictureFile(kChooseBackgroundTitle);
    // Passing the address of a local works only because SendMessage waits for the handler; a
    // posted message would arrive after path is gone.
    if (!path.IsEmpty())
        GetParent()->SendMessage(WM_EDIT_BACKGROUND_CHOSEN, reinterpret_cast<WPARAM>(&path), 0);
}

void CEditToolPanel::OnImportPicture()
{
    // Set before the dialog opens, so the kind stays changed even if the user cancels.
    m_importKind = kImportPictureByPath;
    const CString path = ChoosePictureFile(kImportPictureTitle);
    if (!path.IsEmpty())
        GetParent()->SendMessage(WM_EDIT_IMPORT_PICTURE, reinterpret_cast<WPARAM>(&path), m_importKind);
}

void CEditToolPanel::OnImportFace()
{
    // Only records the kind and hands over to the editor; unlike the import by path, no message is
    // sent from here.
    m_importKind = kImportFaceKind;
    if (m_editor)
        m_editor->OfferFacesForImport();
}

void CEditToolPanel::OnTakePhoto()
{
    GetParent()->SendMessage(WM_COMMAND, command_ids::kWebcamCaptureCommand, 0);
}

void CEditToolPanel::OnSaveAs()
{
    // Cleared first, so that a cancelled or failed save, or a missing editor, leaves 0 and not the
    // result of an earlier save.
    m_savedAs = 0;
    if (m_editor && m_editor->SaveAsWithDialog())
        m_savedAs = 1;
}

// Enter and Escape go to the parent and are swallowed here. Otherwise the dialog's default
// handling would turn them into OK and Cancel, which can close the panel.
BOOL CEditToolPanel::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        GetParent()->SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}
