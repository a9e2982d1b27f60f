// The album commands over a stand-in for the main window and trees of their own: the trees follow what the
// catalogue announces, a shown album is read again only when its pictures changed, and the tree commands are
// offered only for a selected item.

#include "AlbumCommands.h"

#include "CatalogCaches.h"
#include "CatalogWindows.h"
#include "CmdUI.h"
#include "LeftPage.h"
#include "MainFrameView.h"
#include "PictureInfoBar.h"
#include "ProgramCommandIds.h"
#include "ThumbnailPanel.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kAlbumId = 7;
constexpr int kPersonId = 9;

// Tests set the public fields to choose what the window seems to show, and read the counters to
// see what the commands asked of it.
class CFakeAlbumHost : public IAlbumCommandsHost {
public:
    int LeftPage() const override { return leftPage; }
    int ViewNodeId() const override { return viewNodeId; }
    int GetViewMode() const override { return kThumbnailView; }
    RECT* GetThumbnailRect(RECT* out) const override
    {
        // Each repaint of the grid asks for its rectangle once, so counting these calls counts the
        // repaints. The counter is mutable because the method is const.
        ++gridRepaints;
        *out = CRect(0, 0, 10, 10);
        return out;
    }
    void StartViewReload() override { ++reloads; }
    bool IsSearchPaneShown() const override { return false; }

    int leftPage = kAlbumPage;
    int viewNodeId = -1;
    mutable int gridRepaints = 0;
    int reloads = 0;
};

// Lists the root items in tree order, so a comparison checks the number, order and text of the
// items at once.
std::vector<CString> RootTexts(const CTreeCtrl& tree)
{
    std::vector<CString> texts;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
        texts.push_back(tree.GetItemText(item));
    return texts;
}

class AlbumCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trees are child controls and need a parent window before they can be created. ASSERT
        // stops the test here, since nothing after it could work without the windows.
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
        int id = 1;
        for (CTreeCtrl* tree : {&m_favourites, &m_albums, &m_persons})
            ASSERT_TRUE(tree->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &m_parent, id++));
    }
    // The caches are globals that outlive a test, so they are emptied for the next one. The maps
    // go first because they hold iterators into the record containers.
    void TearDown() override
    {
        g_albumInfoCache.clear();
        g_albumRecords.clear();
        g_personInfoCache.clear();
        g_personRecords.clear();
        m_parent.DestroyWindow();
    }

    void CacheAlbum(const AlbumRecord& album)
    {
        // The map stores the iterator that insert returns, which is the form in which the commands
        // look records up.
        g_albumInfoCache[album.albumId] = g_albumRecords.insert(g_albumRecords.end(), album);
    }
    void CachePerson(const PersonRecord& person)
    {
        g_personInfoCache[person.personId] = g_personRecords.insert(g_personRecords.end(), person);
    }
    // Calls the message map directly, so the handler has finished when this returns and a pointer
    // to a local record may be sent. The expectation fails when the map has no entry for the
    // message.
    LRESULT Send(UINT message, WPARAM wParam)
    {
        LRESULT result = -1;
        EXPECT_TRUE(m_commands.OnTargetMessage(message, wParam, 0, &result)) << message;
        return result;
    }

    CFakeAlbumHost m_host;
    CWnd m_parent;
    CTreeCtrl m_favourites;
    CTreeCtrl m_albums;
    CTreeCtrl m_persons;
    CPictureInfoBar m_infoBar;
    // Declared last because it keeps references to the members above; C++ constructs members in
    // the order of their declaration.
    CAlbumCommands m_commands{m_host, m_parent, {m_favourites, m_albums, m_persons, m_infoBar}};
};

} // namespace

TEST_F(AlbumCommands, TheTreesFollowTheAlbumsAndPersonsTheCatalogueAnnounces)
{
    const AlbumRecord album{kAlbumId, u"旅行", {}, {}, {}, 3};
    Send(WM_ALBUM_ADDED, reinterpret_cast<WPARAM>(&album));
    EXPECT_EQ(std::vector<CString>{u"旅行<3>"}, RootTexts(m_albums));
    EXPECT_EQ(static_cast<DWORD_PTR>(kAlbumId), m_albums.GetItemData(m_albums.GetRootItem()));

    // The person goes into the cache first, because the notice carries only the id.
    CachePerson({kPersonId, u"小明", {}, 2});
    Send(WM_PERSON_ADDED, kPersonId);
    EXPECT_EQ(std::vector<CString>{u"小明<2>"}, RootTexts(m_persons));

    // A person renamed elsewhere gets an item under the new name; the removal takes the item of the name.
    g_personInfoCache[kPersonId]->name = u"大明";
    // No item is called "大明" yet, so one is added with the cached count of 2, and the item with
    // the earlier name remains.
    Send(WM_PERSON_CHANGED, kPersonId);
    EXPECT_EQ((std::vector<CString>{u"小明<2>", u"大明<2>"}), RootTexts(m_persons));
    // The cache now says "大明", so that item is removed and "小明<2>" is left.
    Send(WM_PERSON_REMOVED, kPersonId);
    EXPECT_EQ(std::vector<CString>{u"小明<2>"}, RootTexts(m_persons));

    // A person the cache does not hold changes no tree.
    Send(WM_PERSON_ADDED, kPersonId + 1);
    EXPECT_EQ(1u, RootTexts(m_persons).size());
}

TEST_F(AlbumCommands, AChangedAlbumIsReadAgainOnlyWhenShownWithAnotherCount)
{
    const AlbumRecord album{kAlbumId, u"旅行", {}, {}, {}, 0};
    Send(WM_ALBUM_ADDED, reinterpret_cast<WPARAM>(&album));
    // The grid is a global object, so its present cell count is read rather than assumed, and the
    // cases are built around it.
    const int shownCells = g_thumbnailPanel.GetViewCellCount();
    struct ChangeCase {
        int viewNodeId;
        int leftPage;
        int pictureCount;
        int reloads;
        int gridRepaints;
    };
    // In turn: shown with two pictures more than the grid has, which reloads; shown with an equal
    // count, which repaints; another album shown; and the same number on the person page. The last
    // two change the item's text and nothing else.
    for (const ChangeCase& c :
        {ChangeCase{kAlbumId, kAlbumPage, shownCells + 2, 1, 0}, ChangeCase{kAlbumId, kAlbumPage, shownCells, 0, 1},
            ChangeCase{kAlbumId + 1, kAlbumPage, 5, 0, 0}, ChangeCase{kAlbumId, kPersonPage, 5, 0, 0}}) {
        // The record is replaced and the counters are set back for each case, so that no case sees
        // the effects of the one before.
        g_albumInfoCache.clear();
        g_albumRecords.clear();
        CacheAlbum({kAlbumId, u"旅行", {}, {}, {}, c.pictureCount});
        m_host.viewNodeId = c.viewNodeId;
        m_host.leftPage = c.leftPage;
        m_host.reloads = 0;
        m_host.gridRepaints = 0;
        Send(WM_ALBUM_CHANGED, kAlbumId);
        CString expected;
        expected.Format(u"旅行<%d>", c.pictureCount);
        EXPECT_EQ(std::vector<CString>{expected}, RootTexts(m_albums));
        EXPECT_EQ(c.reloads, m_host.reloads) << c.viewNodeId << " " << c.leftPage << " " << c.pictureCount;
        EXPECT_EQ(c.gridRepaints, m_host.gridRepaints) << c.viewNodeId << " " << c.leftPage << " " << c.pictureCount;
    }
}

TEST_F(AlbumCommands, TreeCommandsAreOfferedForASelectedItemButNotForTheFavouritesRoot)
{
    const HTREEITEM root = m_favourites.InsertItem(u"收藏夹", TVI_ROOT, TVI_LAST);
    const HTREEITEM favourite = m_favourites.InsertItem(u"照片", root, TVI_LAST);
    const HTREEITEM album = m_albums.InsertItem(u"旅行<0>", TVI_ROOT, TVI_LAST);
    struct OfferCase {
        int leftPage;
        CTreeCtrl* tree;
        HTREEITEM selected;
        bool offered;
    };
    // The favourites' root and the empty person tree offer nothing. On the date page the album is
    // still selected in its tree, but that page has no tree for the commands, so they are off.
    for (const OfferCase& c : {OfferCase{kDiskPage, &m_favourites, root, false},
             OfferCase{kDiskPage, &m_favourites, favourite, true}, OfferCase{kAlbumPage, &m_albums, album, true},
             OfferCase{kPersonPage, &m_persons, nullptr, false}, OfferCase{kDatePage, &m_albums, album, false}}) {
        m_host.leftPage = c.leftPage;
        // A null item stands for no selection and leaves the tree untouched.
        if (c.selected)
            c.tree->SelectItem(c.selected);
        // These are the ids with an update handler in the message map.
        for (const UINT id : {command_ids::kDeleteNodeCommand, command_ids::kAlbumPropertiesCommand})
            EXPECT_EQ(c.offered, IsCommandEnabled(m_commands, id) != FALSE) << c.leftPage << " " << id;
    }
}

TEST_F(AlbumCommands, TheRememberedNodeIsSelectedElseTheFirst)
{
    const HTREEITEM first = m_albums.InsertItem(u"甲<0>", TVI_ROOT, TVI_LAST);
    const HTREEITEM second = m_albums.InsertItem(u"乙<0>", TVI_ROOT, TVI_LAST);
    // The ids differ from the items' positions, so the lookup has to go by the item data. Id 5
    // belongs to no item and leads back to the first.
    m_albums.SetItemData(first, 1);
    m_albums.SetItemData(second, 2);
    m_commands.SelectRememberedNode(m_albums, 2);
    EXPECT_EQ(second, m_albums.GetSelectedItem());
    m_commands.SelectRememberedNode(m_albums, 5);
    EXPECT_EQ(first, m_albums.GetSelectedItem());
}
