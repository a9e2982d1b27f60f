/*
 * Runs one editing tool at a time on the base picture. StartTool sets the tool up, either on a
 * preview copy or directly over the base, and settings change what Paint shows. FinishTool leads
 * most tools through FinishWith, which saves an undo step, does the tool's work, takes over the
 * preview if there still is one and ends the tool. The first undo step also records the edited
 * file's path and identity, which saving needs to tell whether the file is still the same. The
 * tool rectangle is kept in view coordinates and converted when the tool is applied.
 */
#include "PictureEditor.h"

#include "BatWaterMarkView.h"
#include "DC.h"
#include "EditToolPanel.h"
#include "EditedPictureFile.h"
#include "FileDialog.h"
#include "FileErrorCause.h"
#include "FileSystem.h"
#include "MessageDlg.h"
#include "PictureFileTransfer.h"
#include "PictureRewrite.h"
#include "StringTable.h"
#include "Unicode.h"
#include "ViewPhotoFrame.h"
#include "WinUser.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

constexpr UINT kSaveQuestionText = 41276;
constexpr UINT kSaveFailedText = 30480;
constexpr UINT kSaveWouldLoseText = 30612;
constexpr UINT kHistoryFailedText = 30481;
constexpr UINT kEditedFileGoneText = 30482;
constexpr UINT kOkBox = 0;
constexpr UINT kYesNoCancel = 3;
constexpr int kAnswerYes = 6;
constexpr int kAnswerCancel = 2;
constexpr int kTurnKeepWhole = 1;
constexpr int kTurnCropInside = 0;

// The usable part of an area, as the entity fits pictures into it.
SIZE UsableSize(const CRect& area)
{
    // The inset comes off both sides, so a very small area gives zero or a negative size;
    // ViewSizedCopy checks for that.
    return {area.Width() - 2 * CMltImageEntity::kAreaInset, area.Height() - 2 * CMltImageEntity::kAreaInset};
}

// Shows the wait cursor until the enclosing block ends, early returns included, and then the
// arrow.
class CWaitCursorScope {
public:
    CWaitCursorScope() : m_previous(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;
    ~CWaitCursorScope() { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }

private:
    HCURSOR m_previous;
};

// The file that was not written and why; a failure that left no error number is an I/O error.
void TellSaveFailure(const CString& path, int error)
{
    CString text;
    text.Format(LoadStringResource(kSaveFailedText), path.GetString(), FileErrorCause(error).GetString());
    ShowMessageBox(text, kOkBox, false);
}

} // namespace

CPictureEditor::CPictureEditor(CMltImageEntity& baseEntity, IPictureEditorHost& host, CString tempFolder)
    : m_base(baseEntity),
      m_host(host),
      m_history(std::move(tempFolder))
{}

CPictureEditor::~CPictureEditor()
{
    m_history.Clear();
    m_history.DeleteTempFiles();
}

// --- Starting tools.

void CPictureEditor::StartTool(int tool)
{
    m_tool = tool;
    // Stays false until FinishTool is called with apply for the tool started here.
    m_lastFinishApplied = FALSE;
    switch (tool) {
    case kEditToolBrightnessContrast:
    case kEditToolColorBalance:
        StartAdjustment(tool);
        break;
    case kEditToolCrop:
        StartCrop();
        break;
    case kEditToolResize:
        // The panel gets the present picture size before the tool's controls are prepared.
        if (m_panel) {
            SIZE size{};
            m_base.GetImageSize(&size);
            m_panel->SetResizeSource(size.cx, size.cy);
        }
        PrepareToolView();
        break;
    case kEditToolRedEye:
        // The flag has to be set as well as the copy made: GetEditImageEntity gives the preview
        // only when both are there. This tool leaves the zoom free.
        m_usesPreview = TRUE;
        BeginPreview();
        break;
    case kEditToolAngle:
    case kEditToolRotate:
    case kEditToolArtFrame:
    case kEditToolWatermark:
        StartZoomLockedPreview();
        break;
    case kEditToolAddText:
        StartAddText();
        break;
    case kEditToolBackground:
        StartBackgroundTool();
        break;
    case kEditToolComposition:
        StartComposition();
        break;
    case kEditToolBatchWatermark:
    case kEditToolBatchAddText:
        // The run writes files, not the edited picture: the batch tools draw over the base.
        PrepareToolView();
        break;
    case kEditToolUndo:
    // These two finish at once, so the tool number goes back to none here and not in FinishTool.
    case kEditToolRedo: {
        const CWaitCursorScope wait;
        if (tool == kEditToolUndo)
            Undo();
        else
            Redo();
        m_tool = kEditToolNone;
        break;
    }
    default:
        // The art frame, watermark, text and batch tools come with their side views.
        break;
    }
}

void CPictureEditor::BeginPreview()
{
    // Replaces any earlier preview with a fresh copy of the base, so the tool can change it while
    // the base stays as it was.
    m_preview = std::make_unique<CMltImageEntity>(FALSE);
    m_preview->CopyStateFrom(m_base);
    m_rescale = TRUE;
    if (m_panel) {
        // The two places are undo and redo. Both are off while the tool runs, since a history step
        // would change the base under the preview.
        int none[2] = {0, 0};
        m_panel->EnableActionButtons(none);
        m_panel->ShowToolControls(FALSE);
    }
    m_base.RefreshSize();
    RedrawView();
}

void CPictureEditor::PrepareToolView()
{
    // The same preparation as BeginPreview but without a copy: these tools draw over the base,
    // with the zoom locked.
    if (m_panel) {
        int none[2] = {0, 0};
        m_panel->EnableActionButtons(none);
        m_panel->ShowToolControls(FALSE);
    }
    m_base.RefreshSize();
    m_host.LockZoom(TRUE);
    RedrawView();
}

void CPictureEditor::StartAdjustment(int tool)
{
    m_usesPreview = TRUE;
    // The preview must exist before PreviewAdjustment, which does nothing without one.
    BeginPreview();
    // The automatic levels or white balance show at once, on the view-sized copy; the first slider step starts
    // again from the picture with the slider's values alone.
    m_adjustmentSource = ViewSizedCopy();
    // PreviewAdjustment also records this automatic adjustment, so an Apply without any slider
    // step commits it to the full picture.
    PictureAdjustment automatic;
    automatic.kind = tool == kEditToolBrightnessContrast ? PictureAdjustment::Kind::AutoLevels
                                                         : PictureAdjustment::Kind::AutoWhiteBalance;
    PreviewAdjustment(automatic);
}

void CPictureEditor::StartCrop()
{
    PrepareToolView();
    RECT drawn{};
    GetEditImageEntity()->GetDrawRect(&drawn);
    // The first crop rectangle is the middle half each way: a picture drawn from 0 to 400 across
    // and 0 to 300 down gives (100, 75, 300, 225).
    const LONG quarterWidth = (drawn.right - drawn.left) / 4;
    const LONG quarterHeight = (drawn.bottom - drawn.top) / 4;
    m_toolRect = RECT{
        drawn.left + quarterWidth, drawn.top + quarterHeight, drawn.right - quarterWidth, drawn.bottom - quarterHeight};
    m_rectDrawn = TRUE;
    if (m_panel)
        m_panel->EnableApply(TRUE);
    RedrawView();
}

void CPictureEditor::StartZoomLockedPreview()
{
    m_usesPreview = TRUE;
    // The zoom is locked because these tools work with positions in the view, which a new zoom
    // would shift against the picture.
    m_host.LockZoom(TRUE);
    BeginPreview();
}

CMltImageEntity* CPictureEditor::GetEditImageEntity()
{
    return m_preview && m_usesPreview ? m_preview.get() : &m_base;
}

// --- Tool settings while a tool runs.

CxImage CPictureEditor::ViewSizedCopy() const
{
    const CxImage* picture = const_cast<CMltImageEntity&>(m_base).GetImage();
    if (!picture)
        return CxImage();
    const SIZE usable = UsableSize(m_host.EditorViewRect());
    const auto width = static_cast<double>(picture->GetWidth());
    const auto height = static_cast<double>(picture->GetHeight());
    // A picture that fits already is used at its own size, never enlarged; so is one for which the
    // view has no usable room.
    if (usable.cx <= 0 || usable.cy <= 0 || (width <= usable.cx && height <= usable.cy))
        return *picture;
    // The smaller ratio keeps the proportions: 4000 by 2000 in a usable 800 by 600 gives min(0.2,
    // 0.3), so the copy is 800 by 400.
    const double scale = std::min(usable.cx / width, usable.cy / height);
    CxImage copy;
    // Very long, thin pictures could round down to nothing: a height of 5 at a scale of 0.08 is
    // 0.4, which the limit raises to 1.
    const long copyWidth = std::max(1L, static_cast<long>(width * scale));
    const long copyHeight = std::max(1L, static_cast<long>(height * scale));
    // When the resize fails the full picture serves as the source, which is slower to adjust but
    // still shows the right result.
    if (!const_cast<CxImage*>(picture)->IppResize(copyWidth, copyHeight, kResampleSuperSampling, &copy))
        return *picture;
    return copy;
}

void CPictureEditor::PreviewAdjustment(const PictureAdjustment& adjustment)
{
    if (!m_preview || !m_adjustmentSource.IsValid())
        return;
    // Each step starts from the untouched source, so steps do not add up: brightness 10 followed
    // by 20 shows 20, not 30.
    CxImage shown = m_adjustmentSource;
    adjustment.ApplyTo(shown);
    // CommitAdjustment applies this record to the full picture.
    m_adjustment = adjustment;
    m_preview->SetImage(&shown);
    m_rescale = TRUE;
    RedrawView();
}

void CPictureEditor::PreviewBrightness(const int* values)
{
    // Values that arrive when another tool runs are ignored.
    if (values && m_tool == kEditToolBrightnessContrast)
        PreviewAdjustment(PictureAdjustment::Light(values[0], values[1]));
}

void CPictureEditor::PreviewColorBalance(const int* values)
{
    // The order is blue, green, red, as ShiftRgb expects it.
    if (values && m_tool == kEditToolColorBalance)
        PreviewAdjustment(PictureAdjustment::ShiftRgb(values[0], values[1], values[2]));
}

void CPictureEditor::OnAngleChanged(const float* angle)
{
    // The turned outline over the picture is the angle preview's to draw; here the view follows the value.
    if (!m_preview || !angle)
        return;
    RedrawView();
}

void CPictureEditor::OnFrameChosen()
{
    if (!m_preview)
        return;
    if (m_tool == kEditToolComposition) {
        // Another frame, another canvas: blank at the new frame's size; the pictures on it keep their places.
        if (const CxImage* frame = CompositionFrame(); frame && frame->IsValid()) {
            MakeCompositionCanvas(*frame);
            RedrawView();
        }
        return;
    }
    if (m_tool != kEditToolArtFrame)
        return;
    // The frame starts out exactly over the drawn picture; Apply becomes available once a frame
    // image is there.
    m_preview->GetDrawRect(&m_toolRect);
    if (m_panel)
        m_panel->EnableApply(ChosenFrame() != nullptr);
    RedrawView();
}

CxImage* CPictureEditor::ChosenFrame() const
{
    // The result is null without a panel or frame view, so callers test it. The image is borrowed
    // and must not be deleted.
    CViewPhotoFrame* frames = m_panel ? m_panel->GetFrameView() : nullptr;
    return frames ? frames->GetSelectedFrameImage() : nullptr;
}

BOOL CPictureEditor::TurnPreview(Turn turn)
{
    if (!m_preview || (m_tool != kEditToolAngle && m_tool != kEditToolRotate))
        return FALSE;
    // The preview's own image is turned, so turns add up: two to the left make a half turn. The
    // base stays as it is until Apply.
    CxImage* picture = m_preview->GetImage();
    if (!picture)
        return FALSE;
    bool turned = false;
    switch (turn) {
    case Turn::Left:
        turned = picture->IppRotateLeft(kInterpolationBilinear);
        break;
    case Turn::Right:
        turned = picture->IppRotateRight(kInterpolationBilinear);
        break;
    case Turn::Flip:
        turned = picture->IppRotate180(nullptr, false);
        break;
    case Turn::Mirror:
        turned = picture->IppRotate180(nullptr, true);
        break;
    }
    m_preview->SetImage(picture);
    // A quarter turn swaps the sides, 400 by 300 becoming 300 by 400, so the drawn size has to be
    // worked out again.
    m_rescale = TRUE;
    RedrawView();
    return turned;
}

// --- Finishing tools.

void CPictureEditor::FinishTool(BOOL apply)
{
    // Exactly 1 means apply; another nonzero value counts as cancel.
    m_lastFinishApplied = apply == 1;
    const BOOL applied = apply == 1;
    switch (m_tool) {
    case kEditToolBrightnessContrast:
    case kEditToolColorBalance:
        CommitAdjustment(applied);
        break;
    case kEditToolRedEye:
    case kEditToolRotate:
        CommitPreview(applied);
        break;
    case kEditToolCrop:
        FinishCrop(applied);
        break;
    case kEditToolResize:
        FinishResize(applied);
        break;
    case kEditToolAngle:
        FinishAngle(applied);
        break;
    case kEditToolArtFrame:
        FinishFrame(applied);
        break;
    case kEditToolBackground:
        FinishBackground(applied);
        break;
    case kEditToolComposition:
        FinishComposition(applied);
        break;
    case kEditToolWatermark:
        FinishWatermark(applied);
        break;
    case kEditToolAddText:
        FinishText(applied);
        break;
    // The batch tools have no change to the base to commit or discard, so they just end.
    default:
        EndEditTool();
        break;
    }
}

// The common end of the tools. The work runs after the undo step is stored, so that the step holds
// the picture before the change, and before the preview is adopted, so that it may still alter the
// preview.
void CPictureEditor::FinishWith(BOOL apply, const std::function<void()>& work)
{
    if (apply) {
        // If the undo step cannot be stored, nothing is changed and the tool keeps running with
        // its settings.
        if (!PushUndoState())
            return;
        work();
        // Work that has put its result into the base itself must drop the preview first, or the
        // preview would overwrite it here.
        if (m_preview && m_usesPreview)
            AdoptPreview();
        PictureChanged();
        if (m_panel) {
            m_panel->ShowToolControls(TRUE);
            // The step just stored can be undone, and a new edit leaves nothing to redo.
            int undoOnly[2] = {1, 0};
            m_panel->EnableActionButtons(undoOnly);
        }
    } else {
        // Cancelling needs no restoring, since the preview tools have not touched the base.
        m_preview.reset();
        m_rescale = TRUE;
        RefreshActionButtons();
    }
    EndEditTool();
}

void CPictureEditor::CommitAdjustment(BOOL apply)
{
    // The preview showed the view-sized copy: the full picture takes the same adjustment once, here.
    FinishWith(apply, [this] {
        if (CxImage* picture = m_base.GetImage()) {
            m_adjustment.ApplyTo(*picture);
            m_base.SetImage(picture);
        }
        // Without this, FinishWith would adopt the preview and replace the full picture by the
        // view-sized copy.
        m_preview.reset();
    });
}

void CPictureEditor::CommitPreview(BOOL apply)
{
    // The preview already holds the finished picture, so there is no work beyond adopting it.
    FinishWith(apply, [] {});
}

void CPictureEditor::FinishCrop(BOOL apply)
{
    FinishWith(apply, [this] {
        RECT drawn{};
        m_base.GetDrawRect(&drawn);
        const double zoom = m_base.GetZoom();
        // View positions become picture pixels: with the picture drawn from 50 at zoom 0.5, a left
        // edge at 150 gives (150 - 50) / 0.5 = 200. Fractions are cut off.
        const RECT crop{static_cast<LONG>((m_toolRect.left - drawn.left) / zoom),
            static_cast<LONG>((m_toolRect.top - drawn.top) / zoom),
            static_cast<LONG>((m_toolRect.right - drawn.left) / zoom),
            static_cast<LONG>((m_toolRect.bottom - drawn.top) / zoom)};
        m_base.Crop(&crop);
    });
}

void CPictureEditor::FinishResize(BOOL apply)
{
    FinishWith(apply, [this] {
        int size[2] = {0, 0};
        int fillAndCrop = 0;
        if (m_panel)
            m_panel->GetResizeTarget(size, &fillAndCrop);
        // The size stays 0 by 0 without a panel, and the picture then keeps its size.
        if (size[0] > 0 && size[1] > 0)
            m_base.Resize(size[0], size[1], fillAndCrop);
    });
}

void CPictureEditor::FinishAngle(BOOL apply)
{
    FinishWith(apply, [this] {
        if (!m_preview || !m_panel)
            return;
        // The turn by a free angle happens here, once, on top of any quarter turns TurnPreview has
        // made in the same preview.
        m_preview->RotateByAngle(m_panel->m_angle, m_panel->IsCropEdgesChecked() ? kTurnCropInside : kTurnKeepWhole);
    });
}

void CPictureEditor::FinishFrame(BOOL apply)
{
    FinishWith(apply, [this] {
        CxImage* frame = ChosenFrame();
        if (!m_preview || !frame)
            return;
        RECT drawn{};
        m_preview->GetDrawRect(&drawn);
        const RGBQUAD colour = m_panel ? m_panel->m_editColor : RGBQUAD{};
        // Positions count from the corner of the drawn picture, in view pixels without the
        // division FinishCrop makes. They are negative where the frame reaches beyond the picture:
        // 40 against a picture drawn from 50 gives -10.
        m_preview->FrameIn(frame, m_toolRect.left - drawn.left, m_toolRect.top - drawn.top,
            m_toolRect.right - drawn.left, m_toolRect.bottom - drawn.top, colour);
    });
}

void CPictureEditor::AdoptPreview()
{
    // The state is copied before the preview is released; from then on GetEditImageEntity gives
    // the base again.
    m_base.CopyStateFrom(*m_preview);
    m_preview.reset();
}

// Puts the tool state back to its idle values after an apply and after a cancel alike, so the next
// tool finds no rectangle, adjustment or source left over. FinishWith must have used them before.
void CPictureEditor::EndEditTool()
{
    m_cutWorker.Cancel();
    m_foregrounds.clear();
    FollowForegroundCount();
    m_showSelectedOutline = TRUE;
    m_canvasPictures.clear();
    m_rectDrawn = FALSE;
    m_dragPart = kDragNone;
    m_draggingObject = FALSE;
    // Cleared before the redraw at the end, so that Paint draws no tool overlay any more.
    m_tool = kEditToolNone;
    m_usesPreview = FALSE;
    m_toolRect = RECT{};
    m_adjustment = {};
    m_adjustmentSource.Destroy();
    // Done for tools that never locked the zoom as well, so no tool has to remember it.
    m_host.LockZoom(FALSE);
    if (m_panel) {
        m_panel->m_angle = 0;
        m_panel->CloseToolPage();
    }
    RedrawView();
}

// --- History.

BOOL CPictureEditor::PushUndoState()
{
    // This has to be read before the push, after which there is always a step to undo. Steps that
    // can be redone also count as an edit in progress, so undoing everything and editing again
    // keeps the first file record.
    const bool beginsEdit = !m_history.CanUndo() && !m_history.CanRedo();
    if (!m_history.PushUndoState(m_base)) {
        ShowMessageBox(LoadStringResource(kHistoryFailedText), kOkBox, false);
        return FALSE;
    }
    // The identity is taken at the first edit, so that saving can later notice another file under
    // the same path.
    if (beginsEdit)
        m_editedFile = EditedFile{m_base.m_path, GetFileIdentity(m_base.m_path)};
    return TRUE;
}

void CPictureEditor::Undo()
{
    // An undone picture counts as changed too and needs new scaling. The buttons are refreshed
    // even if nothing could be undone.
    if (m_history.Undo(m_base))
        PictureChanged();
    RefreshActionButtons();
    RedrawView();
}

void CPictureEditor::Redo()
{
    if (m_history.Redo(m_base))
        PictureChanged();
    RefreshActionButtons();
    RedrawView();
}

void CPictureEditor::GetUndoRedoState(int out[2]) const
{
    out[0] = m_history.CanUndo() ? 1 : 0;
    out[1] = m_history.CanRedo() ? 1 : 0;
}

void CPictureEditor::ClearEditHistory()
{
    m_history.Clear();
    // The file record goes together with the history: without it, Save sees nothing to write.
    m_editedFile.reset();
}

void CPictureEditor::UndoAllEffects()
{
    // Read before the history is emptied, which would make it false.
    const bool changed = m_history.CanUndo();
    m_history.UndoAll(m_base, IsPictureShown);
    m_editedFile.reset();
    if (changed)
        PictureChanged();
    RefreshActionButtons();
    RedrawView();
}

BOOL CPictureEditor::DeleteEditTempFiles()
{
    return m_history.DeleteTempFiles();
}

// --- Saving.

const CString& CPictureEditor::EditedPath() const
{
    // During an edit the path recorded at its start is used, even if the base entity's path has
    // changed since.
    return m_editedFile ? m_editedFile->path : m_base.m_path;
}

CString CPictureEditor::EditedPictureFolder() const
{
    return EditedPath().IsEmpty() ? CString() : PathFolder(EditedPath());
}

BOOL CPictureEditor::HoldsEdit() const
{
    return m_history.CanUndo() || m_history.CanRedo() || IsToolRunning();
}

bool CPictureEditor::IsEditedFileInPlace() const
{
    const std::optional<FileIdentity> now = GetFileIdentity(EditedPath());
    // With a record, the file must exist and be the same one; without a record it is enough that
    // it exists.
    return now && (!m_editedFile || now == m_editedFile->identity);
}

int CPictureEditor::Save()
{
    // Save returns -1 when the picture has no type to save as, 0 when nothing was written and 1
    // when the edit is saved. QueryLeave goes on only with 1.
    const int type = GetEditImageType();
    if (type < 0)
        return -1;
    // Nothing applied, nothing to write (an Apply that could not keep its undo step has told the user).
    if (!m_editedFile)
        return 0;
    const CString path = m_editedFile->path;
    if (!IsEditedFileInPlace()) {
        CString gone;
        gone.Format(LoadStringResource(kEditedFileGoneText), path.GetString());
        ShowMessageBox(gone, kOkBox, false);
        // Saving under another name counts as saved, but the history stays; QueryLeave takes the
        // edits back afterwards.
        return SaveAsWithDialog() ? 1 : 0;
    }
    // The check comes before the file is opened for writing, so a refusal leaves it as it was.
    if (!FileRewriteKeepsEverything(WideToUtf8(path).c_str())) {
        CString refusal;
        refusal.Format(LoadStringResource(kSaveWouldLoseText).GetString(), path.GetString());
        ShowMessageBox(refusal, kOkBox, false);
        return 0;
    }
    {
        const CWaitCursorScope wait;
        // Cleared first, so that an older error number is not reported as the cause of this
        // failure.
        errno = 0;
        if (!SaveEditedPicture(*m_base.GetImage(), static_cast<DWORD>(type), path, path)) {
            // The original is whole and the changes are still here, with their history: nothing is lost.
            TellSaveFailure(path, errno != 0 ? errno : EIO);
            return 0;
        }
        m_host.EditedPictureSaved(path);
    }
    // Reached only after a successful write. The saved picture is the new starting point, so the
    // earlier steps can no longer be undone.
    ClearEditHistory();
    RefreshActionButtons();
    return 1;
}

int CPictureEditor::SaveEditedPictureAs(DWORD type, const CString& target, const CString& editedPath)
{
    // While a tool with a preview runs, this is the preview's picture and not the base's.
    const CxImage* picture = GetEditImageEntity()->GetImage();
    if (!picture)
        return EIO;
    // The metadata comes only from the picture's own file: a file put under its name is another picture's.
    const CString metadataSource = IsEditedFileInPlace() ? editedPath : CString();
    // A file the name held, which the dialog asked the user to replace, goes to the trash only as the new one
    // takes its place.
    return WriteFileReplacing(target, [&](const CString& temporary) {
        errno = 0;
        // The result is 0 for success and otherwise an error number, never 0 for a failure.
        return SaveEditedPicture(*picture, type, temporary, metadataSource) ? 0 : errno != 0 ? errno : EIO;
    });
}

BOOL CPictureEditor::SaveAsWithDialog()
{
    const int type = GetEditImageType();
    if (type < 0)
        return FALSE;
    const CString proposed = EditedPath();
    const int dot = proposed.ReverseFind(u'.');
    // The extension keeps its dot: "photo.jpg" gives ".jpg" for the filter, while the dialog's
    // default extension skips the first character and is "jpg".
    const CString extension = dot >= 0 ? proposed.Mid(dot) : CString();
    CString filter;
    filter.Format(u"图片文件(%s)|*%s||", extension, extension);
    CFileDialog dialog(FALSE, extension.IsEmpty() ? nullptr : extension.GetString() + 1, proposed.GetString(),
        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.GetString(), nullptr);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    const CWaitCursorScope wait;
    const CString target = dialog.GetPathName();
    if (const int error = SaveEditedPictureAs(static_cast<DWORD>(type), target, proposed)) {
        TellSaveFailure(target, error);
        return FALSE;
    }
    if (m_panel)
        m_panel->m_savedAs = 1;
    return TRUE;
}

BOOL CPictureEditor::QueryLeave()
{
    const BOOL pending = m_panel && m_panel->IsApplyPending();
    const BOOL savedAs = m_panel && m_panel->m_savedAs;
    // Nothing to undo and no tool waiting for Apply, or a copy saved already: the editor is left
    // without a question, and the base goes back to its unedited state.
    if ((!m_history.CanUndo() && !pending) || savedAs) {
        if (m_panel && m_panel->IsCancelAvailable())
            m_panel->OnCancelTool();
        UndoAllEffects();
        if (m_panel)
            m_panel->m_savedAs = 0;
        return TRUE;
    }
    const int answer = ShowMessageBox(LoadStringResource(kSaveQuestionText), kYesNoCancel, false);
    if (answer == kAnswerCancel)
        return FALSE;
    if (answer == kAnswerYes) {
        // The waiting tool is applied before the save, so that its change is in the picture and,
        // for a first edit, the file record exists.
        if (pending)
            m_panel->OnApplyTool();
        // A save that fails keeps the user in the editor with the changes.
        if (Save() != 1)
            return FALSE;
    } else if (m_panel && m_panel->IsCancelAvailable()) {
        m_panel->OnCancelTool();
    }
    // After a plain save the history is empty and this changes nothing; after No, or a save under
    // another name, it takes the edits back out of the base.
    UndoAllEffects();
    if (m_panel)
        m_panel->m_savedAs = 0;
    return TRUE;
}

// --- Painting.

void CPictureEditor::Paint(CDC& dc, const CRect& area)
{
    CMltImageEntity* entity = GetEditImageEntity();
    // The scaled picture is worked out again only when something has set m_rescale; clearing the
    // flag afterwards lets later paints reuse it.
    entity->DrawZoomed(dc.GetSafeHdc(), &area, FALSE, m_rescale);
    m_rescale = FALSE;
    PaintCanvas(dc);
    if (m_tool == kEditToolArtFrame && !CRect(m_toolRect).IsRectEmpty())
        PaintArtFrame(dc);
    else if (m_tool == kEditToolAngle)
        PaintTurnedPicture(dc);
    else if (m_tool == kEditToolWatermark)
        PaintWatermark(dc, m_panel ? m_panel->GetWatermarkView() : nullptr, true);
    else if (m_tool == kEditToolBatchWatermark)
        PaintWatermark(dc, m_panel ? m_panel->GetBatchWatermarkView() : nullptr, false);
    else if (m_tool == kEditToolAddText)
        PaintText(dc);
    else if (m_tool == kEditToolBatchAddText)
        PaintBatchText(dc);
}

void CPictureEditor::PaintArtFrame(CDC& dc)
{
    // The rectangle may have its sides swapped: left 300 and right 100 become 100 to 300 here.
    const CRect frameRect(std::min(m_toolRect.left, m_toolRect.right), std::min(m_toolRect.top, m_toolRect.bottom),
        std::max(m_toolRect.left, m_toolRect.right), std::max(m_toolRect.top, m_toolRect.bottom));
    RECT drawn{};
    GetEditImageEntity()->GetDrawRect(&drawn);
    const COLORREF editColour = EditColour();
    // The part of the window beyond the picture, as four bands.
    const CRect picture(drawn);
    // With a frame from 0 to 100 each way and a picture from 20 to 80, the bands are rows 0 to 20
    // and 80 to 100 and columns 0 to 20 and 80 to 100. They overlap in the corners, which does no
    // harm in one colour. A side where the picture reaches past the frame gives an empty band.
    const CRect bands[] = {
        CRect(frameRect.left, frameRect.top, frameRect.right, std::min(frameRect.bottom, picture.top)),
        CRect(frameRect.left, std::max(frameRect.top, picture.bottom), frameRect.right, frameRect.bottom),
        CRect(frameRect.left, frameRect.top, std::min(frameRect.right, picture.left), frameRect.bottom),
        CRect(std::max(frameRect.left, picture.right), frameRect.top, frameRect.right, frameRect.bottom),
    };
    for (const CRect& band : bands) {
        if (!band.IsRectEmpty())
            dc.FillSolidRect(&band, editColour);
    }
    // The frame goes over the bands, so the fill colour shows through its window, and the outline
    // comes last.
    if (const CxImage* frame = ChosenFrame())
        DrawFrameOver(dc, *frame, frameRect);
    DrawDottedOutline(dc, frameRect);
}

void CPictureEditor::DrawFrameOver(CDC& dc, const CxImage& frame, const RECT& rect)
{
    CDC memory;
    CBitmap bitmap;
    const int width = static_cast<int>(frame.GetWidth());
    const int height = static_cast<int>(frame.GetHeight());
    if (!memory.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, width, height))
        return;
    CBitmap* old = memory.SelectObject(&bitmap);
    // The frame is drawn at its own size first and scaled in the copy to the view. That copy
    // leaves out pixels of exactly pure white, so near-white ones would cover the picture.
    frame.Stretch(memory.GetSafeHdc(), 0, 0, width, height);
    dc.TransparentBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, &memory, 0, 0, width, height,
        RGB(255, 255, 255));
    memory.SelectObject(old);
}

void CPictureEditor::DrawDottedOutline(CDC& dc, const RECT& rect)
{
    CPen pen(PS_DOT, 1, RGB(255, 0, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    // A hollow brush leaves the inside of the rectangle as it is painted. The old brush and pen go
    // back before the local pen is destroyed.
    CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
    dc.Rectangle(&rect);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

COLORREF CPictureEditor::EditColour() const
{
    // Black without a panel, the same colour FinishFrame then uses.
    return m_panel ? RGB(m_panel->m_editColor.rgbRed, m_panel->m_editColor.rgbGreen, m_panel->m_editColor.rgbBlue)
                   : RGB(0, 0, 0);
}

void CPictureEditor::PictureChanged()
{
    // Called after an apply and after undo or redo, so the entity is marked as edited in each
    // case.
    m_base.m_edited = 1;
    m_rescale = TRUE;
}

void CPictureEditor::RefreshActionButtons()
{
    // The editor also works without a panel, and then there are no buttons to set.
    if (!m_panel)
        return;
    int state[2] = {0, 0};
    GetUndoRedoState(state);
    m_panel->EnableActionButtons(state);
}

void CPictureEditor::RedrawView()
{
    m_host.RedrawEditorView();
}
