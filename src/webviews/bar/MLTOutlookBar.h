#pragma once
// The left panel's outlook bar with the program's skin: folder headers painted from bitmaps, the selected
// folder's from its bitmap's first strip and the others' from its third. A click on a header tells the parent
// (WM_USER+440, lParam the folder's index) and marks that folder as selected; the bar does not switch pages by
// itself on the release: the parent shows the folder's page.

#include "OutBarCtrl.h"

#include <array>

class CMLTOutlookBar : public CXTOutBarCtrl {
    DECLARE_DYNCREATE(CMLTOutlookBar)

public:
    // Posted to the parent with wParam 0 and lParam the clicked folder's index.
    static constexpr UINT kFolderClickedMessage = WM_USER + 440;

    CMLTOutlookBar();

    // Loads the first four folders' bitmaps, stopping at the first that fails; TRUE when all four loaded.
    BOOL LoadFolderBitmaps();

protected:
    void PaintFolderHeader(CDC* dc, int index, CRect rect, XTMouseState state) override;

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    std::array<CBitmap, 10> m_folderBitmaps;
    int m_selectedFolder = 0;
};
