// The context menus over a stand-in for the main window: which menu a right press on a cell or on the grid's
// empty space shows, what it takes away, and that nothing shows elsewhere.

#include "ContextMenus.h"

#include "EditToolPanel.h"
#include "FolderTreePane.h"
#include "GuiTestSupport.h"
#include "MainFrameView.h"
#include "NodeTreePanes.h"
#include "SelectionKind.h"
#include "ThumbnailPanel.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace browse_ids;
using namespace command_ids;

// Answers with fixed values except for the view mode and the selection kind, which the tests set.
// The panes are plain members without windows, signed in is false and the search pane is hidden.
class CFakeMenusHost : public IContextMenusHost {
public:
    // The window is larger than the grid's 300 by 200, which leaves points that lie in the window
    // but outside the grid.
    CFakeMenusHost() { window.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0); }
    ~CFakeMenusHost() { window.DestroyWindow(); }

    CWnd& FrameWindow() override { return window; }
    int GetViewMode() const override { return viewMode; }
    int GetSelectionKind() const override { return selectionKind; }
    RECT* GetThumbnailRect(RECT* out) const override
    {
        *out = CRect(0, 0, 300, 200);
        return out;
    }
    int LeftPage() const override { return 0; }
    CFolderTreePane& FolderPane() override { return folderPane; }
    CAlbumTreePane& AlbumPane() override { return albumPane; }
    CPersonTreePane& PersonPane() override { return personPane; }
    bool IsSignedInToWebSpace() const override { return false; }
    bool IsSearchPaneShown() const override { return false; }

    CWnd window;
    CFolderTreePane folderPane;
    CAlbumTreePane albumPane;
    CPersonTreePane personPane;
    int viewMode = kThumbnailView;
    int selectionKind = kOnePicture;
};

class ContextMenus : public ::testing::Test {
protected:
    // The right press released at the point; inside the menu's loop, what its pop-up of that index holds of the
    // commands asked about: nullopt for a command it lacks, else whether it is enabled.
    std::optional<std::vector<std::optional<bool>>> MenuShownAt(
        CPoint point, bool itemPressed, CPictureEditor::CanvasMenu canvas, int popup, std::vector<UINT> commands)
    {
        // Stays nullopt unless the callback runs, so an empty result means that no menu was
        // opened.
        std::optional<std::vector<std::optional<bool>>> shown;
        // The callback is set up before the click, because ShowItemOrAreaMenu returns only after
        // the menu has closed; looking at the open menu has to happen from inside its loop.
        mlt::test::WhileMenuTracking({[&](HWND popupWindow) {
            shown.emplace();
            const CMenuEx* tracked = m_menus.TrackedMenu();
            const CMenu* menu = tracked ? tracked->GetSubMenu(popup) : nullptr;
            for (const UINT command : commands) {
                // A missing menu is treated like a missing command, so both give nullopt; a greyed
                // command gives false and an enabled one true.
                const UINT state = menu ? menu->GetMenuState(command, MF_BYCOMMAND) : 0xFFFFFFFF;
                shown->push_back(state == 0xFFFFFFFF ? std::nullopt : std::optional((state & MF_GRAYED) == 0));
            }
            // Escape ends the menu's loop. Without it the call below would keep waiting.
            mlt::test::SendKey(popupWindow, VK_ESCAPE);
        }});
        m_menus.ShowItemOrAreaMenu(point, itemPressed, canvas);
        EXPECT_EQ(nullptr, m_menus.TrackedMenu()) << "the menu is let go once it closes";
        return shown;
    }

    CFakeMenusHost m_host;
    CEditToolPanel m_editToolPanel;
    CMenuEx::MnemonicList m_mnemonics;
    // Declared last because it holds references to the three members above: they are built before
    // it and destroyed after it.
    CContextMenus m_menus{m_host, m_editToolPanel, m_mnemonics};
};

} // namespace

// Runs the same click in two views. With one folder selected the pop-up is 3 whatever the list
// kind, so the state of the global thumbnail panel has no influence on the choice.
TEST_F(ContextMenus, APressOnACellShowsTheItemMenuOfTheSelectionAndItsLetters)
{
    struct Case {
        const char* what;
        int viewMode;
        std::optional<bool> rename;
    };
    const Case cases[] = {
        {"the grid", kThumbnailView, true},
        {"the single picture has no caption to rename", kSinglePictureView, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_host.viewMode = c.viewMode;
        m_host.selectionKind = kOneFolder;
        // The list outlives a tracked menu, so letters left by the first case would let the second
        // one pass without having filled it.
        m_mnemonics.clear();
        const auto shown
            = MenuShownAt({10, 10}, true, CPictureEditor::CanvasMenu::None, kOneFolderPopup, {kRenameCommand});
        // Asserted and not merely expected, since the next line dereferences the result.
        ASSERT_TRUE(shown);
        EXPECT_EQ(c.rename, (*shown)[0]);
        EXPECT_FALSE(m_mnemonics.empty()) << "the window's letters choose among the menu's items";
    }
}

// Covers three different exits: a selection kind without a menu, a point outside the grid, and a
// view that has no empty area.
TEST_F(ContextMenus, NoMenuShowsForAnEmptySelectionOrOutsideTheGrid)
{
    m_host.selectionKind = kNothingSelected;
    EXPECT_FALSE(MenuShownAt({10, 10}, true, CPictureEditor::CanvasMenu::None, 0, {}));
    m_host.selectionKind = kOnePicture;
    // The point lies within the 400 by 300 window but beyond the grid's right edge at 300 and
    // bottom edge at 200.
    EXPECT_FALSE(MenuShownAt({350, 250}, false, CPictureEditor::CanvasMenu::None, 0, {}));
    m_host.viewMode = kSinglePictureView;
    // This point is inside the grid's rectangle, so it is the view mode alone that keeps the menu
    // away.
    EXPECT_FALSE(MenuShownAt({10, 10}, false, CPictureEditor::CanvasMenu::None, 0, {}));
}
