// The naming side of the naming view: the name edit on the current face, committing names to the catalogue,
// deletion marks, the pending actions for the web service and the names dragged in from the dialog's name list.

#include "MLTTrainView.h"

#include "MessageDlg.h"
#include "NameListStatic.h"
#include "PictureCatalog.h"
#include "StringTable.h"
#include "UiFont.h"

namespace {

constexpr UINT kFacesNotNamedText = 30141;
constexpr UINT kMessageBoxOk = 0;
constexpr int kEditHeight = 20;

// The face last hovered by a dragged name, for the whole run: a name dragged over the same face again previews
// nothing until the mouse was elsewhere.
int s_lastHoveredCell = -1;

} // namespace

CString CMLTTrainView::GetNameEditText() const
{
    CString text;
    m_nameEdit.GetWindowText(text);
    return text;
}

void CMLTTrainView::HideNameEdit()
{
    // The edit may not have a window yet, so the handle is tested before it is hidden.
    if (m_nameEdit.GetSafeHwnd())
        m_nameEdit.ShowWindow(SW_HIDE);
}

// Empties the edit alone: m_originName, the faces' persons and the pending actions stay as they
// are.
void CMLTTrainView::ClearNameEdit()
{
    m_nameEdit.SetWindowText(u"");
    Repaint();
}

// Lays the edit over the face's name box at thumbnail width. OnNameDragOver passes false for
// focus, so a preview leaves the keyboard focus where it is.
void CMLTTrainView::ShowEditOn(int index, bool focus)
{
    const CPoint at = GetNamePosition(index);
    m_nameEdit.MoveWindow(at.x, at.y, m_thumbWidth, kEditHeight);
    if (focus)
        m_nameEdit.SetFocus();
    m_nameEdit.ShowWindow(SW_SHOW);
}

// Makes the face's present name the origin name, which later commits compare with the edit's text
// to see whether there is anything to write.
void CMLTTrainView::PlaceEdit(int index)
{
    const CString kept = m_originName;
    m_originName = GetCellPersonName(index);
    // Text typed into the edit survives a second press on the same face.
    if (m_originName != kept)
        m_nameEdit.SetWindowText(m_originName);
    ShowEditOn(index, true);
}

void CMLTTrainView::OfferName(const CString& name)
{
    // A name the catalogue would refuse to give a face does not become a person either.
    if (!m_nameList || name.IsEmpty() || !CPictureCatalog::IsValidFileName(name))
        return;
    PersonRecord person;
    person.name = name;
    // Only a name that no person has is added, so offering the same text again on a later commit
    // has no effect.
    if (CPictureCatalog::PersonNameExists(person) == 0)
        m_nameList->AddName(name);
}

// Pairs each face with the person the cache holds for it, or 0 when the face is not cached, and
// hands all of them to the catalogue in one call.
bool CMLTTrainView::NameFaces(const std::vector<int>& faceIds, const CString& name)
{
    std::vector<FaceRecord> faces;
    {
        // The lock covers the lookups alone; it is released before the catalogue write and before
        // the message box, which waits for the user.
        const CFaceListReadLock lock;
        for (const int faceId : faceIds) {
            const auto found = g_faceListCache.find(faceId);
            faces.push_back({faceId, 0, found == g_faceListCache.end() ? 0 : found->second->personId});
        }
    }
    PersonRecord person;
    person.name = name;
    // Only a result of 1 counts as success. A missing catalogue ends in the same message as a
    // refused write.
    if (g_mainCatalog && g_mainCatalog->AssignFacesToPerson(person, faces) == 1)
        return true;
    ShowMessageBox(LoadStringResource(kFacesNotNamedText), kMessageBoxOk, false);
    return false;
}

void CMLTTrainView::CommitGroupName(int faceId, const CString& name, bool hadNoName)
{
    if (faceId <= 0)
        return;
    if (!CPictureCatalog::IsValidFileName(name)) {
        m_nameEdit.SetWindowText(u"");
        return;
    }
    // The action is recorded after the write succeeded, so a refused naming leaves nothing pending
    // for the service.
    if (NameFaces({faceId}, name))
        m_actions.RecordNaming(faceId, name.IsEmpty(), hadNoName);
}

void CMLTTrainView::ApplyNameToSelection(const CString& name)
{
    if (name.IsEmpty())
        return;
    m_nameEdit.SetWindowText(name);
    HideNameEdit();
    if (!CPictureCatalog::IsValidFileName(name)) {
        m_nameEdit.SetWindowText(u"");
        return;
    }
    // The selection is kept by list position, so position i in this snapshot is what links
    // IsSelected to a face id.
    const std::vector<FaceListRecord> faces = SnapshotFaceList();
    std::vector<int> faceIds;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (IsSelected(static_cast<int>(i)))
            faceIds.push_back(faces[i].faceId);
    }
    // One call for the whole selection: either all faces take the name and each gets its action,
    // or none does.
    if (!faceIds.empty() && NameFaces(faceIds, name)) {
        for (const int faceId : faceIds)
            m_actions.RecordNaming(faceId, false, false);
    }
    Repaint();
}

// Selects the face, commits what was typed on the previously edited face, then moves the edit. For
// example, with cell 2 being edited, origin "Ann" and text "Bob", a press on cell 5 offers "Bob"
// as a person, shows the edit on cell 5 and then names the face of cell 2 "Bob".
void CMLTTrainView::PressFace(int index)
{
    SelectOnly(index);
    if (index != m_editCell && m_editCell != -1) {
        // Read before the edit is refilled for the new face, which would overwrite the typed text.
        const CString text = GetNameEditText();
        if (!text.IsEmpty() && text != m_originName)
            OfferName(text);
        // A name dragged over a face sets m_editCell without an origin name, so the start value
        // can still be here; then there is no earlier name to compare with.
        if (m_originName != kNoOriginName) {
            // The face id, the unnamed flag and the old name are taken while m_editCell and
            // m_originName still describe the face being left.
            const int editedFace = FaceIdAt(m_editCell);
            const bool hadNoName = m_originName.IsEmpty();
            const CString kept = m_originName;
            HideNameEdit();
            m_originName = GetCellPersonName(index);
            m_nameEdit.SetWindowText(m_originName);
            ShowEditOn(index, true);
            if (kept != text)
                CommitGroupName(editedFace, text, hadNoName);
            Repaint();
        }
        m_editCell = index;
    }
    if (m_editCell == -1)
        m_editCell = index;
    // After a switch above, the origin name normally matches already and the text stays; on a
    // first press this call fills and shows the edit.
    PlaceEdit(index);
    m_selectedCount = 1;
    NotifySelectedCount(1);
}

void CMLTTrainView::CommitBesideFaces()
{
    if (m_editCell == -1 || m_multiSelect)
        return;
    const CString text = GetNameEditText();
    // Offered before the commit, because a name that no person has would unname the face instead
    // of naming it.
    OfferName(text);
    if (m_originName != kNoOriginName && m_originName != text)
        CommitGroupName(FaceIdAt(m_editCell), text, m_originName.IsEmpty());
    Repaint();
}

// Needs m_pressedIndex to be a face of the list; PreTranslateMessage checks that before both
// calls.
void CMLTTrainView::CommitEditToPressedFace()
{
    const CString text = GetNameEditText();
    OfferName(text);
    if (text != m_originName)
        CommitGroupName(FaceIdAt(m_pressedIndex), text, false);
    Repaint();
    HideNameEdit();
}

void CMLTTrainView::MoveEditToCell(int index)
{
    m_editCell = index;
    // The pressed index moves along, so the next Tab continues from this face.
    m_pressedIndex = index;
    SetSelected(index - 1, false);
    SetSelected(index, true);
    Repaint();
    m_nameEdit.SetFont(&g_uiFont);
    m_originName = GetCellPersonName(index);
    m_nameEdit.SetWindowText(m_originName);
    ShowEditOn(index, true);
}

BOOL CMLTTrainView::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        const bool onFace = m_pressedIndex >= 0 && m_pressedIndex < m_faceCount;
        // Tab is swallowed even with no face pressed, so it does not move the focus to another
        // control. With 5 faces and index 4 pressed it commits and stays there, with the edit
        // hidden.
        if (msg->wParam == VK_TAB) {
            if (onFace) {
                CommitEditToPressedFace();
                if (m_pressedIndex < m_faceCount - 1)
                    MoveEditToCell(m_pressedIndex + 1);
            }
            return TRUE;
        }
        if (msg->wParam == VK_RETURN && onFace)
            CommitEditToPressedFace();
    }
    return CFaceGridView::PreTranslateMessage(msg);
}

void CMLTTrainView::ToggleDeletionMark(int index)
{
    // A negative index turns into a huge unsigned value, so this one comparison rejects both ends
    // of the range.
    if (static_cast<std::size_t>(index) >= m_deletionMarks.size())
        return;
    m_deletionMarks[index] = !m_deletionMarks[index];
}

void CMLTTrainView::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (flags == (MK_LBUTTON | MK_CONTROL))
        return;
    // Windows sends the double-click message in place of the second button-down, so the press is
    // carried out here first.
    OnLButtonDown(flags, point);
    const int index = HitTest(point.x, point.y);
    bool markSet = false;
    if (index >= 0) {
        ToggleDeletionMark(index);
        const int faceId = FaceIdAt(index);
        const std::optional<int> action = m_actions.ActionOf(faceId);
        if (!action || *action != kFaceActionDeleted) {
            m_actions.MarkDeleted(faceId);
            markSet = true;
        } else {
            // Taking the mark back returns the face to the action the catalogue holds for it, or 0
            // without a catalogue.
            m_actions.UnmarkDeleted(faceId, g_mainCatalog ? g_mainCatalog->GetFaceAction(faceId) : 0);
        }
    }
    // Text typed but not committed is dropped in favour of the origin name.
    m_nameEdit.SetWindowText(m_originName);
    if (markSet)
        HideNameEdit();
    else
        m_nameEdit.ShowWindow(SW_SHOW);
    Repaint();
}

// Converts by way of screen coordinates; without a parent the point is taken as a screen point.
CPoint CMLTTrainView::FromParent(POINT point) const
{
    CPoint at(point);
    if (CWnd* parent = GetParent())
        parent->ClientToScreen(&at);
    ScreenToClient(&at);
    return at;
}

LRESULT CMLTTrainView::OnNameDragOver(WPARAM wParam, LPARAM lParam)
{
    const CString& name = *reinterpret_cast<const CString*>(wParam);
    const CPoint at = FromParent(*reinterpret_cast<const POINT*>(lParam));
    CRect client;
    GetClientRect(&client);
    if (at.x < 0 || at.y < 0 || at.x > client.right || at.y > client.bottom)
        return 0;
    // With several faces selected, the preview changes the edit's text and leaves the selection
    // and the edit's place alone.
    if (m_multiSelect) {
        m_nameEdit.SetWindowText(name);
        Repaint();
        return 0;
    }
    const int index = HitTest(at.x, at.y);
    if (index == s_lastHoveredCell)
        return 0;
    // Stored for misses too: over cells 3, 3, -1, 3 the name previews on the first and the last.
    s_lastHoveredCell = index;
    if (index < 0 || IsMarkedForDeletion(index))
        return 0;
    SelectOnly(index);
    m_editCell = index;
    m_nameEdit.SetFont(&g_uiFont);
    m_nameEdit.SetWindowText(name);
    ShowEditOn(index, false);
    Repaint();
    return 0;
}

LRESULT CMLTTrainView::OnNameDrop(WPARAM, LPARAM lParam)
{
    POINT& drop = *reinterpret_cast<POINT*>(lParam);
    const CPoint at = FromParent(drop);
    // Written back before the hit test, so the sender gets the converted point even when no face
    // was hit.
    drop = at;
    const int index = HitTest(at.x, at.y);
    if (index < 0)
        return 0;
    // The name comes from the edit, where OnNameDragOver put it; the drop message carries none.
    const CString text = GetNameEditText();
    if (m_multiSelect) {
        ApplyNameToSelection(text);
        return 0;
    }
    HideNameEdit();
    if (text != m_originName)
        CommitGroupName(FaceIdAt(index), text, false);
    Repaint();
    return 0;
}
