#pragma once
// One picture on the composition tool's canvas: the edited picture when the tool starts, or a picture or face
// crop imported onto it. It holds its own copy of the picture and where it is shown; the main window draws,
// hit-tests, moves and sizes it and finally copies it into the canvas. User-interface thread only.

#include "CString.h"
#include "WinTypes.h"
#include "xImage.h"

class CDC;

// Reads a picture file in the type its extension names; false when it is missing or no picture.
bool LoadPictureFile(const CString& path, CxImage& picture);

class CCanvasPicture {
public:
    // Pixels around the screen rectangle that still hit the picture.
    static constexpr int kHitMargin = 5;

    CCanvasPicture() = default;
    CCanvasPicture(const CCanvasPicture&) = delete;
    CCanvasPicture& operator=(const CCanvasPicture&) = delete;
    virtual ~CCanvasPicture() = default;

    void SetSelected(int selected) { m_selected = selected; }
    int IsSelected() const { return m_selected; }
    // Nonzero when the point lies in the screen rectangle grown by kHitMargin on every side.
    int HitTest(int x, int y) const;

    // 1 when the file was loaded (its type taken from its extension), else 0 with the object emptied.
    int Load(const CString& path);
    // Takes a copy of the picture; 0 when it is not valid.
    int SetPicture(const CxImage& picture);
    // The rectangle in picture pixels, its top counted from the top; 0 when nothing is left.
    int Crop(const RECT& rect);
    int RefreshSize();
    // Fits the picture into the screen rectangle, centred: a smaller picture keeps its size, a larger one
    // shrinks keeping its aspect. 0 without a picture.
    int FitToRect();
    // The picture stretched into the screen rectangle; 0 without a picture.
    int Draw(CDC& dc);
    // The outline (red when selected, else turquoise) and, when selected, the four edge handles.
    void DrawFrame(CDC& dc) const;
    void Clear();

    const CxImage& Picture() const { return m_picture; }
    CxImage& Picture() { return m_picture; }
    const CString& GetPath() const { return m_path; }

    RECT m_screenRect{};
    // Where the composition preview places it on the canvas, and the rectangle of the last fit.
    RECT m_canvasRect{};
    RECT m_fittedRect{};
    // Kept by the main window when a drag begins.
    RECT m_dragStartRect{};
    // -1 unless the picture is a face crop of the catalogue.
    int m_faceId = -1;

private:
    int m_selected = 0;
    CxImage m_picture;
    float m_aspect = 0;
    float m_scale = 1.0F;
    CString m_path;
    DWORD m_width = 0;
    DWORD m_height = 0;
    DWORD m_halfWidth = 0;
    DWORD m_halfHeight = 0;
};
