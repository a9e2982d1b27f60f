#pragma once
// Frame windows: a top-level window made from the resources of one id (its title from the string table, its
// menu bar, its accelerator table and its icon), that translates its accelerators, brings its pop-up menus'
// items up to date from the update handlers before they show, and deletes itself when its window is gone (a
// frame is made with new).

#include "Wnd.h"

class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)

public:
    CFrameWnd();
    ~CFrameWnd() override;

    // The frame of the resources of the id: its title is the id's text (up to the first '\n').
    virtual BOOL LoadFrame(
        UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr, void* context = nullptr);
    // rectDefault gives the frame a size and place of the window layer's choosing.
    BOOL Create(LPCTSTR className, LPCTSTR title, DWORD style = WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
        CWnd* parent = nullptr, LPCTSTR menuName = nullptr, DWORD exStyle = 0, void* context = nullptr);
    BOOL LoadAccelTable(LPCTSTR resourceName);

    BOOL PreTranslateMessage(MSG* msg) override;
    // The frame's own map, then the application's (its about and exit commands).
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra = nullptr, AFX_CMDHANDLERINFO* pHandlerInfo = nullptr) override;

    static const CRect rectDefault;

    // Items without a handler are greyed when their pop-up shows.
    BOOL m_bAutoMenuEnable = TRUE;
    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr; // the menu LoadFrame loaded, kept after the frame takes it off

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);

    DECLARE_MESSAGE_MAP()
};
