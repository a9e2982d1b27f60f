#pragma once
// The rows of a web thumbnail view's page chooser: row 0 the number of pictures, then one row per page (row k is
// page k), rebuilt each time the pager tells the page count. Only the rows that change are touched, so an open
// list keeps its place.

#include "WinTypes.h"

class CComboBox;

// The string of row 0 ("   共有%d张图片"); the friend views say how many pictures may be viewed.
constexpr UINT kPictureCountRowText = 41429;

void RebuildPageChooserRows(CComboBox& chooser, int itemCount, int pageCount, UINT countRowText = kPictureCountRowText);
