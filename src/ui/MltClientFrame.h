#pragma once
// The main window's frame base. It draws its own non-client area in place of the desktop's: a 26-pixel caption
// strip of bitmaps with three bitmap caption buttons (minimise, maximise or restore, close), a dark border, a
// size grip at the bottom-right corner and rounded corners. The caption moves the window and the grip sizes it
// through the window layer's non-client model. Its menu bar, drawn by the program's command-bar theme, lies at
// the top of the client area.

#include "FrameWnd.h"
#include "Gdi.h"

#include <memory>

class CCommandBar;

class CMltClientFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMltClientFrame)

public:
    // The caption buttons by their place in the caption, from the left.
    enum CaptionButton { kNoCaptionButton = 0, kMinimiseButton = 1, kMaximiseButton = 2, kCloseButton = 3 };

    CMltClientFrame();
    ~CMltClientFrame() override;

    // Keys typed into an edit box on a command bar stay there; others go to the frame's accelerators first,
    // then to the menu bar (F10 and Alt with a mnemonic open its pop-ups, a click elsewhere closes them).
    BOOL PreTranslateMessage(MSG* msg) override;

    CCommandBar* GetMenuBar() const { return m_menuBar.get(); }

    // The button drawn active: pointed at or pressed, until the next release of the left button.
    CaptionButton GetActiveCaptionButton() const { return m_activeCaptionButton; }

protected:
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    void OnNcPaint();
    LRESULT OnNcHitTest(CPoint point);
    void OnNcLButtonDown(UINT hitTest, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnWindowPosChanging(WINDOWPOS* position);
    void OnSize(UINT type, int cx, int cy);

    DECLARE_MESSAGE_MAP()

private:
    // The caption button whose zone holds the point (screen coordinates).
    CaptionButton CaptionButtonAt(CPoint screen) const;
    void DrawCaptionButtons(CDC& dc, int width);

    // The sizing frame the window layer adds on each side of a thick-framed window.
    CRect m_standardFrameMargins{4, 4, 4, 4};
    CBitmap m_captionLeft;
    CBitmap m_captionRight;
    CBitmap m_captionMiddle;
    CBitmap m_sizeGrip;
    CaptionButton m_activeCaptionButton = kNoCaptionButton;
    CBitmap m_close;
    CBitmap m_minimise;
    CBitmap m_maximise;
    CBitmap m_restore;
    std::unique_ptr<CCommandBar> m_menuBar;
};
