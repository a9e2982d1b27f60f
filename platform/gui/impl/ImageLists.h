#pragma once
// What an image list holds, and the table that turns list handles back into it.

#include "CommCtrl.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <vector>

class CDC;
class CImageList;

namespace mlt::gui::impl {

struct ImageListData {
    QSize size; // of each image, in the program's pixels
    bool masked = false;
    std::vector<QImage> images; // ARGB32 premultiplied
    COLORREF background = CLR_NONE;
    // The object that owns the handle, if any; else FromHandle makes a wrapper that never deletes it.
    CImageList* owner = nullptr;
    std::unique_ptr<CImageList> wrapper;
};

HIMAGELIST RegisterImageList(const std::shared_ptr<ImageListData>& data);
std::shared_ptr<ImageListData> FindImageList(HIMAGELIST list);
void ReleaseImageList(HIMAGELIST list);
// Draws an image of the list at a point of the DC (what CImageList::Draw does, for the controls).
bool DrawListImage(const ImageListData& list, int index, CDC& dc, QPoint at, UINT style);

} // namespace mlt::gui::impl
