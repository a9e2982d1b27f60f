#pragma once
// The single tooltip of a small control: one tool over the control's whole client area, made on first use and
// silent until a text is set. The hover button and the transparent label carry one each.

#include "ToolTipCtrl.h"

class CWnd;

class CClientToolTip {
public:
    explicit CClientToolTip(CWnd& owner) : m_owner(owner) {}

    // Nothing for a null text; otherwise the tool's text, and the tooltip switched on or off.
    void SetText(LPCTSTR text, BOOL activate);
    // Hands a message meant for the owner to the tooltip, so it can time its showing.
    void Relay(MSG* msg);
    CToolTipCtrl& Control() { return m_control; }

private:
    void Ensure();

    CWnd& m_owner;
    CToolTipCtrl m_control;
};
