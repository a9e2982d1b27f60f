#pragma once
// The desktop's picture screen saver, pointed at a folder of pictures: xscreensaver's image folder, which its
// picture hacks (the slideshow among them) show.

#include "CString.h"

// Points the picture screen saver at the folder, in the user's xscreensaver settings (~/.xscreensaver, written
// whole through a temporary file; xscreensaver reads it again by itself). False when no xscreensaver is there
// (neither the program on PATH nor its settings file) or the settings cannot be written.
bool PointPictureScreenSaverAt(const CString& folder);
