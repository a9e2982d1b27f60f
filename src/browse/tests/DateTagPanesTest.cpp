// The date and tag panes: the trees' filing of dates and tag words, the keys they report, their clicks, the
// panes filled from a test catalogue on their loader, and the loader stopped while it reads.

#include "DateTagPanes.h"

#include "AppState.h"
#include "BrowseTestCatalogue.h"
#include "CacheEditor.h"
#include "CatalogCaches.h"
#include "CatalogWindows.h"
#include "GuiTestSupport.h"
#include "ImageList.h"
#include "PaneTreeCtrl.h"
#include "PictureCatalog.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using mlt::test::Mouse;
using mlt::test::PumpUntil;
using mlt::test::SendMouse;

constexpr UINT kPaneImagesBitmap = 30051;

// Stands in for the main window: the trees report to g_mainWindow, and this window keeps what
// arrives for the tests to compare.
class CSelectionRecorder : public CWnd {
public:
    // The wParam of the selection messages in order of arrival, which is the id of the reporting
    // tree. Nothing clears it between clicks, so a test that clicks three times waits for size 3.
    std::vector<WPARAM> selected;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PANE_TREE_SELECTED)
            selected.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Takes the direct children in the tree's own order, so comparing the result checks sorting and
// duplicates as well as presence. An item without children gives an empty list.
std::vector<CString> ChildTexts(const CTreeCtrl& tree, HTREEITEM parent)
{
    std::vector<CString> texts;
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child))
        texts.push_back(tree.GetItemText(child));
    return texts;
}

// Compares the whole label, letter case included, so a tag with "&" has to be asked for in its
// doubled form, "&&rock". Gives null when no direct child matches.
HTREEITEM ChildNamed(const CTreeCtrl& tree, HTREEITEM parent, const CString& text)
{
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child))
        if (tree.GetItemText(child) == text)
            return child;
    return nullptr;
}

// The picture shown while the item is not selected. The start value -1 is no image index, so a
// comparison fails if the tree fills nothing in.
int ImageOf(const CTreeCtrl& tree, HTREEITEM item)
{
    int image = -1;
    int selected = -1;
    tree.GetItemImage(item, image, selected);
    return image;
}

// The middle of the text alone, which TRUE asks for, in the tree's client coordinates. The item
// has to lie in an opened branch: a tree view has no rectangle for an item under a collapsed
// parent.
CPoint LabelOf(const CTreeCtrl& tree, HTREEITEM item)
{
    CRect label;
    tree.GetItemRect(item, &label, TRUE);
    return label.CenterPoint();
}

// The panes are locals of the tests, so they are destroyed before TearDown closes the catalogue
// their loaders read, and before the image list and parent window held here.
class DateTagPanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenBrowseTestCatalogue(m_temp.Path()));
        // The caches are shared by the whole process. Emptying them here and in TearDown keeps the
        // dates and tags of one test out of the trees of the next.
        EmptyCatalogCaches();
        // The bitmap is cut into pictures 16 pixels wide, with magenta as the transparent colour.
        // The numbers compared with ImageOf are positions in this strip.
        ASSERT_TRUE(m_images.Create(kPaneImagesBitmap, 16, 0, RGB(255, 0, 255)));
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(40, 40, 300, 520), nullptr, 0));
        ASSERT_TRUE(m_mainWindow.CreateEx(0, nullptr, u"main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        g_mainWindow = m_mainWindow.GetSafeHwnd();
    }

    void TearDown() override
    {
        // The recorder's window is destroyed with the fixture, and the global handle must not
        // outlast it.
        g_mainWindow = nullptr;
        EmptyCatalogCaches();
        CloseBrowseTestCatalogue();
    }

    // The image list goes in before Create. The pane is then sized and shown, since clicks and
    // screenshots need items with a place on a visible window. It returns void because gtest's
    // ASSERT macros require that.
    void MakePane(CLoadedTreePane& pane, UINT dialog)
    {
        pane.SetImageList(&m_images);
        ASSERT_TRUE(pane.Create(dialog, &m_parent));
        pane.MoveWindow(0, 0, 260, 480);
        pane.ShowWindow(SW_SHOW);
    }

    // One picture per date, tagged as given (no tag when empty).
    void CataloguePictures(const std::vector<std::pair<const char16_t*, const char16_t*>>& datesAndTags)
    {
        // Names the files p0.jpg, p1.jpg and so on, so that two pictures of the same date are
        // still two files.
        int number = 0;
        for (const auto& [date, tag] : datesAndTags) {
            CString path;
            path.Format(u"%s/pictures/p%d.jpg", static_cast<LPCTSTR>(m_temp.Path()), number++);
            mlt::test::WriteFileBytes(path, "x");
            const int pictureId = g_mainCatalog->ImportPictureFiles({path, date, u"2007-1-1 1:0:0"}, FALSE, FALSE);
            ASSERT_GT(pictureId, 0);
            if (*tag) {
                ASSERT_EQ(1, g_mainCatalog->SetPicturesTag({pictureId}, tag));
            }
        }
    }

    mlt::test::CTempFolder m_temp;
    CImageList m_images;
    CWnd m_parent;
    CSelectionRecorder m_mainWindow;
};

TEST_F(DateTagPanes, DateTreeFilesDatesInCalendarOrderOnce)
{
    CDateTreePane pane;
    MakePane(pane, CDateTreePane::IDD);
    CDateArchiveTree& tree = pane.GetTree();
    for (const char16_t* date : {u"2008-05-03", u"2007-12-31", u"2008-01-15", u"2008-05-03", u"2008-05-01"})
        tree.AddDate(date);
    // How far a bad date gets depends on where it fails: "2008-5-3" lacks the two-digit form and
    // 13 is no month, so neither leaves a trace, while "2008-02-30" has a good year and month and
    // leaves an empty February behind.
    for (const char16_t* noDate : {u"2008-5-3", u"", u"2008-13-01", u"2008-02-30"})
        tree.AddDate(noDate);

    const HTREEITEM root = tree.GetRootItem();
    EXPECT_EQ(CString(u"拍摄日期"), tree.GetItemText(root));
    EXPECT_EQ((std::vector<CString>{u"2007", u"2008"}), ChildTexts(tree, root));
    const HTREEITEM year2008 = ChildNamed(tree, root, u"2008");
    EXPECT_EQ((std::vector<CString>{u"一月", u"二月", u"五月"}), ChildTexts(tree, year2008))
        << "a month with no valid day still shows: the day alone is refused";
    const HTREEITEM may = ChildNamed(tree, year2008, u"五月");
    // The weekday is worked out from the full date: 1 May 2008 was a Thursday, 3 May a Saturday.
    // The date added twice gives one item.
    EXPECT_EQ((std::vector<CString>{u"05-01,星期四", u"05-03,星期六"}), ChildTexts(tree, may));
    EXPECT_EQ(
        (std::vector<CString>{u"十二月"}), ChildTexts(tree, ChildNamed(tree, root, u"2007")));
    EXPECT_EQ(3, ImageOf(tree, year2008));
    EXPECT_EQ(4, ImageOf(tree, may));
    EXPECT_EQ(5, ImageOf(tree, tree.GetChildItem(may)));
    EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED);
}

// Follows the clearing upwards: May outlives 05-03 because of 05-04, goes with 05-04, and removing
// 01-15 takes January and with it the whole year 2008.
TEST_F(DateTagPanes, DateTreeRemovesEmptiedMonthsAndYears)
{
    CDateTreePane pane;
    MakePane(pane, CDateTreePane::IDD);
    CDateArchiveTree& tree = pane.GetTree();
    for (const char16_t* date : {u"2007-12-31", u"2008-05-03", u"2008-05-04", u"2008-01-15"})
        tree.AddDate(date);
    // The rows run on one tree, so their order matters. Result 1 means removed, 3 a well-formed
    // date that is not in the tree, and 2 a text without the two-digit form.
    const struct {
        const char16_t* date;
        int result;
        std::vector<CString> years;
        std::vector<CString> monthsOf2008;
    } removals[] = {
        {u"2008-05-03", 1, {u"2007", u"2008"}, {u"一月", u"五月"}},
        {u"2008-05-04", 1, {u"2007", u"2008"}, {u"一月"}},
        {u"2008-05-04", 3, {u"2007", u"2008"}, {u"一月"}},
        {u"2008-1-15", 2, {u"2007", u"2008"}, {u"一月"}},
        {u"2008-01-15", 1, {u"2007"}, {}},
    };
    for (const auto& removal : removals) {
        EXPECT_EQ(removal.result, tree.RemoveDate(removal.date)) << WideToUtf8(removal.date);
        const HTREEITEM root = tree.GetRootItem();
        EXPECT_EQ(removal.years, ChildTexts(tree, root)) << WideToUtf8(removal.date);
        const HTREEITEM year2008 = ChildNamed(tree, root, u"2008");
        // After the last row the year has no item any more, which counts as having no months.
        EXPECT_EQ(removal.monthsOf2008, year2008 ? ChildTexts(tree, year2008) : std::vector<CString>{});
    }
}

TEST_F(DateTagPanes, DateTreeKeysNameTheSelectedYearMonthOrDay)
{
    CDateTreePane pane;
    MakePane(pane, CDateTreePane::IDD);
    CDateArchiveTree& tree = pane.GetTree();
    tree.AddDate(u"2008-11-03");
    const HTREEITEM root = tree.GetRootItem();
    const HTREEITEM year = tree.GetChildItem(root);
    const HTREEITEM month = tree.GetChildItem(year);
    const HTREEITEM day = tree.GetChildItem(month);
    EXPECT_EQ(CString(), tree.GetSelectedDateKey()) << "no selection";
    // The key grows with the depth of the item. The root has no date and gives its own label, so a
    // key that is not empty need not be a date.
    const std::pair<HTREEITEM, CString> keys[] = {
        {year, u"2008"}, {month, u"2008-11"}, {day, u"2008-11-03"}, {root, u"拍摄日期"}};
    for (const auto& [item, key] : keys) {
        tree.SelectItem(item);
        EXPECT_EQ(key, tree.GetSelectedDateKey()) << WideToUtf8(tree.GetItemText(item));
    }
}

TEST_F(DateTagPanes, DateTreeClicksSelectAndReportButNeverOnTheRoot)
{
    CDateTreePane pane;
    MakePane(pane, CDateTreePane::IDD);
    CDateArchiveTree& tree = pane.GetTree();
    tree.AddDate(u"2008-05-03");
    const HTREEITEM root = tree.GetRootItem();
    const HTREEITEM year = tree.GetChildItem(root);

    SendMouse(tree, Mouse::LeftDown, LabelOf(tree, root));
    SendMouse(tree, Mouse::LeftUp, LabelOf(tree, root));
    // Runs the message queue for a moment, so that a report that was posted rather than sent would
    // have arrived before the check.
    mlt::test::PumpFor(50);
    EXPECT_NE(root, tree.GetSelectedItem());
    EXPECT_TRUE(m_mainWindow.selected.empty()) << "a click on the root reports nothing";

    SendMouse(tree, Mouse::LeftDown, LabelOf(tree, year));
    SendMouse(tree, Mouse::LeftUp, LabelOf(tree, year));
    ASSERT_TRUE(PumpUntil([&] { return !m_mainWindow.selected.empty(); }));
    EXPECT_EQ((std::vector<WPARAM>{kDateTreeId}), m_mainWindow.selected);
    EXPECT_EQ(year, tree.GetSelectedItem());
    EXPECT_TRUE(tree.GetItemState(year, TVIS_EXPANDED) & TVIS_EXPANDED) << "a click on the label opens";
    EXPECT_EQ(CString(u"2008"), tree.GetSelectedDateKey());
}

TEST_F(DateTagPanes, TagTreeGroupsTagsByIndexLetter)
{
    CTagTreePane pane;
    MakePane(pane, CTagTreePane::IDD);
    CTagTree& tree = pane.GetTree();
    // "sea" and "Sun" share the group S whatever their case, "海边" goes under H by its pinyin, hai,
    // and the second "sea" adds nothing.
    for (const char16_t* tag : {u"sea", u"Sun", u"&rock", u"7days", u"sea", u"海边"})
        tree.AddTag(tag);
    const HTREEITEM root = tree.GetRootItem();
    EXPECT_EQ(CString(u"图片标签"), tree.GetItemText(root));
    // Group images are 10 for a letter, 11 for a digit and 12 for the "&". Labels show "&"
    // doubled, while AddTag and RemoveTag take it single.
    const struct {
        const char16_t* group;
        int image;
        std::vector<CString> tags;
    } groups[] = {
        {u"S", 10, {u"sea", u"Sun"}},
        {u"&&", 12, {u"&&rock"}},
        {u"7", 11, {u"7days"}},
        {u"H", 10, {u"海边"}},
    };
    // Checked apart from the loop, which would not notice a fifth group.
    EXPECT_EQ(std::size(groups), ChildTexts(tree, root).size());
    for (const auto& group : groups) {
        const HTREEITEM item = ChildNamed(tree, root, group.group);
        ASSERT_NE(nullptr, item) << WideToUtf8(group.group);
        EXPECT_EQ(group.image, ImageOf(tree, item)) << WideToUtf8(group.group);
        EXPECT_EQ(group.tags, ChildTexts(tree, item)) << WideToUtf8(group.group);
        EXPECT_EQ(13, ImageOf(tree, tree.GetChildItem(item)));
    }

    EXPECT_EQ(1, tree.RemoveTag(u"&rock")) << "the tag as stored finds its doubled item";
    EXPECT_EQ(nullptr, ChildNamed(tree, root, u"&&")) << "its emptied group goes";
    EXPECT_EQ(3, tree.RemoveTag(u"&rock"));
    EXPECT_EQ(1, tree.RemoveTag(u"sea"));
    EXPECT_NE(nullptr, ChildNamed(tree, root, u"S")) << "a group with tags left stays";
}

TEST_F(DateTagPanes, PanesFillFromTheCatalogueOnTheirLoaders)
{
    // Two pictures share a day and one has no tag, so the four make two years in the date tree and
    // two groups, S and 7, in the tag tree.
    CataloguePictures({{u"2008-05-03", u"sea"}, {u"2007-12-31", u"Sun"}, {u"2008-05-03", u"7days"},
        {u"2008-01-15", u""}});
    CDateTreePane datePane;
    MakePane(datePane, CDateTreePane::IDD);
    datePane.Refill();
    CDateArchiveTree& dates = datePane.GetTree();
    ASSERT_TRUE(PumpUntil([&] { return ChildTexts(dates, dates.GetRootItem()).size() == 2; }));
    EXPECT_EQ((std::vector<CString>{u"一月", u"五月"}),
        ChildTexts(dates, ChildNamed(dates, dates.GetRootItem(), u"2008")));
    datePane.Refill();
    ASSERT_TRUE(PumpUntil([&] { return !datePane.IsRefilling(); }));
    // Gives a result still waiting in the message queue time to reach the tree before the years
    // are counted.
    mlt::test::PumpFor(50);
    EXPECT_EQ(2u, ChildTexts(dates, dates.GetRootItem()).size()) << "a second fill adds only what is missing";

    CTagTreePane tagPane;
    MakePane(tagPane, CTagTreePane::IDD);
    tagPane.Refill();
    CTagTree& tags = tagPane.GetTree();
    const HTREEITEM root = tags.GetRootItem();
    ASSERT_TRUE(PumpUntil([&] { return ChildTexts(tags, root).size() == 2; }));
    const HTREEITEM sGroup = ChildNamed(tags, root, u"S");
    ASSERT_NE(nullptr, sGroup);
    EXPECT_TRUE(ChildTexts(tags, sGroup).empty()) << "a group's tags wait until it is opened";
    // The first click has to bring the tags in and the second must not add them again. Collapsing
    // first makes both clicks open the group.
    for (int click = 0; click < 2; ++click) {
        tags.Expand(sGroup, TVE_COLLAPSE);
        SendMouse(tags, Mouse::LeftDown, LabelOf(tags, sGroup));
        SendMouse(tags, Mouse::LeftUp, LabelOf(tags, sGroup));
        EXPECT_EQ((std::vector<CString>{u"sea", u"Sun"}), ChildTexts(tags, sGroup)) << "opening " << click + 1;
        // Reset by hand, so that the state one click leaves here cannot affect the next, which
        // follows at once.
        tags.m_doubleClickGuard = FALSE;
    }
    ASSERT_TRUE(PumpUntil([&] { return m_mainWindow.selected.size() == 2; }));
    EXPECT_EQ((std::vector<WPARAM>{kTagTreeId, kTagTreeId}), m_mainWindow.selected);

    SendMouse(tags, Mouse::LeftDown, LabelOf(tags, root));
    SendMouse(tags, Mouse::LeftUp, LabelOf(tags, root));
    EXPECT_EQ(root, tags.GetSelectedItem()) << "the tag tree's root takes clicks";
    ASSERT_TRUE(PumpUntil([&] { return m_mainWindow.selected.size() == 3; }));
}

TEST_F(DateTagPanes, Pictures)
{
    CataloguePictures({{u"2008-05-03", u"sea"}, {u"2008-05-17", u"Sun"}, {u"2007-12-31", u"7days"},
        {u"2008-01-15", u"&rock"}, {u"2006-07-01", u"海边"}});
    CDateTreePane datePane;
    MakePane(datePane, CDateTreePane::IDD);
    datePane.Refill();
    CDateArchiveTree& dates = datePane.GetTree();
    ASSERT_TRUE(PumpUntil([&] { return ChildTexts(dates, dates.GetRootItem()).size() == 3; }));
    const HTREEITEM year2008 = ChildNamed(dates, dates.GetRootItem(), u"2008");
    // Year and month are opened first, because LabelOf can give a place only for a day that is
    // shown.
    dates.Expand(year2008, TVE_EXPAND);
    const HTREEITEM may = ChildNamed(dates, year2008, u"五月");
    dates.Expand(may, TVE_EXPAND);
    SendMouse(dates, Mouse::LeftDown, LabelOf(dates, dates.GetChildItem(may)));
    SendMouse(dates, Mouse::LeftUp, LabelOf(dates, dates.GetChildItem(may)));
    PumpUntil([&] { return mlt::test::IsPainted(datePane); });
    mlt::test::SaveScreenshot(datePane, "date_tree_pane");
    // Both panes take the same place in the parent, so the first is hidden before the second is
    // made and pictured.
    datePane.ShowWindow(SW_HIDE);

    CTagTreePane tagPane;
    MakePane(tagPane, CTagTreePane::IDD);
    tagPane.Refill();
    CTagTree& tags = tagPane.GetTree();
    // Five tags make four groups, as "sea" and "Sun" share S.
    ASSERT_TRUE(PumpUntil([&] { return ChildTexts(tags, tags.GetRootItem()).size() == 4; }));
    const HTREEITEM sGroup = ChildNamed(tags, tags.GetRootItem(), u"S");
    SendMouse(tags, Mouse::LeftDown, LabelOf(tags, sGroup));
    SendMouse(tags, Mouse::LeftUp, LabelOf(tags, sGroup));
    PumpUntil([&] { return mlt::test::IsPainted(tagPane); });
    mlt::test::SaveScreenshot(tagPane, "tag_tree_pane");
}

TEST(NodeListLoader, StoppedWhileReadingDeliversNothing)
{
    std::atomic<bool> reading{false};
    bool delivered = false;
    CNodeListLoader loader;
    loader.Start(
        [&](const std::atomic<bool>& stop) {
            reading = true;
            while (!stop)
                std::this_thread::yield();
            // Returned after the stop, so there is a finished, non-empty result for the loader to
            // drop.
            return std::vector<CString>{u"2008-05-03"};
        },
        [&](const std::vector<CString>&) { delivered = true; });
    // Stop has to meet a read under way, so the test waits until the worker is inside the reader.
    while (!reading)
        std::this_thread::yield();
    loader.Stop();
    EXPECT_FALSE(loader.IsRunning());
    mlt::test::PumpFor(50);
    EXPECT_FALSE(delivered);

    // A newer load takes over from a running one; only its own result arrives.
    std::vector<CString> got;
    // This reader ends when its stop flag is set and not before, so the second Start has to raise
    // that flag for the first read to end.
    loader.Start(
        [](const std::atomic<bool>& stop) {
            while (!stop)
                std::this_thread::yield();
            return std::vector<CString>{u"old"};
        },
        [&](const std::vector<CString>& nodes) { got = nodes; });
    loader.Start([](const std::atomic<bool>&) { return std::vector<CString>{u"new"}; },
        [&](const std::vector<CString>& nodes) { got = nodes; });
    ASSERT_TRUE(PumpUntil([&] { return !got.empty(); }));
    // Both callbacks write to the same list. The extra pumping gives a late "old" the time to
    // overwrite "new" and be noticed.
    mlt::test::PumpFor(50);
    EXPECT_EQ((std::vector<CString>{u"new"}), got);
}

TEST_F(DateTagPanes, PaneGoneWhileItsLoaderRunsIsNotReached)
{
    CataloguePictures({{u"2008-05-03", u"sea"}});
    // How far the read has come when the pane dies varies, so it is tried five times. The pumping
    // then hands out messages left in the queue, which must not lead to the destroyed pane.
    for (int round = 0; round < 5; ++round) {
        auto pane = std::make_unique<CTagTreePane>();
        MakePane(*pane, CTagTreePane::IDD);
        pane->Refill();
        pane.reset();
        mlt::test::PumpFor(10);
    }
    auto pane = std::make_unique<CDateTreePane>();
    MakePane(*pane, CDateTreePane::IDD);
    pane->Refill();
    // Here the pane lives on. StopRefill has to leave it idle on return, as nothing is pumped
    // before the check.
    pane->StopRefill();
    EXPECT_FALSE(pane->IsRefilling());
}

} // namespace
