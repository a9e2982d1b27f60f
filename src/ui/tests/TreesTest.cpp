#include "AppState.h"
#include "CheckFolderTreeCtrl.h"
#include "CheckImageTreeCtrl.h"
#include "DateTreeCtrl.h"
#include "FolderChoiceDlg.h"
#include "ImageList.h"
#include "PaneTreeCtrl.h"
#include "StandInFolderSource.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using mlt::test::CStandInFolderSource;
using mlt::test::Mouse;
using mlt::test::PumpUntil;
using mlt::test::SaveScreenshot;
using mlt::test::SendKey;
using mlt::test::SendMouse;

constexpr int kTreeId = 1037;

// The main window's side of the pane trees: every message and command it is sent.
class CRecordingMainWindow : public CWnd {
public:
    struct Sent {
        UINT message;
        WPARAM wParam;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND || (message >= WM_PANE_TREE_SELECTED && message <= WM_PANE_TREE_RIGHT_CLICKED))
            sent.push_back({message, wParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class Trees : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(40, 40, 340, 340), nullptr, 0));
        ASSERT_TRUE(m_mainWindow.CreateEx(0, nullptr, u"main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        g_mainWindow = m_mainWindow.GetSafeHwnd();
        m_pictures.Create(30002, 16, 0, RGB(255, 255, 255));
    }
    void TearDown() override { g_mainWindow = nullptr; }

    template <typename Tree>
    void Make(Tree& tree, int id, DWORD style = TVS_HASBUTTONS)
    {
        ASSERT_TRUE(tree.CreateEx(
            0, u"SysTreeView32", nullptr, WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 300, 300), &m_parent, id));
        tree.SetImageList(&m_pictures, TVSIL_NORMAL);
        tree.SetItemHeight(22);
    }

    CPoint LabelOf(CTreeCtrl& tree, HTREEITEM item)
    {
        CRect label;
        tree.GetItemRect(item, &label, TRUE);
        return label.CenterPoint();
    }

    CWnd m_parent;
    CRecordingMainWindow m_mainWindow;
    CImageList m_pictures;
};

TEST_F(Trees, PaneTreeTellsTheMainWindowOfSelectionsClicksAndKeys)
{
    CPaneTreeCtrl tree;
    Make(tree, kTreeId);
    const HTREEITEM root = tree.InsertItem(u"root", 0, 0);
    const HTREEITEM child = tree.InsertItem(u"child", 0, 0, root);
    tree.Expand(root, TVE_EXPAND);
    SendMouse(tree, Mouse::LeftDown, LabelOf(tree, child));
    SendMouse(tree, Mouse::LeftUp, LabelOf(tree, child));
    SendMouse(tree, Mouse::LeftDown, LabelOf(tree, child));
    SendMouse(tree, Mouse::LeftUp, LabelOf(tree, child));
    constexpr int kToolkitDelete = 0x01000007; // Qt::Key_Delete
    mlt::test::SendToolkitKey(tree, kToolkitDelete);
    using Sent = CRecordingMainWindow::Sent;
    const std::vector<Sent> expected{
        {WM_PANE_TREE_SELECTED, kTreeId}, {WM_PANE_TREE_SELECTED, kTreeId}, {WM_COMMAND, 32803}};
    EXPECT_EQ(expected, m_mainWindow.sent) << "a click on the selected item tells again; Delete deletes the folder";
}

TEST_F(Trees, PaneTreeSwallowsClicksWhileTheRenameEditHasTheFocus)
{
    CPaneTreeCtrl tree;
    Make(tree, kFavouritesTreeId);
    const HTREEITEM root = tree.InsertItem(u"root", 0, 0);
    const HTREEITEM child = tree.InsertItem(u"child", 0, 0, root);
    tree.Expand(root, TVE_EXPAND);
    CWnd edit;
    ASSERT_TRUE(edit.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &m_parent, 9));
    edit.SetFocus();
    g_renameEditWindow = edit.GetSafeHwnd();
    SendMouse(tree, Mouse::LeftDown, LabelOf(tree, child));
    g_renameEditWindow = nullptr;
    EXPECT_EQ(nullptr, tree.GetSelectedItem());
    SendMouse(tree, Mouse::LeftDown, LabelOf(tree, root));
    EXPECT_EQ(nullptr, tree.GetSelectedItem()) << "the favourites root takes no clicks";
}

TEST_F(Trees, CheckImageTreeFlipsTheCheckOnAClickAndNeverExpands)
{
    CCheckImageTreeCtrl tree;
    Make(tree, 100);
    const HTREEITEM root = tree.InsertItem(u"results", 0, 0);
    tree.SetItemData(root, 2);
    const HTREEITEM child = tree.InsertItem(u"a", 0, 0, root);
    tree.SetItemData(child, 1);
    tree.InsertItem(u"below", 0, 0, child);
    tree.Expand(root, TVE_EXPAND);
    struct Click {
        HTREEITEM item;
        BOOL checkedAfter;
    };
    for (const Click click : {Click{root, TRUE}, Click{child, FALSE}, Click{child, TRUE}}) {
        CRect row;
        tree.GetItemRect(click.item, &row, FALSE);
        SendMouse(tree, Mouse::LeftDown, CPoint(4, row.CenterPoint().y));
        SendMouse(tree, Mouse::LeftUp, CPoint(4, row.CenterPoint().y));
        EXPECT_EQ(click.checkedAfter, tree.IsChecked(click.item));
        EXPECT_EQ(click.item, tree.GetSelectedItem());
    }
    EXPECT_FALSE(tree.GetItemState(child, TVIS_EXPANDED) & TVIS_EXPANDED);
    SaveScreenshot(m_parent, "check_image_tree");
}

class CDayTree : public CDateTreeCtrl {
protected:
    void DrawRootItem(CDC*, RECT*) override {}
};

TEST_F(Trees, DateTreeMarksThreeLevelsBelowTheClickedItem)
{
    CDayTree tree;
    Make(tree, 101);
    const HTREEITEM root = tree.InsertItem(u"dates");
    const HTREEITEM year = tree.InsertItem(u"2007", root);
    const HTREEITEM month = tree.InsertItem(u"05", year);
    const HTREEITEM day = tree.InsertItem(u"12", month);
    const HTREEITEM hour = tree.InsertItem(u"deeper", day);
    tree.InsertItem(u"deepest", hour);
    tree.Select(year, TVGN_CARET);
    SendMouse(tree, Mouse::LeftUp, {5, 5});
    EXPECT_EQ((std::vector<HTREEITEM>{month, day, hour}), tree.GetMarkedItems());
    tree.Select(hour, TVGN_CARET);
    SendMouse(tree, Mouse::LeftUp, {5, 5});
    EXPECT_EQ(1u, tree.GetMarkedItems().size());
    tree.Expand(root, TVE_EXPAND);
    tree.Expand(year, TVE_EXPAND);
    SendMouse(tree, Mouse::LeftDoubleClick, LabelOf(tree, year));
    EXPECT_FALSE(tree.GetItemState(year, TVIS_EXPANDED) & TVIS_EXPANDED) << "a double click collapses";
    SendMouse(tree, Mouse::LeftDoubleClick, LabelOf(tree, year));
    EXPECT_FALSE(tree.GetItemState(year, TVIS_EXPANDED) & TVIS_EXPANDED) << "and never expands";
}

class CheckFolderTree : public Trees {
protected:
    void SetUp() override
    {
        Trees::SetUp();
        for (const char16_t* path : {u"/photos/2007/may", u"/photos/2007/june", u"/photos/2008", u"/music"})
            m_source->AddFolder(path);
        m_states.Create(30003, 16, 0, RGB(255, 255, 255));
        Make(m_tree, 102, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
        m_tree.SetImageList(&m_states, TVSIL_STATE);
    }

    HTREEITEM Find(HTREEITEM parent, const CString& text)
    {
        for (HTREEITEM item = m_tree.GetChildItem(parent); item; item = m_tree.GetNextSiblingItem(item)) {
            if (m_tree.GetItemText(item) == text)
                return item;
        }
        return nullptr;
    }

    HTREEITEM ExpandAndWait(HTREEITEM item, const CString& firstChild)
    {
        // As the user does: the tree tells of expansions by program only the first time.
        m_tree.SelectItem(item);
        SendKey(m_tree, VK_RIGHT);
        HTREEITEM found = nullptr;
        EXPECT_TRUE(PumpUntil([&] { return (found = Find(item, firstChild)) != nullptr; }));
        return found;
    }

    std::shared_ptr<CStandInFolderSource> m_source = std::make_shared<CStandInFolderSource>();
    CCheckFolderTreeCtrl m_tree{m_source};
    CImageList m_states;
};

TEST_F(CheckFolderTree, ChecksFollowDownAndParentsShowPartlyChecked)
{
    ASSERT_TRUE(m_tree.Init(nullptr, 1, 0));
    const HTREEITEM root = m_tree.GetRootItem();
    const HTREEITEM photos = ExpandAndWait(root, u"photos");
    const HTREEITEM year = ExpandAndWait(photos, u"2007");
    const HTREEITEM may = ExpandAndWait(year, u"may");
    const HTREEITEM june = Find(year, u"june");
    ASSERT_TRUE(may && june);

    m_tree.SelectItem(year);
    SendKey(m_tree, VK_SPACE);
    struct Expected {
        HTREEITEM item;
        UINT state;
    };
    for (const Expected e : {Expected{year, kCheckedState}, Expected{may, kCheckedState}, Expected{june, kCheckedState},
             Expected{photos, kPartlyCheckedState}, Expected{root, kPartlyCheckedState}})
        EXPECT_EQ(e.state, m_tree.GetCheckState(e.item)) << WideToUtf8(m_tree.GetItemPath(e.item));

    CRect row;
    m_tree.GetItemRect(may, &row, TRUE);
    UINT where = 0;
    CPoint stateIcon(row.left - 20, row.CenterPoint().y);
    m_tree.HitTest(stateIcon, &where);
    ASSERT_TRUE(where & TVHT_ONITEMSTATEICON);
    SendMouse(m_tree, Mouse::LeftDown, stateIcon);
    EXPECT_EQ(kUncheckedState, m_tree.GetCheckState(may));
    EXPECT_EQ(kPartlyCheckedState, m_tree.GetCheckState(year));
    SaveScreenshot(m_parent, "check_folder_tree");

    // Listed again after a collapse, each folder shows what was chosen.
    m_tree.Expand(photos, TVE_COLLAPSE);
    const HTREEITEM yearAgain = ExpandAndWait(photos, u"2007");
    EXPECT_EQ(kPartlyCheckedState, m_tree.GetCheckState(yearAgain));
    const HTREEITEM juneAgain = ExpandAndWait(yearAgain, u"june");
    EXPECT_EQ(kCheckedState, m_tree.GetCheckState(juneAgain));
    EXPECT_EQ(kUncheckedState, m_tree.GetCheckState(Find(yearAgain, u"may")));
}

TEST_F(CheckFolderTree, ModeOneShowsOnlyTheWayToTheAllowedFolders)
{
    m_tree.SetPathList({u"/photos/2007/"});
    ASSERT_TRUE(m_tree.Init(nullptr, 1, 1));
    const HTREEITEM photos = ExpandAndWait(m_tree.GetRootItem(), u"photos");
    const HTREEITEM year = ExpandAndWait(photos, u"2007");
    EXPECT_EQ(nullptr, Find(m_tree.GetRootItem(), u"music"));
    EXPECT_EQ(nullptr, Find(photos, u"2008"));
    m_tree.Expand(year, TVE_EXPAND);
    EXPECT_TRUE(PumpUntil([&] { return m_tree.PendingListings() == 0; }));
    EXPECT_EQ(nullptr, m_tree.GetChildItem(year)) << "nothing below the allowed folder";
}

TEST_F(CheckFolderTree, ASlowFolderNeverHoldsUpAPaint)
{
    m_source->MarkSlow(u"/photos");
    ASSERT_TRUE(m_tree.Init(nullptr, 1, 0));
    const HTREEITEM photos = ExpandAndWait(m_tree.GetRootItem(), u"photos");
    m_tree.Expand(photos, TVE_EXPAND);
    m_tree.Invalidate();
    EXPECT_TRUE(PumpUntil([&] { return mlt::test::IsPainted(m_tree); }, 1000)) << "painted while the listing hangs";
    EXPECT_EQ(1, m_tree.PendingListings());
    m_source->Release();
    EXPECT_TRUE(PumpUntil([&] { return Find(photos, u"2007") != nullptr; }));
}

TEST_F(Trees, FolderChoiceDialogReturnsTheFolderChosenWithKeysAndShowsUnreadableFolders)
{
    auto source = std::make_shared<CStandInFolderSource>();
    source->drives = {u"/", u"/home/me"};
    source->AddFolder(u"/home/me/pictures/trip");
    source->AddFolder(u"/locked");
    source->MarkUnreadable(u"/locked");
    CFolderChoiceDlg dialog(nullptr, source);
    dialog.SetStartFolder(u"/home/me/pictures");
    CString pictureTaken;
    std::atomic<bool> done{false};
    std::thread driver([&] {
        HWND shown = nullptr;
        for (int i = 0; i < 500 && !(shown = mlt::test::ShownDialog()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        mlt::gui::RunOnUiThread([&] {
            CFolderTreeCtrl& tree = dialog.Tree();
            PumpUntil([&] { return tree.GetItemPath(tree.GetSelectedItem()) == u"/home/me/pictures"; });
            HTREEITEM disk = tree.GetChildItem(tree.GetRootItem());
            tree.Expand(disk, TVE_EXPAND);
            PumpUntil([&] { return tree.PendingListings() == 0; });
            for (HTREEITEM item = tree.GetChildItem(disk); item; item = tree.GetNextSiblingItem(item)) {
                if (tree.GetItemText(item) == u"locked") {
                    EXPECT_TRUE(tree.IsUnreadable(item)) << "shown as unreadable, not failing";
                }
            }
            tree.SelectPath(u"/home/me/pictures");
            SaveScreenshot(shown, "folder_choice_dialog");
            SendKey(tree, VK_RIGHT); // opens "pictures"
            PumpUntil([&] { return tree.PendingListings() == 0; });
            SendKey(tree, VK_DOWN); // to "trip"
        });
        ::PostMessage(shown, WM_KEYDOWN, VK_RETURN, 0);
        done = true;
    });
    const INT_PTR answer = dialog.DoModal();
    driver.join();
    EXPECT_EQ(IDOK, answer);
    EXPECT_EQ(CString(u"/home/me/pictures/trip"), dialog.GetChosenPath());
}

TEST_F(Trees, BrowseForFolderRefusesAShortBufferBeforeShowingAnything)
{
    char16_t small[259];
    EXPECT_FALSE(BrowseForFolder(nullptr, u"/", small, 259));
    EXPECT_EQ(nullptr, mlt::test::ShownDialog());
}

} // namespace
