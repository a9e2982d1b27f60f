#pragma once
// The program's popups are drawn without the desktop's frame and show rounded corners through a window region.

class CWnd;

// Clips the window to its client area with corners rounded by the diameter. A bottom overhang puts the region's
// lower edge below the window, so that only the top corners show rounded.
void RoundClientCorners(CWnd& window, int cornerDiameter, int bottomOverhang = 0);
