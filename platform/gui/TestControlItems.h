#pragma once
// What a window that draws items of its own (a bar's buttons, a grid's cells) tells the end-to-end tests about
// them: the test-control server asks a window for its items through this interface when the window's object
// implements it. Lists and trees of the layer answer without it.

#include "CString.h"
#include "Rect.h"

#include <cstdint>
#include <vector>

struct TestControlItem {
    CString text;
    CRect rect; // in the window's client area; empty while the item is not shown
    bool selected = false;
};

class ITestControlItems {
public:
    virtual ~ITestControlItems() = default;
    // On the user-interface thread; in the order the window shows them.
    virtual std::vector<TestControlItem> GetTestControlItems(bool selectedOnly) const = 0;
};

// What a menu whose items it draws itself (MF_OWNERDRAW, their texts in its own item data) tells the tests about
// an item's text: the test-control server asks the menu object attached to a shown pop-up's menu.
class ITestControlMenuItems {
public:
    virtual ~ITestControlMenuItems() = default;
    virtual CString GetTestControlItemText(std::uintptr_t itemData) const = 0;
};
