#pragma once
// The base of the properties window's pages: a child dialog that paints its background, a border whose top edge
// stays open under the tab the page belongs to, and rules between its rows, and gives its texts the page's
// background.

#include "Dialog.h"
#include "Gdi.h"

#include <utility>
#include <vector>

class CPropertiesPage : public CDialog {
public:
    // The page's place under the tabs: 340 × 360 pixels.
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 360;
    static constexpr COLORREF kBorderColour = RGB(198, 198, 198);

    // The pieces of the top edge that are drawn, from x up to x (kRightEnd: the page's right end); the rest stays
    // open under the page's own tab.
    static constexpr int kRightEnd = -1;
    struct TopEdge {
        int from;
        int to;
    };
    CPropertiesPage(UINT templateId, std::vector<TopEdge> topEdges, std::vector<std::pair<UINT, UINT>> rules = {});

    BOOL Create(CWnd* parent);

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);

    DECLARE_MESSAGE_MAP()

private:
    UINT m_templateId;
    std::vector<TopEdge> m_topEdges;
    // A rule is drawn midway between the bottom of the first control and the top of the second.
    std::vector<std::pair<UINT, UINT>> m_rules;
    CBrush m_backBrush;
};
