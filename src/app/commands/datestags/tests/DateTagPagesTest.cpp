// The date and tag pages over a stand-in for the main window and panes of their own: a node chosen in a tree
// becomes the shown list's key and reloads the view once, and a chosen tag brings the catalogue's ids of its word.

#include "DateTagPages.h"

#include "CatalogCaches.h"
#include "DateTagPanes.h"
#include "ScrollBar.h"
#include "Unicode.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Stores what the pages set and only counts reload requests. No thread starts and no list is
// loaded, so the tests see just the effect of the choice.
class CFakeDateTagHost : public IDateTagPagesHost {
public:
    CFakeDateTagHost(CDateTreePane& datePane, CTagTreePane& tagPane, CWnd& window)
        : m_datePane(datePane),
          m_tagPane(tagPane),
          m_window(window)
    {}

    CDateTreePane& GetDatePane() override { return m_datePane; }
    CTagTreePane& GetTagPane() override { return m_tagPane; }
    CString ViewKey() override { return viewKey; }
    void SetViewKey(const CString& key) override { viewKey = key; }
    void SetViewNodeId(int nodeId) override { viewNodeId = nodeId; }
    void StartViewReload() override { ++reloads; }
    void FinishListReload() override {}
    CWnd& FrameWindow() override { return m_window; }
    int GetViewMode() const override { return 0; }
    RECT* GetThumbnailRect(RECT* out) const override { return out; }
    RECT* GetScrollBarRect(RECT* out) override { return out; }

    CString viewKey;
    // Starts at a value other than -1, so a test can tell that the choice really wrote -1.
    int viewNodeId = 7;
    int reloads = 0;

private:
    CDateTreePane& m_datePane;
    CTagTreePane& m_tagPane;
    CWnd& m_window;
};

// Searches depth first, testing each item before its children. The parent passed in is not
// compared itself, and the text must match as the tree shows it, with a leading "&" doubled.
HTREEITEM FindItem(const CTreeCtrl& tree, HTREEITEM parent, const CString& text)
{
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
        if (tree.GetItemText(item) == text)
            return item;
        if (const HTREEITEM found = FindItem(tree, item, text))
            return found;
    }
    return nullptr;
}

// The member order matters: the host binds to the panes and the parent, and the pages bind to the
// host and the scroll bar, so each is declared after what it refers to.
class DateTagPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 260, 480), nullptr, 0));
        ASSERT_TRUE(m_datePane.Create(CDateTreePane::IDD, &m_parent));
        ASSERT_TRUE(m_tagPane.Create(CTagTreePane::IDD, &m_parent));
    }
    void TearDown() override
    {
        // The tag cache is global, so words left in it would reach the next test.
        g_tagIdByWord.clear();
        // Destroying the parent window also destroys the panes created as its children.
        m_parent.DestroyWindow();
    }

    CWnd m_parent;
    CDateTreePane m_datePane;
    CTagTreePane m_tagPane;
    CScrollBar m_scrollBar;
    CFakeDateTagHost m_host{m_datePane, m_tagPane, m_parent};
    // The scroll bar has no window and the report callback does nothing; choosing a tree item uses
    // neither.
    CDateTagPages m_pages{m_host, m_scrollBar, [](const CString&) {}};
};

} // namespace

TEST_F(DateTagPages, AChosenDateBecomesTheShownKeyAndReloadsOnce)
{
    CDateArchiveTree& tree = m_datePane.GetTree();
    // One day is enough to build the year and the month below it, so the year's first child is the
    // month with the key "2008-11".
    tree.AddDate(u"2008-11-03");
    const HTREEITEM year = tree.GetChildItem(tree.GetRootItem());
    tree.SelectItem(tree.GetChildItem(year));
    m_pages.ChooseDateTreeItem();
    EXPECT_EQ(CString(u"2008-11"), m_host.viewKey);
    EXPECT_EQ(-1, m_host.viewNodeId) << "no album or person is shown beside a date";
    EXPECT_EQ(1, m_host.reloads);

    m_pages.ChooseDateTreeItem();
    EXPECT_EQ(1, m_host.reloads) << "the shown date chosen again loads nothing";

    // The year is a node with a key of its own, "2008", which differs from the shown "2008-11" and
    // so reloads.
    tree.SelectItem(year);
    m_pages.ChooseDateTreeItem();
    EXPECT_EQ(CString(u"2008"), m_host.viewKey);
    EXPECT_EQ(2, m_host.reloads);
}

TEST_F(DateTagPages, AChosenTagTakesEveryIdOfItsWord)
{
    // "sea" stands twice to give one word two ids. "Sun" is in the cache but not in the tree,
    // while "sky" below is in the tree but has no id.
    g_tagIdByWord = {{u"sea", 3}, {u"sea", 5}, {u"&rock", 8}, {u"Sun", 9}};
    CTagTree& tree = m_tagPane.GetTree();
    for (const char16_t* tag : {u"sea", u"&rock", u"sky"})
        tree.AddTag(tag);
    // The choices run in order on the same pages, so reloads is a running total: 1 after "sea",
    // still 1 when it is chosen again, 2 after "&rock", and 2 for the rest.
    const struct {
        const char16_t* item;
        CString key;
        std::map<int, int> tags;
        int reloads;
    } choices[] = {
        {u"sea", u"sea", {{3, 0}, {5, 0}}, 1}, {u"sea", u"sea", {{3, 0}, {5, 0}}, 1}, // the shown tag again
        {u"&&rock", u"&rock", {{8, 0}}, 2}, // the tree doubles a leading "&"
        {u"S", u"&rock", {{8, 0}}, 2}, // a group shows nothing new
        {u"sky", u"&rock", {{8, 0}}, 2}, // a word the catalogue no longer holds
    };
    for (const auto& choice : choices) {
        const HTREEITEM item = FindItem(tree, tree.GetRootItem(), choice.item);
        ASSERT_NE(nullptr, item) << WideToUtf8(choice.item);
        tree.SelectItem(item);
        m_pages.ChooseTagTreeItem();
        EXPECT_EQ(choice.key, m_host.viewKey) << WideToUtf8(choice.item);
        // For the group and the unknown word this expects the ids of "&rock" still in place: a
        // choice that shows nothing new must not clear the earlier selection.
        EXPECT_EQ(choice.tags, m_pages.SelectedTags()) << WideToUtf8(choice.item);
        EXPECT_EQ(choice.reloads, m_host.reloads) << WideToUtf8(choice.item);
    }
}
