/*
 * Carries a command's state from its update handler to the menu item or control that shows it.
 * DoUpdate sends the CCmdUI through the target's OnCmdMsg; the handler answers by calling Enable,
 * SetCheck or SetText on it, and these change the item at m_nIndex of m_pMenu or, without a menu,
 * the window m_pOther. IsCommandEnabled asks with an object that shows nothing.
 */
#include "CmdUI.h"

#include "CmdTarget.h"
#include "Menu.h"
#include "Wnd.h"

#include <algorithm>

namespace {

// Commands of the system menu (SC_xxx) are never disabled for want of a handler.
constexpr UINT kFirstSystemCommand = 0xF000;

// Keeps what the update handler said instead of showing it anywhere.
class CommandStateProbe : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        enabled = on;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetText(LPCTSTR) override {}

    // Starts TRUE, so a command whose update handler is absent or never calls Enable counts as
    // enabled.
    BOOL enabled = TRUE;
};

} // namespace

void CCmdUI::Enable(BOOL on)
{
    if (m_pMenu)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    else if (m_pOther)
        m_pOther->EnableWindow(on);
    // Set even without a menu or window, since DoUpdate reads it to learn whether the handler
    // decided the state.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    if (m_pMenu)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    else if (m_pOther)
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

void CCmdUI::SetRadio(BOOL on)
{
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR text)
{
    if (m_pMenu) {
        // The new flags replace the item's old ones, so its grayed, disabled and checked bits are
        // read first and passed back with the text.
        const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        if (state == 0xFFFFFFFF)
            return;
        m_pMenu->ModifyMenu(
            m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), m_nID, text);
    } else if (m_pOther) {
        m_pOther->SetWindowText(text);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target || m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;
    // Cleared for each query, because UpdateMenuCommands uses one CCmdUI for item after item.
    m_bEnableChanged = FALSE;
    const BOOL answered = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this);
    // A handler that set only the check or the text still leaves enabling to this fallback.
    // Passing the handler info makes OnCmdMsg look the command up without running it.
    if (disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO handler{nullptr};
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &handler));
    }
    return answered;
}

BOOL IsCommandEnabled(CCmdTarget& target, UINT id)
{
    CommandStateProbe probe;
    probe.m_nID = id;
    target.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe);
    return probe.enabled;
}

void UpdateMenuCommands(CCmdTarget& target, CMenu& popup, BOOL disableIfNoHandler)
{
    CCmdUI state;
    state.m_pMenu = &popup;
    const int count = popup.GetMenuItemCount();
    state.m_nIndexMax = static_cast<UINT>(std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        const UINT id = popup.GetMenuItemID(i);
        if (id == 0 || id == 0xFFFFFFFF)
            continue; // separators and pop-ups
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = id;
        state.DoUpdate(&target, disableIfNoHandler && id < kFirstSystemCommand);
    }
}
