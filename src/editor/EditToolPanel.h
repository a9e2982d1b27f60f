#pragma once
// The picture editor's tool panel, the column beside the editor view: the tool buttons, Apply and Cancel, Undo,
// Redo, Save and Save As, and for the adjustment tools their value rows (label, minus button, slider, plus
// button) and the turn buttons. A tool button opens the tool's page and tells the main window (its parent)
// with WM_EDIT_TOOL; the rows send their values with WM_EDIT_BRIGHTNESS_PREVIEW, WM_EDIT_COLOR_PREVIEW and
// WM_EDIT_ANGLE_CHANGED; Apply and Cancel end the page with WM_FINISH_EDIT_TOOL. The editor calls back to
// enable and show the buttons. The panel never touches a picture. User-interface thread only.

#include "BitmapSlider.h"
#include "Button.h"
#include "Dialog.h"
#include "EditTool.h"
#include "FlatStyleComboBox.h"
#include "Gdi.h"
#include "HoverButton.h"
#include "Static.h"

#include <memory>

class CBatAddWordView;
class CBatWaterMarkView;
class CPictureEditor;
class CViewPhotoFrame;
class CViewPicTips;
class CViewResize;
class CViewBackGroundImages;
class CWaterMarkView;
class CAddWordView;

class CEditToolPanel : public CDialog {
public:
    static constexpr UINT IDD = 136;
    // The action buttons, which the main window's editor menu and clicks also reach.
    static constexpr UINT kUndoId = 1052;
    static constexpr UINT kRedoId = 1056;
    static constexpr UINT kApplyId = 1058;
    static constexpr UINT kCancelId = 1060;

    CEditToolPanel();
    ~CEditToolPanel() override;

    // The editor whose picture the panel's save-as writes; the main window sets it.
    void SetEditor(CPictureEditor* editor) { m_editor = editor; }
    // The photo-sticker button of the main window's toolbar, which goes with the tool buttons.
    void SetStickerButton(CWnd* button) { m_stickerButton = button; }

    // --- What the editor calls.
    // Save and Undo by the first value, Redo by the second; nothing for null.
    void EnableActionButtons(const int* state);
    // The eleven tool buttons, and the main window's photo-sticker button, shown (enabled) or hidden.
    void ShowToolControls(BOOL show);
    // Entering the editor: the tool column by the flag, the tool page closed, Undo, Redo, Save and Save As shown.
    void ResetToolPage(BOOL enable);
    // A tool page ended: the panel back to its tool column.
    void CloseToolPage();
    // The resize tool's side view gets the picture's size and gives the size to resize to.
    void SetResizeSource(int width, int height);
    void GetResizeTarget(int* size, int* fillAndCrop) const;
    void EnableApply(BOOL enable);
    // Apply shown and enabled: a tool waits to be applied.
    BOOL IsApplyPending() const;
    BOOL IsCancelAvailable() const;
    BOOL IsCropEdgesChecked() const;
    // The background tool's "选择背景..." button and the background chooser below it, shown once a cut-out exists;
    // the chooser holds the pictures of the "Backgrounds" folders, the program folder's own before those shipped
    // beside the program.
    void ShowBackgroundButton(BOOL show);
    int GetTool() const { return m_tool; }
    CViewResize* GetResizeView() const { return m_resizeView.get(); }
    // The frame chooser; null when it could not be made.
    CViewPhotoFrame* GetFrameView() const { return m_frameView; }
    CViewPicTips* GetTipsView() const { return m_tipsView; }
    // The watermark and add-text side views; null when they could not be made.
    CWaterMarkView* GetWatermarkView() const { return m_watermarkView.get(); }
    CAddWordView* GetAddTextView() const { return m_addTextView.get(); }
    // The batch watermark side view; null when it could not be made.
    CBatWaterMarkView* GetBatchWatermarkView() const { return m_batchWatermarkView.get(); }
    // The batch add-text side view; null when it could not be made.
    CBatAddWordView* GetBatchAddTextView() const { return m_batchTextView.get(); }

    // --- The buttons' handlers, also called by the main window's menu commands.
    void OnBrightnessContrast();
    void OnColorBalance();
    void OnCrop();
    void OnResize();
    void OnAdjustAngle();
    void OnRedEye();
    void OnArtFrame();
    // The frame folder gained files (after downloads): the chooser adds them and the page list follows.
    void OnFramesChanged();
    void OnBackground();
    // The composition tool: the frame chooser with its buttons and the picture import, the tool column hidden.
    void OnCompose();
    void OnAddWatermark();
    void OnAddText();
    // The batch watermark and batch add-text tools (EditToolPanelBatch.cpp); nothing without their views.
    void OnBatchWatermark();
    void OnBatchAddText();
    void OnUndo();
    void OnRedo();
    void OnApplyTool();
    void OnCancelTool();

    // Degrees of the angle tool; its address travels with WM_EDIT_ANGLE_CHANGED.
    float m_angle = 0;
    // The editor colour, blue, green, red, 0 (read as a little-endian number, 0x00RRGGBB).
    RGBQUAD m_editColor{};
    // 1 after the panel's save-as wrote the picture; cleared when a tool page opens and when the editor is left.
    int m_savedAs = 0;
    // What the last import onto the composition canvas brought: kImportPictureByPath or kImportFaceById.
    int m_importKind = 0;

protected:
    // The panel is its parent's child window with the template's number as its id.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // A panel inside the main window has nothing to confirm or cancel: Enter and Escape go to the main window.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnIncreaseValue1();
    void OnIncreaseValue2();
    void OnIncreaseValue3();
    void OnDecreaseValue1();
    void OnDecreaseValue2();
    void OnDecreaseValue3();
    void OnCropEdgesClicked();
    void OnRotateLeft();
    void OnRotateRight();
    void OnFlipVertical();
    void OnMirror();
    void OnSave();
    void OnSaveAs();
    void OnChooseBackground();
    // Picture files chosen on disk join the composition canvas (WM_EDIT_IMPORT_PICTURE).
    void OnImportPicture();
    // Faces of the catalogue join it through the face import dialog.
    void OnImportFace();
    // A picture from the webcam.
    void OnTakePhoto();
    void OnBackToBrowsing();
    void OnFillColor();
    void OnMoreFrames();
    void OnFramePageCloseUp();

    DECLARE_MESSAGE_MAP()

private:
    // One adjustment row: label, minus button, slider, plus button.
    struct ValueRow {
        CStatic label;
        CHoverButton minus;
        CBitmapSlider slider;
        CHoverButton plus;
    };

    // The common start of a tool: the tool, a repaint, the editor told.
    void SelectTool(int tool);
    void BeginToolPage();
    void ShowActionButtons();
    // Rows shown for the tool with their ranges and labels, sliders and values at 0.
    void SetUpRows(int tool);
    void LayoutRows();
    void LayoutBrightnessControls();
    void LayoutColorControls();
    void LayoutAngleControls();
    // Moves a control's top-left corner, keeping its size.
    void MoveTo(CWnd& control, int x, int y);
    CRect PlaceOf(CWnd& control);
    // The value's step by the plus or minus button, within its limit for the tool.
    void StepValue(int index, int step);
    int ValueLimit(int index) const;
    void NotifyAdjustment();
    void ShowTurnButtons(BOOL show);
    // The side views, children of the panel; a view that cannot be made leaves its tools without it.
    void CreateSideViews();
    void LayoutSideViews(int cx, int cy);
    // The batch tools' side views (EditToolPanelBatch.cpp).
    void CreateBatchViews();
    void LayoutBatchViews(int cx, int cy);
    void CloseBatchViews();
    void ShowRows(int count);
    void SendTurn(UINT message);
    // The open dialog of picture files with that title, in the current picture's folder; empty when cancelled.
    CString ChoosePictureFile(UINT title);
    // The tips view with the tool's picture, shown; nothing without the view.
    void ShowTip(UINT bitmap);
    // The count entry and one entry a page; the first entry selected.
    void FillFramePageList();
    void LayoutFrameControls(int cx, int cy);
    // The chooser placed, filled and shown with its page list and the fill colour and more frames buttons.
    void ShowFrameChooser();
    void Redraw();
    // The watermark and add-text views (EditToolPanelMarks.cpp).
    void CreateMarkViews();
    // The hooks a watermark view needs: the canvas, the folder its file dialog opens in, Apply and the repaint.
    void ConnectWatermarkView(CWaterMarkView& view);
    void LayoutMarkViews(int cx, int cy);
    void CloseMarkViews();

    CPictureEditor* m_editor = nullptr;
    // Owned by its window, a child of the panel.
    CViewBackGroundImages* m_backgroundView = nullptr;
    CWnd* m_stickerButton = nullptr;
    CBrush m_backBrush;
    int m_tool = kEditToolNone;
    // The three values of the rows, kept together: their address travels with the adjustment messages.
    int m_values[3] = {0, 0, 0};
    BOOL m_created = FALSE;

    CHoverButton m_backButton;
    CHoverButton m_toolButtons[11];
    CButton m_rotateToolButton;
    CHoverButton m_undoButton;
    CHoverButton m_redoButton;
    CHoverButton m_applyButton;
    CHoverButton m_cancelButton;
    CHoverButton m_saveButton;
    CHoverButton m_saveAsButton;
    CHoverButton m_backgroundButton;
    CHoverButton m_turnLeftButton;
    CHoverButton m_turnRightButton;
    CHoverButton m_flipButton;
    CHoverButton m_mirrorButton;
    ValueRow m_rows[3];
    CStatic m_angleText;
    CButton m_cropEdgesBox;
    std::unique_ptr<CViewResize> m_resizeView;
    CFlatStyleComboBox m_framePages;
    CHoverButton m_fillColorButton;
    CHoverButton m_moreFramesButton;
    CHoverButton m_importPictureButton;
    CHoverButton m_importFaceButton;
    CHoverButton m_takePhotoButton;
    // Owned by their windows, children of the panel.
    CViewPhotoFrame* m_frameView = nullptr;
    CViewPicTips* m_tipsView = nullptr;
    std::unique_ptr<CWaterMarkView> m_watermarkView;
    std::unique_ptr<CAddWordView> m_addTextView;
    std::unique_ptr<CBatWaterMarkView> m_batchWatermarkView;
    std::unique_ptr<CBatAddWordView> m_batchTextView;
};
