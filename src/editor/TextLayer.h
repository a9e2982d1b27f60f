#pragma once
// The add-text tool's text as pixels: the text drawn with a desktop font (any script; the desktop's fonts stand
// in for glyphs the chosen one lacks), hollow or shadowed, turned, as grey-level coverage at a scale; and that
// coverage painted into a picture in the text colour. The tool's preview paints it into a copy of the picture's
// region under the text and its Apply into the picture itself, so both show the same pixels.

#include "CString.h"
#include "Gdi.h"
#include "xImage.h"

#include <vector>

struct TextStyle {
    CString text;
    CString face;
    // 0 regular, 1 italic, 2 bold, 3 bold italic.
    int style = 0;
    // Character height in pixels of the editor view.
    int size = 28;
    bool underline = false;
    bool strikeOut = false;
    bool hollow = false;
    bool shadow = false;
    // Transparent text lets `transparency` per cent of the picture through.
    bool transparent = false;
    int transparency = 50;
    // Degrees anticlockwise; 0 for upright text.
    int angle = 0;
    COLORREF colour = RGB(0, 0, 0);
};

// Coverage 0..255 of width × height pixels, row 0 at the top. With a shadow the text lies `shadowOffset` pixels
// right of the layer's left edge and the shadow the same distance below the text, at the left edge.
struct TextLayer {
    int width = 0;
    int height = 0;
    int shadowOffset = 0;
    std::vector<BYTE> text;
    // Empty without a shadow.
    std::vector<BYTE> shadow;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// The layer of the style's text with every length of the view multiplied by scale (picture pixels per view pixel).
TextLayer BuildTextLayer(const TextStyle& style, double scale);

// Paints the layer's text (and shadow, at half the text colour) into the picture with the layer's top-left corner
// at (left, top), counted from the picture's top; what falls outside the picture is left out.
void StampTextLayer(CxImage& picture, const TextLayer& layer, const TextStyle& style, int left, int top);

// The layer as a mask for the batch text: 24 bits, black, with every pixel of the text or its shadow white.
CxImage TextMaskOf(const TextLayer& layer);
