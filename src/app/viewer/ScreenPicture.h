#pragma once
// A picture file read for the full-screen viewer at the size it is shown: fitted into the screen's drawing area,
// never enlarged. JPEG files are decoded at the smallest of the decoder's reduced sizes that still covers the
// area, so a large photograph costs a fraction of a full decode; other files are read whole and reduced.

#include "CString.h"
#include "WinUser.h"
#include "xImage.h"

// The picture fitted into width × height; an invalid picture when the file cannot be read.
CxImage ReadScreenPicture(const CString& path, SIZE area);
