#pragma once
// The dialog base with the program's own look: no system caption or border, a caption strip painted from three
// bitmaps with the title over it, a three-tone border, rounded top corners, a close button at the top right,
// and dragging by the painted caption. Everything is painted in the background erase.

#include "Dialog.h"
#include "HoverButton.h"

class CCaptionDlg : public CDialog {
public:
    // The id of the caption's close button.
    static constexpr UINT kCloseButtonId = 1542;

    CCaptionDlg(UINT templateId, CWnd* parent = nullptr);

    // The title, shown from the next background paint on.
    void SetCaption(const CString& text);
    const CString& GetCaption() const { return m_caption; }
    // The close button's action; sends WM_CLOSE to the dialog.
    virtual void OnCaptionClose();

    int GetCaptionHeight() const { return m_captionHeight; }
    CHoverButton& GetCloseButton() { return m_closeButton; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnInitDialog() override;
    int OnCreate(LPCREATESTRUCT createStruct);
    BOOL OnEraseBkgnd(CDC* dc);
    LRESULT OnNcHitTest(CPoint point);
    void OnPaint();
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    int m_captionHeight = 0;
    CString m_caption;
    CHoverButton m_closeButton;
};

// The captioned dialogs' background, which their controls' brushes match.
inline constexpr COLORREF kCaptionDlgBackground = RGB(249, 249, 249);

// A caption strip from three bitmaps (magenta transparent in the ends) with its title, drawn in black one pixel
// down and right, then light grey.
struct CaptionStripLook {
    UINT leftBitmap;
    UINT middleBitmap;
    UINT rightBitmap;
    int fontHeight;
    int fontWeight;
    CPoint titleAt;
};
inline const CaptionStripLook kCaptionedDialogStrip{578, 579, 577, 15, FW_BOLD, CPoint(10, 7)};

// Paints the strip across the top of a surface `width` pixels wide; returns its height.
int PaintCaptionStrip(CDC& dc, int width, const CaptionStripLook& look, const CString& title);

// Paints the captioned look over the window's client area: background `kCaptionDlgBackground`, the caption strip of
// bitmaps 578, 579 and 577, the title, and the three-tone border; returns the caption's height.
int PaintCaptionedBackground(CWnd& window, CDC* dc, const CString& title);

// The captioned dialogs' one-pixel rule in RGB(187, 192, 199) along a row, from left to right (exclusive).
void DrawDialogRule(CDC* dc, int left, int right, int y);

// Moves a popup that reports background work, keeping its size and leaving it hidden, so that its bottom-right
// corner meets that of the main window's client area as it is now; nothing without a main window.
void PlaceAtMainWindowCorner(CWnd& popup);

// Inserts "," every three characters from the right, in place; returns the same string.
CString& FormatThousands(CString& number);
