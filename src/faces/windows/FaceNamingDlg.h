#pragma once
// The face naming dialog: the face grid of the naming view beside the list of person names, a name entry with
// its add button, and the buttons that end the work. In its naming mode the user names faces, drags names onto
// faces and faces onto names, and marks faces for deletion; in its confirming mode the user sees what the web
// service recognised, corrects it and confirms one page at a time. The mode is g_faceNamingMode when it opens.
//
// Names reach the catalogue at once through the view; deletions, confirmations and the actions for the service
// are written when the user ends the naming or confirms a page, after which the face data job is asked to tell
// the service (when the user is signed in).

#include "CaptionDlg.h"
#include "FlatStyleEdit.h"
#include "Gdi.h"
#include "HoverButton.h"
#include "NameListStatic.h"
#include "ToolTipCtrl.h"

#include <atomic>

class CMLTTrainView;

// 1 while a naming dialog is open in naming mode, 2 in confirming mode, 0 otherwise; the recognition popup stays
// hidden while it is 2. The popup's worker reads it.
extern std::atomic<int> g_faceNamingDialogOpen;

// The window of the face data job (the left panel) and the message that starts the job there, posted after the
// user's changes while signed in; no window until the program has its left panel.
void SetFaceDataJobWindow(HWND window, UINT startMessage);

class CFaceNamingDlg : public CCaptionDlg, public CNameListStatic::IRemovalListener {
public:
    explicit CFaceNamingDlg(CWnd* parent = nullptr);
    ~CFaceNamingDlg() override;

    static constexpr UINT kTemplateId = 436;
    static constexpr int kNameEntryId = 1120;
    static constexpr int kAddNameId = 1123;
    static constexpr int kEndNamingId = 1171;
    static constexpr int kConfirmPageId = 1078;
    static constexpr int kEndConfirmingId = 1344;
    static constexpr int kScrollUpId = 1082;
    static constexpr int kScrollDownId = 1079;
    static constexpr int kViewId = 12345;

    // Naming mode: ends the naming as its button does; confirming mode: closes.
    void OnCaptionClose() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CMLTTrainView* GetView() const { return m_view; }
    int GetMode() const { return m_mode; }
    // The numbers the confirming mode shows: faces of the last confirmed page, faces still to confirm.
    int GetPageCount() const { return m_pageCount; }
    int GetRemainingCount() const { return m_remainingCount; }

    void NotifyPersonRemoved(const PersonRecord& person) override;
    void ClearNameEdit(const CString& name) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Escape ends the dialog without the end of naming.
    void OnCancel() override;
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnPaint();
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnClose();
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    LRESULT OnSelectionCount(WPARAM wParam, LPARAM lParam);
    LRESULT OnNameClicked(WPARAM wParam, LPARAM lParam);
    LRESULT OnFaceDragStart(WPARAM wParam, LPARAM lParam);
    void OnEndNaming();
    void OnAddName();
    void OnConfirmPage();
    void OnScrollUp();
    void OnScrollDown();
    void OnEndConfirming();
    void OnPictureButton();

    DECLARE_MESSAGE_MAP()

private:
    void InitModeControls();
    // The view's name edit commits to the face it stands on (only when changed, for a confirmed page).
    void CommitPendingEdit(bool onlyWhenChanged);
    void DeleteMarkedFaces(bool& anyDeleted);
    void WritePendingActions();
    void TellFaceDataJob(bool changed);
    void SetSelectedCount(int count);
    void DrawNamingHelp(CDC& dc);
    void DrawConfirmationHelp(CDC& dc);
    void DrawPaneCaptions(CDC& dc);
    void DrawSeparators(CDC& dc);
    void EndDrag();
    // The view's top-left corner in the dialog's client area.
    CPoint ViewOrigin() const;

    CHoverButton m_pictureButton;
    CStatic m_helpAnchor;
    CStatic m_gridPlaceholder;
    int m_selectedCount = 0;
    int m_pageCount = 0;
    int m_remainingCount = 0;
    CFlatStyleEdit m_nameEntry;
    CHoverButton m_endNamingButton;
    CHoverButton m_addNameButton;
    CHoverButton m_scrollUpButton;
    CHoverButton m_scrollDownButton;
    CHoverButton m_confirmPageButton;
    CHoverButton m_endConfirmingButton;
    CBrush m_backBrush;
    int m_mode = 0;
    HCURSOR m_dragCursor = nullptr;
    CString m_draggedName;
    bool m_faceDrag = false;
    bool m_nameDrag = false;
    CToolTipCtrl m_toolTip;
    CNameListStatic m_nameList;
    // Owned by its window, which deletes it when destroyed.
    CMLTTrainView* m_view = nullptr;
};
