#include "impl/CommonControls.h"

#include "Gdi.h"
#include "impl/GdiData.h"
#include "impl/LabelEdit.h"

#include <algorithm>

namespace mlt::gui::impl {

void AddCommonControlClasses(std::deque<WindowClass>& classes)
{
    classes.push_back(
        WindowClass{u"ScrollBar", 0, nullptr, nullptr, ScrollBarProcedure, MakeScrollBarState, false, false});
    classes.push_back(
        WindowClass{u"SysTreeView32", CS_DBLCLKS, nullptr, nullptr, TreeViewProcedure, MakeTreeViewState, true, false});
    classes.push_back(
        WindowClass{u"MltLabelEdit", 0, nullptr, nullptr, LabelEditProcedure, MakeLabelEditState, true, false});
}

LRESULT NotifyParent(Window& window, UINT code)
{
    NMHDR header{};
    return NotifyParent(window, code, header);
}

std::shared_ptr<GdiData> ControlFont(const Window& window)
{
    const std::shared_ptr<GdiData> font = window.font.Get();
    return font ? font : SystemFont();
}

CFont* ControlFontObject(const Window& window)
{
    HGDIOBJ handle = HandleOf(ControlFont(window).get());
    if (!handle)
        handle = HandleOf(SystemFont().get());
    return CFont::FromHandle(reinterpret_cast<HFONT>(handle));
}

void MakeBold(const Window& window, CFont& bold)
{
    const std::shared_ptr<GdiData> font = ControlFont(window);
    LOGFONT logFont = font->logFont;
    logFont.lfWeight = FW_BOLD;
    if (!logFont.lfHeight)
        logFont.lfHeight = -font->metrics.height;
    bold.CreateFontIndirect(&logFont);
}

COLORREF ColourOr(COLORREF colour, int systemColour)
{
    return colour == CLR_NONE || colour == CLR_DEFAULT ? GetSysColor(systemColour) : colour;
}

int ScrolledTo(UINT code, int current, int line, int page, int last, int thumb)
{
    int target = current;
    switch (code) {
    case SB_LINEUP:
        target = current - line;
        break;
    case SB_LINEDOWN:
        target = current + line;
        break;
    case SB_PAGEUP:
        target = current - std::max(page, 1);
        break;
    case SB_PAGEDOWN:
        target = current + std::max(page, 1);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        target = thumb;
        break;
    case SB_TOP:
        target = 0;
        break;
    case SB_BOTTOM:
        target = last;
        break;
    default:
        break;
    }
    return std::clamp(target, 0, std::max(last, 0));
}

} // namespace mlt::gui::impl
