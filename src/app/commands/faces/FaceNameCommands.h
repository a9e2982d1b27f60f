#pragma once
// The faces of the picture the single-picture view shows: the name box that opens over a face's name label
// under the pointer and commits the name typed when the pointer leaves, its button that drops the face, the
// face mark drawn by hand that stores a new face, and the face action pop-up of the toolbar's face button.

#include "CmdTarget.h"
#include "Rect.h"

class CFaceActionPopupDlg;
class CFaceNameBoxDlg;
class CMltImageEntity;
class CWnd;
struct MSG;

// What the face name box and the face mark ask of the window that holds them.
class IFaceNameCommandsHost {
public:
    // The browse area's view (MainFrameView's codes): the name box opens only over the single picture.
    virtual int GetViewMode() const = 0;
    // The rectangle the picture is drawn in, client coordinates; the labels and the mark are relative to it.
    virtual RECT* GetViewRect(RECT* out) const = 0;

protected:
    ~IFaceNameCommandsHost() = default;
};

class CFaceNameCommands : public CCmdTarget {
public:
    // window: the main window, which holds the name box and the pop-up and paints the picture; picture: the
    // picture it shows.
    CFaceNameCommands(IFaceNameCommandsHost& host, CWnd& window, CFaceNameBoxDlg& nameBox,
        CFaceActionPopupDlg& actionPopup, CMltImageEntity& picture)
        : m_host(host),
          m_window(window),
          m_nameBox(nameBox),
          m_actionPopup(actionPopup),
          m_picture(picture)
    {}

    // The name box follows the pointer (view coordinates) over the shown picture's name labels: it opens over
    // the label under the pointer, and the name typed is committed when the pointer leaves the label.
    void TrackFaceNameBox(CPoint at);
    void HideFaceNameBox();

    // The toolbar's face button was clicked: the pop-up under it shows or goes. It offers naming only when the
    // catalogue holds faces, and confirming only when it holds recognised faces or unnamed faces to train.
    void ToggleFaceActionPopup(CPoint topLeft);
    // A press in the window (left or right, or left on its frame) hides the face action pop-up, except a left
    // press on the face button, whose click toggles it.
    void HideFaceActionPopupOnPress(const MSG& msg, bool onFaceButton);

    // The face mark drawn by hand over the shown picture (view coordinates), which holds the mouse meanwhile.
    void BeginFaceMark(CPoint at);
    void TrackFaceMark(CPoint at);
    // The mark ends: the face in it, when the face chain finds one, is stored as a new face of the picture.
    void EndFaceMark();
    // A reload took the picture away: the mark ends without storing anything.
    void AbandonFaceMark() { m_markingFace = FALSE; }
    BOOL IsMarkingFace() const { return m_markingFace; }
    const CRect& FaceMark() const { return m_faceMark; }

protected:
    LRESULT OnDeleteFaceAtNameBox(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    // The name label under the point (view coordinates); FALSE when there is none.
    BOOL FaceNameLabelAt(CPoint at, CRect* label);
    void OpenFaceNameBox(CPoint at, const CRect& label);
    // A changed, valid name typed in the box goes to its face, and the picture shows it.
    void CommitFaceName();
    void StoreHandDrawnFace(CRect mark);
    void RepaintPicture();

    IFaceNameCommandsHost& m_host;
    CWnd& m_window;
    CFaceNameBoxDlg& m_nameBox;
    CFaceActionPopupDlg& m_actionPopup;
    CMltImageEntity& m_picture;
    // Where the name box was opened and over which label (view coordinates).
    CPoint m_nameBoxPoint;
    CRect m_nameBoxLabel;
    // The mark being drawn and where it started (view coordinates).
    BOOL m_markingFace = FALSE;
    CRect m_faceMark;
    CPoint m_faceMarkStart;
};
