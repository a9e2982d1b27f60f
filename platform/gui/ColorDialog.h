#pragma once
// The colour dialog: a palette of basic colours and a preview that the dialog paints itself, and the red, green
// and blue edit fields (controls 706, 707, 708) that hold the colour being chosen. A click on the palette (or a
// drag across it) fills the three fields; typing in them changes the colour too. Because the palette is the
// dialog's own surface, its mouse messages reach the dialog's message map, where a derived dialog can watch the
// colour as it changes.

#include "Dialog.h"
#include "Gdi.h"
#include "ResourceModule.h"

#include <array>

// The flags of the desktop's colour dialog that callers pass; the palette and fields are always shown.
constexpr DWORD CC_RGBINIT = 0x0001;
constexpr DWORD CC_FULLOPEN = 0x0002;

class CColorDialog : public CDialog {
    DECLARE_DYNAMIC(CColorDialog)

public:
    static constexpr UINT kRedEdit = 706;
    static constexpr UINT kGreenEdit = 707;
    static constexpr UINT kBlueEdit = 708;
    static constexpr int kPaletteColumns = 8;
    static constexpr int kPaletteRows = 6;

    // With CC_RGBINIT the dialog opens on the initial colour, else on black.
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);

    // The colour chosen with OK (the initial one before).
    COLORREF GetColor() const { return m_result; }

    BOOL OnInitDialog() override;

    // Where the palette's swatch (column, row) lies in the client area.
    CRect SwatchRect(int column, int row) const;
    static COLORREF PaletteColor(int column, int row);

protected:
    void OnOK() override;
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnFieldChange();
    // The colour of the three fields, each read as a number and held to 0..255.
    COLORREF FieldsColor() const;

    DECLARE_MESSAGE_MAP()

private:
    // Puts the palette's colour under the point into the fields; false when the point is off the palette.
    bool PickAt(CPoint point);
    void ShowInFields(COLORREF color);
    CRect PreviewRect() const;
    bool HasCapture() const;

    COLORREF m_result;
    COLORREF m_current;
    bool m_filling = false;
    std::array<DialogItemTemplate, 10> m_items;
    DialogTemplate m_template;
};
