/*
 * Shapes a window with a round-cornered region measured from its client area at the call, so a
 * resize needs another call.
 */
#include "RoundedCorners.h"

#include "Gdi.h"
#include "Wnd.h"

void RoundClientCorners(CWnd& window, int cornerDiameter, int bottomOverhang)
{
    CRect client;
    window.GetClientRect(&client);
    CRgn region;
    region.CreateRoundRectRgn(
        client.left, client.top, client.right, client.bottom + bottomOverhang, cornerDiameter, cornerDiameter);
    window.SetWindowRgn(region, TRUE);
}
