#pragma once
// The colour dialog of the add-text tools: it opens over the main window's view and shows the colour being
// chosen there at once, by writing it into the main window's text colour as the user picks. The caller puts
// back GetOpeningTextColor() when the dialog is cancelled.

#include "ColorDialog.h"

// What the dialog needs of the main window; the main window implements it.
class IColorPreviewWindow {
public:
    virtual ~IColorPreviewWindow() = default;
    // The add-text tools' colour as red * 65536 + green * 256 + blue.
    virtual int GetTextColor() = 0;
    virtual void SetTextColor(int color) = 0;
    // The picture view's rectangle, in screen coordinates.
    virtual CRect GetViewRect() = 0;
    // Redraws the whole window now (RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW).
    virtual void RedrawNow() = 0;
};

class CColorDlgEx : public CColorDialog {
    DECLARE_DYNAMIC(CColorDlgEx)

public:
    CColorDlgEx(IColorPreviewWindow& mainWindow, COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    int GetOpeningTextColor() const { return m_openingTextColor; }

    // The main window's text colour order (red in the high byte) from a COLORREF and back.
    static int ToTextColor(COLORREF color);
    static COLORREF FromTextColor(int color);

protected:
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    // Shows the fields' colour in the main window when it differs from what the main window has.
    void PreviewFieldsColor();

    IColorPreviewWindow& m_mainWindow;
    int m_openingTextColor = 0;
};
