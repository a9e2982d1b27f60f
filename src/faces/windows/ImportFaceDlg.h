#pragma once
// The import faces dialog of the picture editor: the stored faces in a grid (CFaceView); a face goes into the
// edited picture by a double-click, by "导入" with the face selected, or by dragging it out of the dialog. The
// dialog stays open for more faces until it is closed.

#include "CaptionDlg.h"
#include "Gdi.h"
#include "HoverButton.h"

class CFaceView;

class CImportFaceDlg : public CCaptionDlg {
public:
    explicit CImportFaceDlg(CWnd* parent = nullptr);

    static constexpr UINT kTemplateId = 65;
    static constexpr int kHintId = 1356;
    static constexpr int kViewId = 12345;

    CFaceView* GetView() const { return m_view; }
    bool IsDragging() const { return m_dragging != 0; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // "导入": the selected face goes into the edited picture; the dialog stays.
    void OnOK() override;
    int OnCreate(LPCREATESTRUCT createStruct);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnSize(UINT type, int cx, int cy);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    LRESULT OnFaceDragStart(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    CHoverButton m_cancelButton;
    CHoverButton m_okButton;
    // Owned by its window, which deletes it when destroyed.
    CFaceView* m_view = nullptr;
    int m_dragging = 0;
    CBrush m_hintBrush;
};
