#pragma once
// The commands that hand pictures to the desktop: sending them by e-mail, the screen saver of the chosen pictures,
// and the current picture as the wallpaper.

#include "CmdTarget.h"

class CCmdUI;

class CShareCommands : public CCmdTarget {
protected:
    void OnSendByEmail();
    void OnMakeScreenSaver();
    // Mail and the screen saver want a picture of the grid selected.
    void OnUpdateShare(CCmdUI* ui);
    void OnWallpaperCentre();
    void OnWallpaperTile();
    void OnWallpaperStretch();

    DECLARE_MESSAGE_MAP()
};
