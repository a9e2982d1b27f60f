/*
 * Runs a command's update handler against a button, skipping one that has no window yet.
 */
#include "CommandButtons.h"

#include "CmdUI.h"
#include "Wnd.h"

void UpdateCommandButton(CCmdTarget& target, CWnd& button, UINT command)
{
    if (!button.GetSafeHwnd())
        return;
    CCmdUI state;
    state.m_nID = command;
    state.m_pOther = &button;
    state.DoUpdate(&target, TRUE);
}
