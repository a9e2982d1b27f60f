#pragma once
// The face grid of the face naming dialog: every face of the face list with its crop and, in a box under it, the
// name of its person. The user selects faces (Ctrl for several), drags them onto the dialog's name list, marks
// faces for deletion by double-click and names a face in the edit that lies on its name box; a name dragged
// from the name list previews on the face under the mouse and is given to it on release.
//
// Naming is immediate: each commit changes the faces' person in the catalogue in one transaction, and a
// refused write leaves every face as it was with a message. Only the actions for the web service (the pending
// list) and the deletions wait for the dialog.

#include "Edit.h"
#include "FaceActionList.h"
#include "FaceGridView.h"
#include "TestControlItems.h"

class CNameListStatic;

// Message 1629 (WM_USER + 605), sent to the parent after the mouse changed the selection: lParam the number of
// selected faces.
constexpr UINT WM_FACE_SELECTION_COUNT = WM_USER + 605;
// Messages 1627 and 1628 (WM_USER + 603, + 604), sent by the parent while a name is dragged from its name list:
// over the grid (wParam the name's CString, lParam the mouse's POINT in the parent's client area) and dropped
// (wParam unused, lParam the drop POINT in the parent's client area, written back in the view's).
constexpr UINT WM_NAME_DRAG_OVER = WM_USER + 603;
constexpr UINT WM_NAME_DROP = WM_USER + 604;

class CMLTTrainView : public CFaceGridView, public ITestControlItems {
    DECLARE_DYNCREATE(CMLTTrainView)

public:
    // The naming view's geometry; loads the face list (only the last face search's faces while
    // g_faceListLastSearchOnly is set).
    CMLTTrainView();

    // The edit's origin name before any face was pressed: no name is being edited.
    static constexpr char16_t kNoOriginName[] = u"#@!8230Mirelto";
    // The name edit's control id.
    static constexpr UINT kNameEditId = 1;

    // The name list that typed names are offered to (the dialog's).
    void SetNameList(CNameListStatic* nameList) { m_nameList = nameList; }

    int GetSelectedCount() const { return m_selectedCount; }
    // The top-left corner of a face's name box in client coordinates; (-1, -1) for a negative index.
    CPoint GetNamePosition(int index) const;
    // The ids of the faces of the page that shows.
    std::vector<int> GetVisibleFaceIds() const;
    void ResetCellState() override;

    // Gives the name to one face (an empty name, or one no person has, unnames it) and records the action for
    // the service; a name with one of < > | " : * \ / ? only empties the edit.
    void CommitGroupName(int faceId, const CString& name, bool hadNoName);
    // Gives the name to every selected face at once.
    void ApplyNameToSelection(const CString& name);
    void ClearNameEdit();
    // The name of the face's person; empty for no face, an unnamed face or a person not cached.
    CString GetCellPersonName(int index) const;
    // Tab: the edit moves on to that face, which becomes the only one selected after the previous one.
    void MoveEditToCell(int index);
    CString GetEditOriginName() const { return m_originName; }
    CString GetNameEditText() const;
    void HideNameEdit();
    CEdit& NameEdit() { return m_nameEdit; }

    bool IsMarkedForDeletion(int index) const;
    std::vector<int> GetMarkedFaceIds() const;
    const CFaceActionList& GetActions() const { return m_actions; }
    bool IsMultiSelecting() const { return m_multiSelect != 0; }
    int GetEditCell() const { return m_editCell; }

    BOOL PreTranslateMessage(MSG* msg) override;
    // Each face's person name (or "#" and its face id when it has none) and its name box.
    std::vector<TestControlItem> GetTestControlItems(bool selectedOnly) const override;

protected:
    void DrawFace(CDC& dc, int index, const FaceListRecord& face, int x, int y) override;

    int OnCreate(LPCREATESTRUCT createStruct);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    LRESULT OnNameDragOver(WPARAM wParam, LPARAM lParam);
    LRESULT OnNameDrop(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // The steps of a press on a face that selects it alone and puts the edit there.
    void PressFace(int index);
    // A press beside the faces commits what the edit holds.
    void CommitBesideFaces();
    void PlaceEdit(int index);
    void ShowEditOn(int index, bool focus);
    // A typed name that no person has yet becomes a person of the name list.
    void OfferName(const CString& name);
    // The pressed face (in the list) takes the edit's text when it changed; the edit hides.
    void CommitEditToPressedFace();
    // One catalogue transaction; false, with the user told, when it was refused.
    bool NameFaces(const std::vector<int>& faceIds, const CString& name);
    void ToggleDeletionMark(int index);
    void NotifySelectedCount(int count);
    // A point of the parent's client area in this view's.
    CPoint FromParent(POINT point) const;

    int m_editCell = -1;
    int m_selectedCount = 0;
    BYTE m_multiSelect = 0;
    CString m_originName = kNoOriginName;
    std::vector<BYTE> m_deletionMarks;
    CFaceActionList m_actions;
    CEdit m_nameEdit;
    CNameListStatic* m_nameList = nullptr;
};
