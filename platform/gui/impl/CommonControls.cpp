#include "impl/CommonControls.h"

namespace mlt::gui::impl {

void AddCommonControlClasses(std::deque<WindowClass>& classes)
{
    classes.push_back(
        WindowClass{u"ScrollBar", 0, nullptr, nullptr, ScrollBarProcedure, MakeScrollBarState, false, false});
}

} // namespace mlt::gui::impl
