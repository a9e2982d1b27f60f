#pragma once
// The picture editor of the main window: the picture being edited (the base entity, the main window's shown
// picture), the preview a running tool works on, the tool that runs and its state, the history, and saving.
// An edit is bound to the file it began from: from its first applied change until it is saved or dropped, Save
// writes that file and no other, whichever picture the window's list shows meanwhile; when the file has gone (moved,
// deleted, or another file put under its name), Save asks for a new name instead.
// The tool panel starts and finishes tools through the main window's messages, which hand them on here; the
// editor calls back into the panel to show and enable its buttons and into its host (the main window) for the
// view, the zoom controls and what follows a save. User-interface thread only.
//
// The adjustment tools (brightness and contrast, colour balance) preview on a copy of the picture the size of
// the view, so that a slider follows the mouse; their commit applies the same adjustment once to the full
// picture.

#include "CanvasDrag.h"
#include "CanvasPicture.h"
#include "EditHistory.h"
#include "EditTool.h"
#include "FileSystem.h"
#include "ForegroundCutWorker.h"
#include "MltImageEntity.h"
#include "PictureAdjustment.h"

#include <functional>
#include <list>
#include <memory>
#include <optional>

class CDC;
class CEditToolPanel;
class CWaterMarkView;

// What the editor asks of the window it lives in.
class IPictureEditorHost {
public:
    virtual ~IPictureEditorHost() = default;
    // The editor view's rectangle in the window's client area; the entities' rectangles are relative to it.
    virtual CRect EditorViewRect() = 0;
    // Invalidates, erases and repaints the view rectangle now.
    virtual void RedrawEditorView() = 0;
    // Zoom slider back to fit with the slider and the zoom buttons greyed, or usable again.
    virtual void LockZoom(BOOL lock) = 0;
    // The picture's file was rewritten: its catalogue thumbnail, the window's title and information bar follow.
    virtual void EditedPictureSaved(const CString& path) = 0;
    // Starts or stops the window's periodic timer, whose ticks call CPictureEditor::AdvanceOutline.
    virtual void RunOutlineTimer(BOOL run) = 0;
    // Offers the catalogue's faces for the composition canvas (each one chosen comes back as an import of its
    // face id), or tells the user there are none yet.
    virtual void OfferFacesForImport() = 0;
};

class CPictureEditor {
public:
    CPictureEditor(CMltImageEntity& baseEntity, IPictureEditorHost& host, CString tempFolder);
    CPictureEditor(const CPictureEditor&) = delete;
    CPictureEditor& operator=(const CPictureEditor&) = delete;
    ~CPictureEditor();

    void SetPanel(CEditToolPanel* panel) { m_panel = panel; }
    // The frame the composition tool composes into in place of the frame chooser's chosen picture.
    void SetFrameSource(std::function<const CxImage*()> source) { m_frameSource = std::move(source); }

    // --- Tools (the main window's WM_USER+900 to +907).
    void StartTool(int tool);
    void FinishTool(BOOL apply);
    void OnAngleChanged(const float* angle);
    // The frame chooser's choice changed (WM_EDIT_FRAME_CHOSEN): the art frame tool frames the whole picture.
    void OnFrameChosen();
    // The panel's values: brightness and contrast; blue, green and red.
    void PreviewBrightness(const int* values);
    void PreviewColorBalance(const int* values);
    // Turns the preview of the angle and rotation tools: -90, 90, 180 (top to bottom) or mirrored left to right.
    enum class Turn { Left, Right, Flip, Mirror };
    BOOL TurnPreview(Turn turn);
    int GetTool() const { return m_tool; }
    BOOL IsToolRunning() const { return m_tool != kEditToolNone; }
    const RECT& GetToolRect() const { return m_toolRect; }
    // The batch text as its preview last drew it: white on black, at the pictures' resolution.
    const CxImage& GetTextMask() const { return m_textMask; }

    // --- The entity that tools draw and edit: the preview while a tool with a preview runs, else the base.
    CMltImageEntity* GetEditImageEntity();
    BOOL IsEditImageValid() const { return m_base.IsValid(); }
    // The base picture's type; -1 when there is nothing to save.
    int GetEditImageType() const { return m_base.GetImageType(); }

    // The folder of the picture being edited, where its file dialogs open.
    CString EditedPictureFolder() const;
    // Whether the editor holds an edit that the shown picture must not be replaced under: a change applied and not
    // yet saved or dropped (or undone, with its redo kept), or a running tool.
    BOOL HoldsEdit() const;
    // The file the edit writes to: the one it began from, else the base picture's own.
    const CString& EditedPath() const;
    void OfferFacesForImport() { m_host.OfferFacesForImport(); }

    // --- History and saving.
    void Undo();
    void Redo();
    void GetUndoRedoState(int out[2]) const;
    // Saves the picture as it is before a change; false (with a message) when it could not be saved.
    BOOL PushUndoState();
    void ClearEditHistory();
    void UndoAllEffects();
    BOOL DeleteEditTempFiles();
    // Saves over the file the edit began from: 1, 0 when nothing was written (history and picture kept, the user
    // told), -1 without a picture. When that file has gone, the user is told and the save asks for a new name, as
    // SaveAsWithDialog.
    int Save();
    // Asks for a new file, proposing the edited picture's own name, and saves the edited entity (the preview while
    // a tool runs) there in the picture's own type; TRUE once it was written, after which leaving the editor asks
    // nothing.
    BOOL SaveAsWithDialog();
    // Whether the editor may be left: asks to save changes that are not; FALSE when the user cancelled.
    BOOL QueryLeave();

    // --- Painting the view: area is the view rectangle's own (origin 0, 0).
    void Paint(CDC& dc, const CRect& area);
    // Invalidates, erases and repaints the view now (the side views' settings changed).
    void RedrawView();

    // --- The canvas's mouse work (PictureEditorCanvas.cpp), points in view coordinates. A press returns TRUE
    // when it began a drag: the window then captures the mouse until the release.
    BOOL PressOnCanvas(POINT point);
    void MoveOnCanvas(POINT point);
    void ReleaseOnCanvas();
    BOOL IsDraggingOnCanvas() const { return m_dragPart != kDragNone; }
    // The system cursor over the point: while a new rectangle is drawn, the size cursor of the diagonal it opens
    // along; with the background tool, the move or size cursor of the cut-out frame or selection rectangle band
    // under it, else (and while a touch-up is open) the arrow.
    LPCTSTR CursorAt(POINT point);
    // Whether a right press at the point offers the selection rectangle's menu (extract, cancel rectangle), the
    // cut-out's (edit, delete), the composition picture's (delete) or the edited picture's own (apply, rotate,
    // wallpaper, ...); a press on a cut-out or composition picture selects it.
    enum class CanvasMenu { None, Rectangle, Foreground, CanvasPicture, Picture };
    CanvasMenu MenuAt(POINT point);
    // The cut-out of the region around the selection rectangle starts on the worker; a cut under way is stopped.
    // The cut-out joins the canvas when its cut arrives; a cut that ran out of memory tells the user and leaves
    // everything as it was.
    BOOL ExtractForeground();
    BOOL IsCutting() const { return m_cutWorker.IsBusy(); }
    // Stops the cut under way and forgets the selection rectangle.
    void CancelRectangle();
    // The background tool's new background (a picture file): FALSE, after telling the user, when it cannot be
    // read.
    BOOL ChooseBackground(const CString& path);
    // Removes the selected cut-out after asking; FALSE when there was none or the user said no.
    BOOL DeleteSelectedForeground();
    CForegroundObject* FindSelectedForeground();
    // Opens the touch-up dialog over the selected cut-out (the view's top-left corner given on the screen); the
    // cut-out is rebuilt with each stroke and hidden on the canvas meanwhile.
    void TouchUpSelectedForeground(CPoint viewOnScreen);
    const std::list<std::unique_ptr<CForegroundObject>>& Foregrounds() const { return m_foregrounds; }
    // The cut-out's frame moved or was sized on the canvas: rebuild it there.
    void RebuildForeground(CForegroundObject& object);
    // A tick of the outline timer, which runs while cut-outs lie on the canvas: their outlines march on by one
    // step (the black and white runs swap).
    void AdvanceOutline();
    // The zoom slider moved: the zoom is held low enough for the largest cut-out to fit the view (the slider
    // follows), and the cut-outs are shown at it.
    void ZoomChanged();
    // Copies the cut-out's foreground into the entity's picture where it lies on the canvas.
    BOOL CombineForeground(CForegroundObject& object, CMltImageEntity& entity);

    std::list<std::unique_ptr<CCanvasPicture>>& CanvasPictures() { return m_canvasPictures; }
    CCanvasPicture* FindSelectedCanvasPicture();
    // Removes the selected composition picture after asking; FALSE when there was none or the user said no.
    BOOL DeleteSelectedCanvasPicture();
    // A picture file, or the face of the catalogue's face list with this id cut from its picture with room
    // around it, joins the composition canvas on top and selected (WM_EDIT_IMPORT_PICTURE); one already there is
    // raised and selected instead. FALSE, with nothing added, outside the composition tool, for a missing file
    // or a face that is not listed or has no face rectangle.
    BOOL ImportPictureToCanvas(const CString& path);
    BOOL ImportFaceToCanvas(int faceId);
    // The Delete key in the editor: the selected cut-out or composition picture of the running tool goes.
    void DeleteSelectedObject();
    const CEditHistory& History() const { return m_history; }
    // The change a running adjustment tool would apply.
    const PictureAdjustment& PendingAdjustment() const { return m_adjustment; }

private:
    // Tool starts.
    void BeginPreview();
    void PrepareToolView();
    void StartAdjustment(int tool);
    void StartCrop();
    void StartZoomLockedPreview();
    void StartBackgroundTool();
    void StartComposition();
    // A blank canvas of the frame's size in place of the preview, fitted to the view.
    void MakeCompositionCanvas(const CxImage& frame);
    void EndEditTool();

    // Tool commits; each gets the Apply flag.
    void CommitAdjustment(BOOL apply);
    void CommitPreview(BOOL apply);
    void FinishCrop(BOOL apply);
    void FinishResize(BOOL apply);
    void FinishAngle(BOOL apply);
    void FinishFrame(BOOL apply);
    void FinishBackground(BOOL apply);
    void FinishComposition(BOOL apply);
    // The common shape: Apply pushes the undo state, runs the work and adopts the preview; Cancel drops it.
    void FinishWith(BOOL apply, const std::function<void()>& work);
    void AdoptPreview();

    // The chosen frame over the tool rectangle, its white inside showing the picture, the rest of the rectangle
    // in the editor colour.
    void PaintArtFrame(CDC& dc);
    // The frame stretched over the rectangle, its white left out.
    static void DrawFrameOver(CDC& dc, const CxImage& frame, const RECT& rect);
    // The frame and composition tools' red dotted outline.
    static void DrawDottedOutline(CDC& dc, const RECT& rect);
    // The panel's editor colour, which fills what lies beyond a picture in a frame.
    COLORREF EditColour() const;
    // The angle tool: the picture turned by the panel's angle, fitted into the view; with the crop box ticked
    // only the upright rectangle inside the turned picture that a crop keeps (PictureEditorTurn.cpp).
    void PaintTurnedPicture(CDC& dc);
    // The frame chooser's chosen frame; null without one.
    CxImage* ChosenFrame() const;

    // The adjustment previewed on the view-sized copy.
    void PreviewAdjustment(const PictureAdjustment& adjustment);
    // A copy of the picture no larger than the view.
    CxImage ViewSizedCopy() const;
    void PictureChanged();
    void RefreshActionButtons();
    // Whether the file the edit began from is still the one under its name.
    bool IsEditedFileInPlace() const;
    // Writes the edited entity under the chosen name in the type, with the metadata of the edited picture's file
    // (editedPath) while that is in place; a file the name held goes to the trash. 0, or the error number with
    // every file as it was.
    int SaveEditedPictureAs(DWORD type, const CString& target, const CString& editedPath);
    // The canvas (PictureEditorCanvas.cpp).
    // The red-eye tool: the preview loses the red of the pupils inside the rectangle just drawn, moved or sized.
    void RemoveRedEyeInRect();
    void ForegroundCut(std::unique_ptr<CForegroundObject> object, CutResult result, RECT selection);
    void SelectForeground(CForegroundObject* object);
    CForegroundObject* ForegroundAt(POINT point);
    void PaintCanvas(CDC& dc);
    // The outline of each cut-out shown, one pixel a point, in runs of five that alternate black and white.
    void PaintForegroundOutlines(CDC& dc) const;
    // The timer runs while there are cut-outs.
    void FollowForegroundCount();
    // The zoom lowered so that the largest cut-out, at that zoom, leaves 100 pixels of the view free each way.
    float LimitZoomToForegrounds(float zoom) const;
    // Each cut-out is shown at the zoom, keeping its top-left corner on the canvas.
    void ScaleForegroundObjects(float zoom);
    // The composition tool (PictureEditorComposition.cpp).
    // The frame the canvas is composed into: the one set by SetFrameSource, else the frame chooser's choice.
    const CxImage* CompositionFrame() const;
    void PlaceCanvasPicture(CCanvasPicture& placed, CMltImageEntity& canvas);
    CCanvasPicture* CanvasPictureAt(POINT point);
    void SelectCanvasPicture(const CCanvasPicture* selected);
    // The first canvas picture that matches goes on top, selected; FALSE when none does.
    BOOL RaiseCanvasPicture(const std::function<bool(const CCanvasPicture&)>& matches);
    void AddImportedCanvasPicture(std::unique_ptr<CCanvasPicture> picture);
    BOOL PressOnCanvasPicture(POINT point);
    void DragCanvasPicture(POINT point);
    // The composition tool's canvas: its ground in the editor colour, the pictures, the chosen frame, outlines.
    void PaintCanvasPictures(CDC& dc);
    RECT EditedDrawRect();
    // The watermark and add-text tools (PictureEditorMarks.cpp): their previews draw the picture's region under
    // the mark or text as Apply will leave it.
    void StartAddText();
    void FinishWatermark(BOOL apply);
    void FinishText(BOOL apply);
    // The mark where Apply puts it, outlined; the sizing handles only where the mark can be dragged.
    void PaintWatermark(CDC& dc, CWaterMarkView* view, bool withHandles);
    void PaintText(CDC& dc);
    // Also remakes the text mask the batch run stamps.
    void PaintBatchText(CDC& dc);
    BOOL PressOnWatermark(POINT point);
    void DragWatermark(POINT point);
    // Draws a copy of the region of the edited picture (picture pixels, top row 0) where it lies on the view,
    // after `change` altered the copy; the copy's origin in the picture comes with it.
    void PaintPictureRegion(CDC& dc, RECT region, const std::function<void(CxImage&, POINT)>& change);

    CMltImageEntity& m_base;
    IPictureEditorHost& m_host;
    CEditToolPanel* m_panel = nullptr;
    std::unique_ptr<CMltImageEntity> m_preview;
    // The view-sized copy the adjustment previews start from.
    CxImage m_adjustmentSource;
    PictureAdjustment m_adjustment;
    int m_tool = kEditToolNone;
    BOOL m_lastFinishApplied = FALSE;
    // Whether the running tool draws and edits the preview (GetEditImageEntity).
    BOOL m_usesPreview = FALSE;
    RECT m_toolRect{};
    CxImage m_textMask;
    // The shown picture changed since the view's scaled copy was made.
    BOOL m_rescale = TRUE;
    std::list<std::unique_ptr<CCanvasPicture>> m_canvasPictures;
    std::function<const CxImage*()> m_frameSource;
    CEditHistory m_history;
    // The file of the edit under way, named when its first change was applied and forgotten with its history; the
    // identity tells a file put under the same name apart from it.
    struct EditedFile {
        CString path;
        std::optional<FileIdentity> identity;
    };
    std::optional<EditedFile> m_editedFile;

    // The canvas: the selection rectangle (m_toolRect) while it exists, the running drag, the cut-outs (the last on
    // top) and the worker that cuts them.
    BOOL m_rectDrawn = FALSE;
    int m_dragPart = kDragNone;
    BOOL m_draggingObject = FALSE;
    POINT m_anchor{};
    RECT m_selectedRect{};
    std::list<std::unique_ptr<CForegroundObject>> m_foregrounds;
    CForegroundCutWorker m_cutWorker;
    // Which colour the outlines' runs start with: white when set. The selected cut-out's outline is hidden while
    // its frame is being sized, as it no longer matches until the cut-out is rebuilt.
    BOOL m_outlinePhase = FALSE;
    BOOL m_showSelectedOutline = TRUE;
    BOOL m_outlineTimerRunning = FALSE;
};
