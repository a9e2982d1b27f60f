#pragma once
// The common ground of the watermark and text side views in the tool panel: a form from a dialog template with
// the panel's colours, number boxes that put an out-of-range number back to its limit, and the two hooks the
// panel gives every view: the editor view to repaint and the Apply button to enable.

#include "Dialog.h"
#include "Gdi.h"
#include "NumberBoxes.h"

#include <functional>

// The three-frame strip of the views' browse buttons.
inline constexpr UINT kMarkBrowseBitmap = 611;

class CMarkSideView : public CDialog {
public:
    CMarkSideView(UINT templateId, UINT childId);

    void SetRepaint(std::function<void()> repaint) { m_repaint = std::move(repaint); }
    void SetApplyButton(CWnd* apply) { m_applyButton = apply; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // A form inside the panel: Enter and Escape belong to the main window.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);

    void RepaintCanvas();
    void EnableApply(BOOL enable);

private:
    UINT m_childId;
    CBrush m_brush;
    std::function<void()> m_repaint;
    CWnd* m_applyButton = nullptr;

    DECLARE_MESSAGE_MAP()
};
