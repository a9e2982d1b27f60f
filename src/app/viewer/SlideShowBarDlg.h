#pragma once
// The slideshow bar: a small translucent bar with rounded corners that floats near the bottom of the full-screen
// viewer while the show is paused. Its buttons leave the show, play, step, turn the picture and change the play
// interval; the viewer's context menu sends the same commands here. The bar reaches the viewer as its parent:
// it posts the viewer's keys to it and calls the viewer's play and turn operations.

#include "Dialog.h"
#include "HoverButton.h"
#include "MenuEx.h"
#include "TransparentStatic.h"

#include <array>

class CSlideShowWnd;

class CSlideShowBarDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 513;
    enum Command : UINT {
        kExitCommand = 1200,
        kPreviousCommand = 1201,
        kNextCommand = 1202,
        kPlayCommand = 1203,
        kTurnLeftCommand = 1204,
        kFlipCommand = 1205,
        kTurnRightCommand = 1206,
        kIntervalDownCommand = 1207,
        kIntervalUpCommand = 1208,
    };
    static constexpr int kShortestInterval = 1;
    static constexpr int kLongestInterval = 20;

    explicit CSlideShowBarDlg(CSlideShowWnd& viewer);

    // The bar's window over the viewer.
    BOOL Create();
    int GetIntervalSeconds() const { return m_intervalSeconds; }
    // The mnemonics of the context menu the viewer opens with the bar as its owner.
    void SetMenuMnemonics(CMenuEx::MnemonicList mnemonics) { m_mnemonics = std::move(mnemonics); }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter and the dialog's cancel never close the bar.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnEraseBkgnd(CDC* dc);
    LRESULT OnNcHitTest(CPoint point);
    LRESULT OnMenuChar(UINT character, UINT flags, CMenu* menu);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnExit();
    void OnPlay();
    void OnPrevious();
    void OnNext();
    void OnTurnLeft();
    void OnFlip();
    void OnTurnRight();
    void OnIntervalDown();
    void OnIntervalUp();

    DECLARE_MESSAGE_MAP()

private:
    // Posts the key's press and release to the viewer, as if it had been typed there.
    void PostKeyToViewer(UINT key);
    void FocusViewer();
    void TurnViewer(int degrees);
    // Shows the interval as "%d %s" with the seconds' unit.
    void ShowInterval();

    CSlideShowWnd& m_viewer;
    CTransparentStatic m_intervalLabel;
    CTransparentStatic m_intervalText;
    std::array<CHoverButton, 9> m_buttons;
    CMenuEx::MnemonicList m_mnemonics;
    // Kept from one show to the next while the program runs; never saved.
    int m_intervalSeconds = 2;
};
