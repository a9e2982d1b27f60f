/*
 * Drives the tree controls and the folder choice dialogs with simulated mouse and keys and checks
 * what they select, check, expand, paint and report. The Trees fixture supplies a parent window,
 * images and a recording main window; CheckFolderTree and FolderChoice add an in-memory folder
 * source. Folders are listed asynchronously, so a test must pump messages until a listing has
 * arrived before it uses the items. Dialog tests hand their actions to a driver before DoModal
 * starts, and those actions have to end the dialog or DoModal does not return.
 */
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
#include "WindowCapture.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <unistd.h>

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
        // Lets a whole recorded sequence be compared with an expected one, order included.
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Takes the pane tree messages as one range, so a message numbered between these two is
        // recorded as well. Recording does not consume it: the base class still handles it.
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
        // The trees find their main window through this global, so it must be set before a test
        // clicks in one. TearDown clears it so that no later tree addresses a destroyed window.
        g_mainWindow = m_mainWindow.GetSafeHwnd();
        m_pictures.Create(30002, 16, 0, RGB(255, 255, 255));
    }
    void TearDown() override { g_mainWindow = nullptr; }

    template <typename Tree>
    void Make(Tree& tree, int id, DWORD style = TVS_HASBUTTONS)
    {
        // The tree fills the 300 × 300 parent. An ASSERT here ends Make alone, not the test that
        // called it.
        ASSERT_TRUE(tree.CreateEx(
            0, u"SysTreeView32", nullptr, WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 300, 300), &m_parent, id));
        tree.SetImageList(&m_pictures, TVSIL_NORMAL);
        tree.SetItemHeight(22);
    }

    CPoint LabelOf(CTreeCtrl& tree, HTREEITEM item)
    {
        // TRUE asks for the rectangle of the text alone. The item must be showing, so its parents
        // have to be expanded first.
        CRect label;
        tree.GetItemRect(item, &label, TRUE);
        return label.CenterPoint();
    }

    // A point of the item's row that the tree's hit test puts at the given place (TVHT_xxx); below the last
    // row for TVHT_NOWHERE.
    CPoint PointWhere(CTreeCtrl& tree, HTREEITEM item, UINT place)
    {
        CRect row;
        tree.GetItemRect(item, &row, FALSE);
        if (place == TVHT_NOWHERE) {
            // Walks to the last showing row, because a point just below the given item may belong
            // to the next one.
            HTREEITEM last = item;
            while (const HTREEITEM next = tree.GetNextVisibleItem(last))
                last = next;
            tree.GetItemRect(last, &row, FALSE);
            return {row.left + 30, row.bottom + 5};
        }
        // Tries the row pixel by pixel from the left and asks the tree's own hit test, so the
        // tests hold no offsets of buttons, icons or labels. The first pixel whose flags contain
        // the place wins.
        for (int x = row.left; x < row.right; ++x) {
            UINT where = 0;
            if (tree.HitTest(CPoint(x, row.CenterPoint().y), &where) == item && (where & place))
                return {x, row.CenterPoint().y};
        }
        ADD_FAILURE() << "no place " << place << " on the row";
        // A value has to be returned after the failure is recorded; the middle of the row lets the
        // test run to its end.
        return row.CenterPoint();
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
    // The same item is clicked twice. The second click changes no selection but must still be told
    // to the main window.
    SendMouse(tree, Mouse::LeftDown, LabelOf(tree, child));
    SendMouse(tree, Mouse::LeftUp, LabelOf(tree, child));
    SendMouse(tree, Mouse::LeftDown, LabelOf(tree, child));
    SendMouse(tree, Mouse::LeftUp, LabelOf(tree, child));
    constexpr int kToolkitDelete = 0x01000007; // Qt::Key_Delete
    mlt::test::SendToolkitKey(tree, kToolkitDelete);
    using Sent = CRecordingMainWindow::Sent;
    // Expanding the root by program, above, adds nothing to the list: two clicks give two
    // messages, and the key gives one command.
    const std::vector<Sent> expected{
        {WM_PANE_TREE_SELECTED, kTreeId}, {WM_PANE_TREE_SELECTED, kTreeId}, {WM_COMMAND, 32803}};
    EXPECT_EQ(expected, m_mainWindow.sent) << "a click on the selected item tells again; Delete deletes the folder";
}

TEST_F(Trees, PaneTreePaintsItsRowsWithTheSkin)
{
    CPaneTreeCtrl tree;
    Make(tree, kShellFolderTreeId, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    const HTREEITEM computer = tree.InsertItem(u"我的电脑", 6, 6);
    const HTREEITEM disk = tree.InsertItem(u"/", 3, 3, computer);
    tree.InsertItem(u"home", 0, 1, disk);
    const HTREEITEM pictures = tree.InsertItem(u"图片", 0, 1, disk);
    tree.InsertItem(u"2007", 0, 1, pictures);
    const HTREEITEM media = tree.InsertItem(u"U盘", 5, 5, computer);
    tree.InsertItem(u"DCIM", 0, 1, media);
    tree.Expand(computer, TVE_EXPAND);
    tree.Expand(disk, TVE_EXPAND);
    tree.SelectItem(pictures);
    // The pointer rests on the disk row while another row is selected, so hovered and selected
    // rows are both in the screenshot.
    SendMouse(tree, Mouse::Move, LabelOf(tree, disk));
    EXPECT_EQ(disk, tree.GetHotItem());
    SaveScreenshot(m_parent, "pane_tree");

    // Something dragged over the tree (the tree has no mouse meanwhile) shows its target as a hovered row.
    const auto bandColour = [&](HTREEITEM item) {
        // Reads the middle of the full row, to the right of these short labels, where the band
        // shows without text over it.
        CRect row;
        tree.GetItemRect(item, &row, FALSE);
        return CaptureWindow(tree.GetSafeHwnd()).GetPixel(row.CenterPoint().x, row.CenterPoint().y);
    };
    const COLORREF hovered = bandColour(disk);
    const COLORREF plain = bandColour(media);
    ASSERT_NE(hovered, plain);
    // The disk row is still the hot one here, so the band has to come from the drop target.
    // Clearing the target must bring back the plain row.
    tree.SelectDropTarget(media);
    EXPECT_EQ(hovered, bandColour(media));
    tree.SelectDropTarget(nullptr);
    EXPECT_EQ(plain, bandColour(media));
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
    // The tree compares the focus with this global, so both the focus and the handle have to be
    // set before the click.
    g_renameEditWindow = edit.GetSafeHwnd();
    SendMouse(tree, Mouse::LeftDown, LabelOf(tree, child));
    // Cleared before the checks, so that the next click is judged without a rename under way and
    // no later test sees the handle.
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
    // The clicks build on one another: the child loses its check with the first of its clicks and
    // gets it back with the second.
    for (const Click click : {Click{root, TRUE}, Click{child, FALSE}, Click{child, TRUE}}) {
        CRect row;
        tree.GetItemRect(click.item, &row, FALSE);
        // Four pixels from the left, far from the label: the click still selects the item and
        // flips its check.
        SendMouse(tree, Mouse::LeftDown, CPoint(4, row.CenterPoint().y));
        SendMouse(tree, Mouse::LeftUp, CPoint(4, row.CenterPoint().y));
        EXPECT_EQ(click.checkedAfter, tree.IsChecked(click.item));
        EXPECT_EQ(click.item, tree.GetSelectedItem());
    }
    EXPECT_FALSE(tree.GetItemState(child, TVIS_EXPANDED) & TVIS_EXPANDED);
    SaveScreenshot(m_parent, "check_image_tree");
}

// Draws no root row; the test with this tree looks at marks and item states, not at pixels.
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
    // The selection is set by program and only the button release is sent. The point 5, 5 lies in
    // the top row, not on the year, so the marks start from the selected item.
    tree.Select(year, TVGN_CARET);
    SendMouse(tree, Mouse::LeftUp, {5, 5});
    // Month, day and hour are the three levels below the year; the item under the hour is a fourth
    // and stays unmarked.
    EXPECT_EQ((std::vector<HTREEITEM>{month, day, hour}), tree.GetMarkedItems());
    tree.Select(hour, TVGN_CARET);
    SendMouse(tree, Mouse::LeftUp, {5, 5});
    // One level is left below the hour, so one item is marked; the marks of the earlier click are
    // gone.
    EXPECT_EQ(1u, tree.GetMarkedItems().size());
    tree.Expand(root, TVE_EXPAND);
    tree.Expand(year, TVE_EXPAND);
    SendMouse(tree, Mouse::LeftDoubleClick, LabelOf(tree, year));
    EXPECT_FALSE(tree.GetItemState(year, TVIS_EXPANDED) & TVIS_EXPANDED) << "a double click collapses";
    SendMouse(tree, Mouse::LeftDoubleClick, LabelOf(tree, year));
    EXPECT_FALSE(tree.GetItemState(year, TVIS_EXPANDED) & TVIS_EXPANDED) << "and never expands";
}

TEST_F(Trees, CheckImageTreeFlipsTheCheckWhereverTheRowIsClicked)
{
    CCheckImageTreeCtrl tree;
    Make(tree, 100);
    const HTREEITEM root = tree.InsertItem(u"results", 0, 0);
    const HTREEITEM child = tree.InsertItem(u"a", 0, 0, root);
    tree.InsertItem(u"below", 0, 0, child);
    tree.Expand(root, TVE_EXPAND);
    struct Click {
        UINT place;
        BOOL checkedAfter;
    };
    // All clicks go to the same child, so its check alternates: on, off, on, off. The click below
    // the last row changes nothing and leaves it off.
    for (const Click click : {Click{TVHT_ONITEMBUTTON, TRUE}, Click{TVHT_ONITEMINDENT, FALSE},
             Click{TVHT_ONITEMLABEL, TRUE}, Click{TVHT_ONITEMRIGHT, FALSE}, Click{TVHT_NOWHERE, FALSE}}) {
        const CPoint point = PointWhere(tree, child, click.place);
        SendMouse(tree, Mouse::LeftDown, point);
        SendMouse(tree, Mouse::LeftUp, point);
        EXPECT_EQ(click.checkedAfter, tree.IsChecked(child)) << "place " << click.place;
        EXPECT_FALSE(tree.GetItemState(child, TVIS_EXPANDED) & TVIS_EXPANDED) << "place " << click.place;
    }
    // The ban on expanding concerns the mouse alone.
    tree.SelectItem(child);
    SendKey(tree, VK_RIGHT);
    EXPECT_TRUE(tree.GetItemState(child, TVIS_EXPANDED) & TVIS_EXPANDED) << "the keyboard still expands";
}

// The date tree's root row as the date pane paints it: the pane's title on a band.
class CTitledDateTree : public CDateTreeCtrl {
protected:
    void DrawRootItem(CDC* dc, RECT* row) override
    {
        dc->FillSolidRect(row, RGB(234, 240, 250));
        // A copy is indented, so the caller's row rectangle stays as it was.
        CRect text = *row;
        text.left += 6;
        dc->DrawText(GetItemText(GetRootItem()), &text, DT_SINGLELINE | DT_VCENTER);
    }
};

TEST_F(Trees, DateTreeDoubleClickCollapsesFromTheRowButNeverExpands)
{
    struct DoubleClick {
        UINT place;
        bool expandedBefore;
        BOOL guard;
        bool expandedAfter;
    };
    // Place, expanded before, guard, expanded after. A double click on label, indent or the space
    // to the right collapses an expanded year; on the button it ends expanded. With the guard set
    // the label does not collapse either, and a collapsed year stays collapsed.
    for (const DoubleClick click :
        {DoubleClick{TVHT_ONITEMLABEL, true, FALSE, false}, DoubleClick{TVHT_ONITEMINDENT, true, FALSE, false},
            DoubleClick{TVHT_ONITEMRIGHT, true, FALSE, false}, DoubleClick{TVHT_ONITEMBUTTON, true, FALSE, true},
            DoubleClick{TVHT_ONITEMLABEL, true, TRUE, true}, DoubleClick{TVHT_ONITEMLABEL, false, FALSE, false}}) {
        // A new tree for each case, so neither the expansion nor the guard of the case before
        // carries over.
        CTitledDateTree tree;
        Make(tree, 101, TVS_HASBUTTONS | TVS_HASLINES);
        const HTREEITEM root = tree.InsertItem(u"拍摄日期");
        const HTREEITEM year = tree.InsertItem(u"2007年", root);
        for (const char16_t* month : {u"5月", u"6月", u"12月"})
            tree.InsertItem(month, year);
        tree.InsertItem(u"2008年", root);
        tree.Expand(root, TVE_EXPAND);
        if (click.expandedBefore)
            tree.Expand(year, TVE_EXPAND);
        tree.m_doubleClickGuard = click.guard;
        SendMouse(tree, Mouse::LeftDoubleClick, PointWhere(tree, year, click.place));
        EXPECT_EQ(click.expandedAfter, (tree.GetItemState(year, TVIS_EXPANDED) & TVIS_EXPANDED) != 0)
            << "place " << click.place << ", guard " << click.guard;
        // Set in all the cases, including those where the double click changed no item.
        EXPECT_TRUE(tree.m_doubleClicked);
        // Holds just for the button case: the year is still open there, so its months are in the
        // screenshot.
        if (click.expandedAfter && !click.guard) {
            SendMouse(tree, Mouse::Move, LabelOf(tree, tree.GetChildItem(year)));
            SaveScreenshot(m_parent, "date_tree");
        }
    }
}

// The tree over folders in memory, with state images for the checks. AddFolder takes the deepest
// paths; the folders above them, such as /photos/2007, appear as well.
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
        // Looks at direct children, not deeper, and returns null when none has the text. Null is
        // an ordinary answer that the tests use for folders that must not appear.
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
        // Expands with the right arrow, then pumps until the named child is listed. It need not be
        // the first in the level. After a timeout a failure is recorded and null returned.
        SendKey(m_tree, VK_RIGHT);
        HTREEITEM found = nullptr;
        EXPECT_TRUE(PumpUntil([&] { return (found = Find(item, firstChild)) != nullptr; }));
        return found;
    }

    // Declared before the tree, whose constructor takes it. The tests keep this pointer to add or
    // slow down folders while the tree uses the same source.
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
    // Needs no wait of its own: the level arrived when "may" was found. The ASSERT below guards
    // the handles used from here on.
    const HTREEITEM june = Find(year, u"june");
    ASSERT_TRUE(may && june);

    m_tree.SelectItem(year);
    // The space bar flips the check of the selected item. Checking 2007 takes its two children
    // along, while photos and the root become partly checked because 2008 and music stay off.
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
    // Twenty pixels left of the label skips the 16-pixel item image and lands on the state image,
    // which the hit test confirms before the click.
    CPoint stateIcon(row.left - 20, row.CenterPoint().y);
    m_tree.HitTest(stateIcon, &where);
    ASSERT_TRUE(where & TVHT_ONITEMSTATEICON);
    // The press alone changes the check. With "may" off and "june" on, the year turns partly
    // checked.
    SendMouse(m_tree, Mouse::LeftDown, stateIcon);
    EXPECT_EQ(kUncheckedState, m_tree.GetCheckState(may));
    EXPECT_EQ(kPartlyCheckedState, m_tree.GetCheckState(year));
    SaveScreenshot(m_parent, "check_folder_tree");

    // Listed again after a collapse, each folder shows what was chosen.
    m_tree.Expand(photos, TVE_COLLAPSE);
    // The collapse dropped the items below photos, so year, may and june are stale handles from
    // here on; the listing creates new ones. Their checks come from the paths the tree remembers,
    // not from the old items.
    const HTREEITEM yearAgain = ExpandAndWait(photos, u"2007");
    EXPECT_EQ(kPartlyCheckedState, m_tree.GetCheckState(yearAgain));
    const HTREEITEM juneAgain = ExpandAndWait(yearAgain, u"june");
    EXPECT_EQ(kCheckedState, m_tree.GetCheckState(juneAgain));
    EXPECT_EQ(kUncheckedState, m_tree.GetCheckState(Find(yearAgain, u"may")));
}

TEST_F(CheckFolderTree, AClickActsByWhereItLands)
{
    struct Click {
        UINT place;
        UINT stateAfter;
        bool selected;
        bool expanded;
    };
    // State image, label, icon, button and empty space: the first checks, the next two select, the
    // button expands, and the last does nothing. No click does two of these.
    for (const Click click :
        {Click{TVHT_ONITEMSTATEICON, kCheckedState, false, false},
            Click{TVHT_ONITEMLABEL, kUncheckedState, true, false}, Click{TVHT_ONITEMICON, kUncheckedState, true, false},
            Click{TVHT_ONITEMBUTTON, kUncheckedState, false, true},
            Click{TVHT_NOWHERE, kUncheckedState, false, false}}) {
        m_tree.m_state2Paths.clear(); // the check of the case before
        // Init builds the tree again, so each case starts with photos collapsed. Expanding the
        // root then leaves the root selected, not photos.
        ASSERT_TRUE(m_tree.Init(nullptr, 1, 0));
        const HTREEITEM root = m_tree.GetRootItem();
        const HTREEITEM photos = ExpandAndWait(root, u"photos");
        ASSERT_TRUE(photos);
        const CPoint point = PointWhere(m_tree, photos, click.place);
        SendMouse(m_tree, Mouse::LeftDown, point);
        SendMouse(m_tree, Mouse::LeftUp, point);
        // The click on the button starts a listing; in the other cases nothing is pending and this
        // returns at once.
        EXPECT_TRUE(PumpUntil([&] { return m_tree.PendingListings() == 0; }));
        EXPECT_EQ(click.stateAfter, m_tree.GetCheckState(photos)) << "place " << click.place;
        EXPECT_EQ(click.selected, m_tree.GetSelectedItem() == photos) << "place " << click.place;
        EXPECT_EQ(click.expanded, (m_tree.GetItemState(photos, TVIS_EXPANDED) & TVIS_EXPANDED) != 0)
            << "place " << click.place;
    }
}

TEST_F(CheckFolderTree, ExpandingListsAnewAndCollapsingDropsTheLevel)
{
    m_source->AddFolder(u"/photos/2009");
    // Photos is chosen as checked and 2008 as an unchecked exception inside it. The paths end in a
    // slash.
    m_tree.m_state2Paths = {u"/photos/"};
    m_tree.m_state1Paths = {u"/photos/2008/"};
    ASSERT_TRUE(m_tree.Init(nullptr, 1, 0));
    const HTREEITEM photos = ExpandAndWait(m_tree.GetRootItem(), u"photos");
    ASSERT_TRUE(photos);
    const auto children = [&] {
        std::vector<std::pair<CString, UINT>> shown;
        for (HTREEITEM item = m_tree.GetChildItem(photos); item; item = m_tree.GetNextSiblingItem(item))
            shown.emplace_back(m_tree.GetItemText(item), m_tree.GetCheckState(item));
        return shown;
    };
    using Shown = std::vector<std::pair<CString, UINT>>;
    // The keys of the user: a tree tells of expansions by program only the first time.
    struct Step {
        UINT key;
        std::function<void()> onDisk;
        Shown shown;
    };
    // A folder without an entry of its own takes the check of photos, as 2009 does. The collapse
    // leaves a single child with empty text and state 0, so the item can be opened again. 2010 is
    // added before the collapse but appears with the next expansion, checked like its parent.
    const std::vector<Step> steps{
        {VK_RIGHT, {}, {{u"2007", kCheckedState}, {u"2008", kUncheckedState}, {u"2009", kCheckedState}}},
        {VK_LEFT, [&] { m_source->AddFolder(u"/photos/2010"); }, {{u"", 0}}},
        {VK_RIGHT, {},
            {{u"2007", kCheckedState}, {u"2008", kUncheckedState}, {u"2009", kCheckedState}, {u"2010", kCheckedState}}},
    };
    for (const Step& step : steps) {
        // Two of the steps have an empty function, and calling one would throw.
        if (step.onDisk)
            step.onDisk();
        // The arrow keys act on the selected item, so photos is selected before each step.
        m_tree.SelectItem(photos);
        SendKey(m_tree, step.key);
        EXPECT_TRUE(PumpUntil([&] { return m_tree.PendingListings() == 0; }));
        EXPECT_EQ(step.shown, children()) << "after " << (step.key == VK_RIGHT ? "expanding" : "collapsing");
    }
}

TEST_F(CheckFolderTree, ModeOneShowsOnlyTheWayToTheAllowedFolders)
{
    m_tree.SetPathList({u"/photos/2007/"});
    // The allowed paths are given before Init, whose last argument is the mode: 1 here, 0 in the
    // other tests.
    ASSERT_TRUE(m_tree.Init(nullptr, 1, 1));
    const HTREEITEM photos = ExpandAndWait(m_tree.GetRootItem(), u"photos");
    const HTREEITEM year = ExpandAndWait(photos, u"2007");
    EXPECT_EQ(nullptr, Find(m_tree.GetRootItem(), u"music"));
    EXPECT_EQ(nullptr, Find(photos, u"2008"));
    // A first expansion by program is enough here. "may" and "june" exist in the source, so an
    // empty year shows that the listing left them out.
    m_tree.Expand(year, TVE_EXPAND);
    EXPECT_TRUE(PumpUntil([&] { return m_tree.PendingListings() == 0; }));
    EXPECT_EQ(nullptr, m_tree.GetChildItem(year)) << "nothing below the allowed folder";
}

TEST_F(CheckFolderTree, ASlowFolderNeverHoldsUpAPaint)
{
    // The listing of photos hangs until Release, so the paint has to happen while it is still
    // pending.
    m_source->MarkSlow(u"/photos");
    ASSERT_TRUE(m_tree.Init(nullptr, 1, 0));
    const HTREEITEM photos = ExpandAndWait(m_tree.GetRootItem(), u"photos");
    m_tree.Expand(photos, TVE_EXPAND);
    m_tree.Invalidate();
    EXPECT_TRUE(PumpUntil([&] { return mlt::test::IsPainted(m_tree); })) << "painted while the listing hangs";
    EXPECT_EQ(1, m_tree.PendingListings());
    // The tree stays usable after the wait: once released, the listing arrives and fills the
    // level.
    m_source->Release();
    EXPECT_TRUE(PumpUntil([&] { return Find(photos, u"2007") != nullptr; }));
}

// The folder choice dialogs over a computer of folders in memory.
class FolderChoice : public Trees {
protected:
    static std::shared_ptr<CStandInFolderSource> MakeComputer()
    {
        // Each of these folders serves a case: one whose name a new folder would take, a link and
        // an unreadable one. A new source is made on each call, so a test that creates folders can
        // start clean.
        auto source = std::make_shared<CStandInFolderSource>();
        source->drives = {u"/", u"/home/me"};
        for (const char16_t* path :
            {u"/home/me/pictures/trip", u"/home/me/pictures/新建文件夹", u"/home/me/album", u"/locked"})
            source->AddFolder(path);
        source->MarkUnreadable(u"/locked");
        source->MarkLink(u"/home/me/album");
        return source;
    }

    // Shows the dialog at the pictures folder and, once that is selected, runs drive on the user-interface
    // thread, where it pumps, clicks and types; drive must end the dialog. The dialog's answer.
    static INT_PTR RunFromPictures(CFolderChoiceDlg& dialog, const std::function<void(CWnd& shown)>& drive)
    {
        dialog.SetStartFolder(u"/home/me/pictures");
        // Created before DoModal, which blocks until the dialog ends; the driver runs the function
        // inside it. Waiting for the selection first matters, because the start folder is reached
        // through asynchronous listings.
        mlt::test::CDialogDriver driver({}, [&](CWnd& shown) {
            EXPECT_TRUE(SelectedIs(dialog, u"/home/me/pictures"));
            drive(shown);
        });
        return dialog.DoModal();
    }

    static bool SelectedIs(CFolderChoiceDlg& dialog, const CString& path)
    {
        // Pumps instead of comparing once, so it also serves right after SelectPath or a key.
        return PumpUntil([&] { return dialog.Tree().GetItemPath(dialog.Tree().GetSelectedItem()) == path; });
    }

    static void Click(CWnd& dialog, int controlId)
    {
        CWnd& control = *dialog.GetDlgItem(controlId);
        CRect client;
        control.GetClientRect(&client);
        // A button acts on the release, so the press alone would do nothing.
        SendMouse(control, Mouse::LeftDown, client.CenterPoint());
        SendMouse(control, Mouse::LeftUp, client.CenterPoint());
    }

    static CRect PlaceOf(CWnd& dialog, int controlId)
    {
        CRect place;
        dialog.GetDlgItem(controlId)->GetWindowRect(&place);
        // Converts from the screen to the dialog's client area, so places can be compared with its
        // client rectangle.
        dialog.ScreenToClient(&place);
        return place;
    }

    std::shared_ptr<CStandInFolderSource> m_source = MakeComputer();
};

TEST_F(FolderChoice, ReturnsTheFolderChosenWithKeysAndShowsUnreadableFolders)
{
    CFolderChoiceDlg dialog(nullptr, FolderChoiceKind::Plain, m_source);
    const INT_PTR answer = RunFromPictures(dialog, [&](CWnd& shown) {
        CFolderTreeCtrl& tree = dialog.Tree();
        // The root stands for the computer, and its first child is the drive "/".
        HTREEITEM disk = tree.GetChildItem(tree.GetRootItem());
        tree.Expand(disk, TVE_EXPAND);
        PumpUntil([&] { return tree.PendingListings() == 0; });
        for (HTREEITEM item = tree.GetChildItem(disk); item; item = tree.GetNextSiblingItem(item)) {
            if (tree.GetItemText(item) == u"locked") {
                EXPECT_TRUE(tree.IsUnreadable(item)) << "shown as unreadable, not failing";
            }
        }
        // Goes back to the start folder, so that the keys below begin there.
        tree.SelectPath(u"/home/me/pictures");
        SaveScreenshot(shown, "folder_choice_dialog");
        SendKey(tree, VK_RIGHT); // opens "pictures"
        // The arrow down can reach "trip" only after it has been listed; without the wait it would
        // move past the closed folder.
        PumpUntil([&] { return tree.PendingListings() == 0; });
        // The Return key after this is posted, not sent, so it goes through the dialog's own
        // message loop like a typed key.
        SendKey(tree, VK_DOWN); // to "trip"
        ::PostMessage(shown, WM_KEYDOWN, VK_RETURN, 0);
    });
    EXPECT_EQ(IDOK, answer);
    EXPECT_EQ(CString(u"/home/me/pictures/trip"), dialog.GetChosenPath());
}

TEST_F(FolderChoice, PlainDialogTakesATypedPathAndKeepsOneThatNamesNoFolder)
{
    constexpr int kPathEdit = 1402;
    struct Typed {
        const char16_t* text;
        INT_PTR answer;
        const char16_t* chosen;
    };
    // The name already shown and an empty box both mean the selected folder, not a folder
    // "pictures" inside it. Other names are taken relative to it, and a path from the root stands
    // alone. The link /home/me/album is accepted in this kind of dialog. The last two name no
    // folder, so OK does not close the dialog.
    for (const Typed typed : {Typed{u"pictures", IDOK, u"/home/me/pictures"}, Typed{u"", IDOK, u"/home/me/pictures"},
             Typed{u"trip", IDOK, u"/home/me/pictures/trip"}, Typed{u"/home/me/album", IDOK, u"/home/me/album"},
             Typed{u"nowhere", IDCANCEL, u""}, Typed{u"/home/me/pictures/trip/x", IDCANCEL, u""}}) {
        CFolderChoiceDlg dialog(nullptr, FolderChoiceKind::Plain, m_source);
        const INT_PTR answer = RunFromPictures(dialog, [&](CWnd& shown) {
            CString shownName;
            shown.GetDlgItem(kPathEdit)->GetWindowText(shownName);
            EXPECT_EQ(CString(u"pictures"), shownName) << "the selected folder's name";
            shown.GetDlgItem(kPathEdit)->SetWindowText(typed.text);
            Click(shown, IDOK);
            // A path that names no folder keeps the dialog open.
            if (dialog.GetChosenPath().IsEmpty())
                Click(shown, IDCANCEL);
        });
        EXPECT_EQ(typed.answer, answer) << WideToUtf8(typed.text);
        EXPECT_EQ(CString(typed.chosen), dialog.GetChosenPath()) << WideToUtf8(typed.text);
    }
}

TEST_F(FolderChoice, NewFolderTakesAFreeNameAndIsNamedInPlace)
{
    constexpr int kNewFolder = 1401;
    struct Naming {
        const char16_t* typed;
        const char16_t* folder;
    };
    // A name that is taken, or no folder name at all, leaves the new folder as it was made.
    for (const Naming naming :
        {Naming{u"birthday", u"/home/me/pictures/birthday"}, Naming{u"trip", u"/home/me/pictures/新建文件夹 (2)"},
            Naming{u"a/b", u"/home/me/pictures/新建文件夹 (2)"}}) {
        // Its own source for each case, since the folder made in one would change the name offered
        // in the next.
        auto source = MakeComputer();
        CFolderChoiceDlg dialog(nullptr, FolderChoiceKind::Plain, source);
        const INT_PTR answer = RunFromPictures(dialog, [&](CWnd& shown) {
            CFolderTreeCtrl& tree = dialog.Tree();
            Click(shown, kNewFolder);
            CWnd* editor = nullptr;
            // The editor opens only after the new folder is in the tree. If it does not, the
            // dialog is cancelled, because returning without ending it would leave DoModal
            // waiting.
            if (!PumpUntil([&] { return (editor = tree.GetEditControl()) != nullptr; })) {
                ADD_FAILURE() << "the new folder's name is not opened for editing";
                Click(shown, IDCANCEL);
                return;
            }
            EXPECT_EQ(CString(u"/home/me/pictures/新建文件夹 (2)"), tree.GetItemPath(tree.GetSelectedItem()));
            if (naming.typed == std::u16string_view(u"birthday"))
                SaveScreenshot(shown, "folder_choice_new_folder");
            editor->SetWindowText(naming.typed);
            SendKey(*editor, VK_RETURN);
            // Waits until the editor is gone and the listings are done, so that the Return posted
            // below is meant for the dialog and the renamed folder is selected.
            EXPECT_TRUE(PumpUntil([&] { return tree.PendingListings() == 0 && !tree.GetEditControl(); }));
            EXPECT_TRUE(SelectedIs(dialog, naming.folder));
            ::PostMessage(shown, WM_KEYDOWN, VK_RETURN, 0);
        });
        EXPECT_EQ(IDOK, answer);
        EXPECT_EQ(CString(naming.folder), dialog.GetChosenPath());
        // Asks the source, not the tree, so the folder must really have been created and renamed
        // there.
        EXPECT_TRUE(source->IsFolder(naming.folder));
        EXPECT_TRUE(source->IsFolder(u"/home/me/pictures/新建文件夹")) << "the folder of that name is left alone";
    }
}

TEST_F(FolderChoice, EnlargedDialogKeepsItsButtonsInTheCornerAndTakesOnlyRealFolders)
{
    CFolderChoiceDlg dialog(nullptr, FolderChoiceKind::Enlarged, m_source);
    const INT_PTR answer = RunFromPictures(dialog, [&](CWnd& shown) {
        CFolderTreeCtrl& tree = dialog.Tree();
        CRect client;
        shown.GetClientRect(&client);
        const CRect ok = PlaceOf(shown, IDOK);
        const CRect cancel = PlaceOf(shown, IDCANCEL);
        const CRect treePlace = PlaceOf(shown, 1400);
        // Cancel sits 5 pixels from the lower right corner. OK has the same size and height, 10
        // pixels to its left, and the tree spans the width with margins of 5 above them.
        EXPECT_EQ(CPoint(client.right - 5, client.bottom - 5), cancel.BottomRight());
        EXPECT_EQ(CRect(cancel.left - 10 - cancel.Width(), cancel.top, cancel.left - 10, cancel.bottom), ok);
        EXPECT_EQ(5, treePlace.left);
        EXPECT_EQ(client.right - 5, treePlace.right);
        EXPECT_LT(treePlace.bottom, ok.top);
        EXPECT_FALSE(shown.GetDlgItem(1402)->IsWindowVisible()) << "no box to type a path in";
        SaveScreenshot(shown, "folder_choice_enlarged");

        struct Selection {
            const char16_t* path; // empty: the computer's item
            bool okEnabled;
        };
        // The computer itself is no folder, and this kind of dialog refuses the link that the
        // plain one accepts. The dialog opens on a real folder, so the first case has to turn OK
        // off.
        for (const Selection selection : {Selection{u"", false}, Selection{u"/home/me/album", false},
                 Selection{u"/home/me/pictures/trip", true}, Selection{u"/", true}}) {
            if (*selection.path == 0) {
                tree.SelectItem(tree.GetRootItem());
            } else {
                tree.SelectPath(selection.path);
                EXPECT_TRUE(SelectedIs(dialog, selection.path));
            }
            CWnd& ok = *shown.GetDlgItem(IDOK);
            // Whether the selection is a folder is answered asynchronously, so the button may
            // change a little later than the selection.
            EXPECT_TRUE(PumpUntil([&] { return (ok.IsWindowEnabled() != FALSE) == selection.okEnabled; }))
                << WideToUtf8(selection.path);
        }
        Click(shown, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, answer);
    // A real folder was selected last, yet after Cancel the path must be empty.
    EXPECT_TRUE(dialog.GetChosenPath().IsEmpty());
}

TEST_F(FolderChoice, EnlargedDialogAsksWhetherTheSelectionIsAFolderWithoutWaitingForTheFileSystem)
{
    // The question about this folder hangs until Release, which gives the test time to look at the
    // dialog before the answer.
    m_source->MarkSlow(u"/home/me/pictures/trip");
    CFolderChoiceDlg dialog(nullptr, FolderChoiceKind::Enlarged, m_source);
    const INT_PTR answer = RunFromPictures(dialog, [&](CWnd& shown) {
        CWnd& ok = *shown.GetDlgItem(IDOK);
        dialog.Tree().SelectPath(u"/home/me/pictures/trip");
        EXPECT_TRUE(SelectedIs(dialog, u"/home/me/pictures/trip"));
        // Had the user interface waited for the answer, the hang would have run out before this
        // point.
        EXPECT_FALSE(m_source->HangGaveUp()) << "the selection went on without the answer";
        EXPECT_FALSE(ok.IsWindowEnabled()) << "no answer yet";
        ::SendMessage(shown, WM_COMMAND, IDOK, 0);
        // The command was sent straight to the dialog, past the disabled button, so the dialog
        // itself must refuse to choose an unconfirmed folder.
        EXPECT_TRUE(dialog.GetChosenPath().IsEmpty()) << "OK waits for the answer";
        m_source->Release();
        // The answer enables OK without another selection.
        EXPECT_TRUE(PumpUntil([&] { return ok.IsWindowEnabled() != FALSE; }));
        Click(shown, IDOK);
    });
    EXPECT_EQ(IDOK, answer);
    EXPECT_EQ(CString(u"/home/me/pictures/trip"), dialog.GetChosenPath());
}

TEST_F(Trees, BrowseForFolderRefusesAShortBufferBeforeShowingAnything)
{
    char16_t small[259];
    // 259 is one below the least size of 260. The call must return at once; a dialog here would
    // wait for an answer, as no driver is there to give one.
    EXPECT_FALSE(BrowseForFolder(nullptr, u"/", small, 259));
    EXPECT_EQ(nullptr, mlt::test::ShownDialog());
}

TEST_F(Trees, BrowseForFolderFillsABufferOfTheLeastSizeAndRefusesAPathTooLongForIt)
{
    // A current folder whose path takes 259 characters, the longest a buffer of 260 holds, and one longer.
    namespace fs = std::filesystem;
    const fs::path previous = fs::current_path();
    // The process id keeps test runs that share the temporary folder apart.
    const fs::path base = fs::temp_directory_path() / ("mlt-browse-" + std::to_string(::getpid()));
    for (const size_t length : {size_t{259}, size_t{300}}) {
        std::string deep = base.string();
        // Adds levels of a slash and at most 40 letters, within the limit for one name, and fits
        // the last one to the rest. A base of 21 characters leaves 238 for the first length: five
        // levels of 41, then one of 33. The second length, 300, is exactly one level of 41 more.
        while (deep.size() < length)
            deep += "/" + std::string(std::min<size_t>(40, length - deep.size() - 1), 'd');
        ASSERT_EQ(length, deep.size());
        fs::create_directories(deep);
        // BrowseForFolder gets no start folder below, so it begins at the current one.
        fs::current_path(deep);
        std::array<char16_t, 260> out{};
        // Filled with letters, so that an empty result must have been written by the call and is
        // not left over from the initial zeros.
        out.fill(u'x');
        mlt::test::CDialogDriver driver({}, [](CWnd& shown) {
            // The real disk is listed level by level on the way down, which takes a while under the sanitizers.
            constexpr int kListingTime = 30000;
            CWnd& ok = *shown.GetDlgItem(IDOK);
            // OK becomes enabled once the deep folder is selected. If that takes too long the
            // dialog is cancelled, so the test fails instead of hanging.
            const bool selected = PumpUntil([&] { return ok.IsWindowEnabled() != FALSE; }, kListingTime);
            EXPECT_TRUE(selected) << "the start folder is selected";
            ::PostMessage(shown, WM_COMMAND, selected ? IDOK : IDCANCEL, 0);
        });
        const BOOL chosen = BrowseForFolder(nullptr, nullptr, out.data(), static_cast<UINT>(out.size()));
        // Leaves the deep folder before it is removed, and before the checks, so that the next
        // length starts from the original place.
        fs::current_path(previous);
        fs::remove_all(base);
        // 259 characters and the terminator fill the 260 places exactly. The 300 characters do not
        // fit, so the call returns false and an empty string, even though OK was pressed.
        if (length < out.size()) {
            EXPECT_TRUE(chosen);
            EXPECT_EQ(Utf8ToCString(deep), CString(out.data()));
        } else {
            EXPECT_FALSE(chosen) << "a path cut to fit would be another folder";
            EXPECT_EQ(CString(), CString(out.data()));
        }
    }
}

} // namespace
