/*
 * Delays making the tooltip window until a text or a message needs it, and adding its tool until
 * the first non-null text.
 */
#include "ClientToolTip.h"

#include "Wnd.h"

void CClientToolTip::Ensure()
{
    if (m_control.GetSafeHwnd())
        return;
    m_control.Create(&m_owner, 0);
    m_control.Activate(FALSE);
    m_control.SetMaxTipWidth(400);
}

void CClientToolTip::SetText(LPCTSTR text, BOOL activate)
{
    if (!text)
        return;
    Ensure();
    if (m_control.GetToolCount() == 0) {
        CRect client;
        m_owner.GetClientRect(&client);
        m_control.AddTool(&m_owner, text, &client, 1);
    }
    // Later texts reach the existing tool through the same id, 1.
    m_control.UpdateTipText(text, &m_owner, 1);
    m_control.Activate(activate);
}

void CClientToolTip::Relay(MSG* msg)
{
    Ensure();
    m_control.RelayEvent(msg);
}
