#pragma once
// The face grid of the import faces dialog: every stored face's crop, one at a time selectable. A double-click
// on a face, or dragging it out of the dialog, puts it into the picture being edited (message 1934 to the main
// window).

#include "FaceGridView.h"

// Message 1934 (WM_USER + 910), sent to the main window: put the face (wParam its id) into the edited picture;
// lParam kImportFaceById.
constexpr UINT WM_IMPORT_FACE = WM_USER + 910;
constexpr LPARAM kImportFaceById = 1;

class CFaceView : public CFaceGridView {
    DECLARE_DYNCREATE(CFaceView)

public:
    // The import view's geometry; loads every face.
    CFaceView();

    int GetSelectedFaceId() const { return m_selectedFaceId; }

protected:
    void DrawFace(CDC& dc, int index, const FaceListRecord& face, int x, int y) override;

    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    int m_selectedFaceId = -1;
};

// Sends the face to the main window's editor, which places it before the call returns.
void ImportFaceIntoEditor(int faceId);
