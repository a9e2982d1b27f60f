#pragma once
// A horizontal slider drawn from two skin bitmaps: the channel, which sets the control's size, and the thumb,
// drawn through a key colour. It keeps a range and a position, follows the mouse and the keyboard, and posts
// WM_HSCROLL (SB_THUMBPOSITION, the position; lParam 0) to its parent after every change the user makes.

#include "Gdi.h"
#include "Static.h"

class CBitmapSlider : public CStatic {
public:
    // Key colour 0xFF000000: the colour of the image's pixel (keyX, keyY). bitmapId 0 unloads the images.
    BOOL SetChannelBitmaps(UINT bitmapId, UINT activeBitmapId, BOOL transparent, COLORREF key, int keyX, int keyY);
    BOOL SetThumbBitmaps(UINT bitmapId, UINT activeBitmapId, BOOL transparent, COLORREF key, int keyX, int keyY);
    // The position is not clamped again.
    void SetRangeMin(int minimum, BOOL redraw = FALSE);
    void SetRangeMax(int maximum, BOOL redraw = FALSE);
    // Clamped to the range.
    void SetPos(int position);
    int GetPos() const { return m_position; }
    void SetPageSize(int page) { m_page = page; }
    // A disabled slider ignores the mouse and the keys; disabling ends a drag.
    void Enable(BOOL enable = TRUE);
    // The x of the thumb's centre for a position.
    int PositionToPixel(int position) const;
    int PixelToPosition(int x) const;

    // The y at which the thumb is drawn; the owner sets it after the bitmaps.
    int m_topMargin = 0;
    // Pixels at either end of the channel that the thumb's centre does not enter.
    int m_leftMargin = 0;
    int m_rightMargin = 0;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    UINT OnGetDlgCode();
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    LRESULT OnFocusChange(WPARAM wParam, LPARAM lParam);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    // An image and the optional image for the drag state, each drawn through its own key colour when
    // transparent.
    struct CSkinImage {
        CBitmap image;
        CBitmap active;
        COLORREF imageKey = 0;
        COLORREF activeKey = 0;
        BOOL loaded = FALSE;
        BOOL transparent = FALSE;
        int width = 0;
        int height = 0;

        BOOL Load(CDC* screen, UINT bitmapId, UINT activeBitmapId, BOOL transparent, COLORREF key, int keyX, int keyY);
        void Unload();
        void Draw(CDC& dc, int x, int y, BOOL dragging) const;
    };

    // bitmapId 0 unloads the image.
    BOOL LoadSkinImage(
        CSkinImage& skin, UINT bitmapId, UINT activeBitmapId, BOOL transparent, COLORREF key, int keyX, int keyY);
    void NotifyParent();
    void SaveThumbBackground(CDC& dc, int x, int y);
    void RestoreThumbBackground(CDC& dc);

    int m_maximum = 100;
    int m_minimum = 0;
    int m_position = 0;
    int m_page = 20;
    CRect m_client;
    int m_width = 0;
    int m_height = 0;
    int m_clickOffset = 0;
    BOOL m_dragging = FALSE;
    BOOL m_enabled = TRUE;
    CSkinImage m_channel;
    CSkinImage m_thumb;
    CBitmap m_thumbBackground;
    CPoint m_thumbBackgroundAt{-1, -1};
};
