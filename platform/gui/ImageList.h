#pragma once
// Image lists: pictures of one size, addressed by index, that trees, list views and tab controls draw beside
// their items. A list with a mask (ILC_MASK) draws its images with their transparent parts; its handle may be
// handed to controls, which draw from it for as long as the list exists.

#include "CommCtrl.h"
#include "Gdi.h"
#include "Object.h"

class CDC;

class CImageList : public CObject {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    ~CImageList() override;

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // The images of a bitmap resource, each cx wide; pixels of the mask colour are transparent (CLR_NONE: none).
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    BOOL DeleteImageList();
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }
    // The object of a handle: its owner, or a wrapper that never deletes it; null for a stale handle.
    static CImageList* FromHandle(HIMAGELIST list);

    int GetImageCount() const;
    // The bitmap's images (as many as its width holds) go to the end; returns the index of the first, -1 on
    // failure. White in the mask (or the mask colour) is transparent in a list with a mask.
    int Add(CBitmap* bitmap, CBitmap* mask);
    int Add(CBitmap* bitmap, COLORREF mask);
    int Add(HICON icon);
    BOOL Replace(int index, CBitmap* bitmap, CBitmap* mask);
    int Replace(int index, HICON icon);
    // -1 removes every image.
    BOOL Remove(int index);
    // ILD_NORMAL fills the list's background colour (if any) behind a masked image, ILD_TRANSPARENT does not;
    // ILD_SELECTED and ILD_FOCUS blend the image with the highlight colour.
    BOOL Draw(CDC* dc, int index, POINT point, UINT style);
    HICON ExtractIcon(int index);
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;

    HIMAGELIST m_hImageList = nullptr;

private:
    bool m_owns = true;
};

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
