// The panel's view switches and list loaders: what each kind of list shows in each sort order, the folder
// cells of a disk folder, search results, a switch in the middle of a load, the stop flags, and what the
// start-up and the catalogue's forwarders tell the main window.

#include "BrowseState.h"
#include "PanelFixture.h"

#include "AppState.h"
#include "CacheEditor.h"
#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "CatalogWindows.h"
#include "FileSystem.h"
#include "MessageBoxLog.h"
#include "PictureCatalog.h"
#include "StatusSettings.h"
#include "StringTable.h"
#include "Unicode.h"
#include "WorkQueues.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

namespace {

using mlt::test::PumpUntil;

// Looks at the condition, without running the waiting messages, until it holds or the patience is up; whether it
// held.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(mlt::test::kWaitPatience);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
    }
    return true;
}

// Four pictures of one folder, each sort order putting them in another order:
//   #  file    size  change time       tag    description  place   first face's person
//   0  d.jpg   300   2007-1-1 1:0:0    sea    x            Rome    5
//   1  b.png   100   2007-3-1 1:0:0    beach  -            Oslo    -
//   2  a.jpg   400   2007-2-1 1:0:0    -      a            -       9
//   3  c.bmp   200   2008-1-1 1:0:0    sea    m            Athens  -
// The album lists them 2 0 3 1, the person 1 3 0 2, the search found 3 1 2 0.
class PanelListsTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        const struct {
            const char16_t* name;
            int size;
            const char16_t* modified;
        } files[] = {
            {u"one/d.jpg", 300, u"2007-1-1 1:0:0"},
            {u"one/b.png", 100, u"2007-3-1 1:0:0"},
            {u"one/a.jpg", 400, u"2007-2-1 1:0:0"},
            {u"one/c.bmp", 200, u"2008-1-1 1:0:0"},
        };
        for (size_t i = 0; i < ids.size(); ++i) {
            const CString path = m_folder.File(files[i].name);
            mlt::test::WriteFileBytes(path, std::string(static_cast<size_t>(files[i].size), 'x'));
            ids[i] = Catalogue(path, files[i].modified);
        }
        folderId = g_mainCatalog->GetFolderIdByPath(m_folder.File(u"one"));
        CPictureCatalog& catalog = *g_mainCatalog;
        ASSERT_EQ(1, catalog.SetPicturesTag({ids[0], ids[3]}, u"sea"));
        ASSERT_EQ(1, catalog.SetPicturesTag({ids[1]}, u"beach"));
        const std::pair<int, const char16_t*> descriptions[] = {{0, u"x"}, {2, u"a"}, {3, u"m"}};
        for (const auto& [picture, text] : descriptions)
            catalog.Execute(u"update PICTURE_INFO set PIC_DES = ? where PIC_ID = ?", {text, ids[picture]});
        const std::pair<int, const char16_t*> places[] = {{0, u"Rome"}, {1, u"Oslo"}, {3, u"Athens"}};
        for (const auto& [picture, text] : places)
            catalog.Execute(u"update PICTURE_INFO set PIC_PLACE = ? where PIC_ID = ?", {text, ids[picture]});
        {
            CCacheEditor editor;
            editor.AddFace({100, ids[0], 5});
            editor.AddFace({101, ids[2], 9});
        }

        AlbumRecord album{0, u"trip", u"2007-01-01", {}, {}, 0};
        ASSERT_EQ(1, catalog.CreateAlbum(album));
        albumId = album.albumId;
        std::vector<DropItem> albumItems;
        for (int picture : {2, 0, 3, 1})
            albumItems.push_back({ids[picture], 0, DropItem::kPicture, {}});
        ASSERT_EQ(1, catalog.AddPicturesToAlbum(albumItems, u"trip", -1));

        PersonRecord person{0, u"Ann", {}, 0};
        ASSERT_EQ(1, catalog.AddPerson(person));
        personId = person.personId;
        CString personList;
        for (int picture : {1, 3, 0, 2}) {
            personList.AppendFormat(u"%d|", ids[picture]);
            CPictureCatalog::AddPersonRelation(personId, ids[picture]);
        }
        catalog.Execute(u"update FOLDER_INFO set F_PICLIST = ? where F_ID = ?", {personList, personId});

        for (const char16_t* tag : {u"sea", u"beach"})
            tagNodes.emplace(
                catalog.TableInt(u"select F_ID from FOLDER_INFO where F_KIND = 4 and F_NAME = ?", {tag}), 0);
        dateNodes.emplace(catalog.TableInt(u"select F_ID from FOLDER_INFO where F_KIND = 2"), 0);
        for (int picture : {3, 1, 2, 0})
            g_pendingViewPictureIds.Append(ids[picture]);
    }

    std::vector<int> Pictures(const std::vector<int>& order) const
    {
        std::vector<int> pictures;
        for (int picture : order)
            pictures.push_back(ids[static_cast<size_t>(picture)]);
        return pictures;
    }

    // The picture ids of the order as a node's stored list, "5|12|".
    CString StoredList(const std::vector<int>& order) const
    {
        CString list;
        for (int picture : order)
            list.AppendFormat(u"%d|", ids[static_cast<size_t>(picture)]);
        return list;
    }

    // Selects the pictures, drags them over the grid (two columns) and lets them go in the gap after the cell at
    // the index (-1: before the first cell), as the main window's drag does; DropSelection's result.
    int Drop(const std::vector<int>& pictures, int anchorIndex)
    {
        m_panel.ClearSelection();
        for (int picture : pictures)
            g_selectedItems[ids[static_cast<size_t>(picture)]] = m_panel.GetListKind();
        const int gap = (m_canvas.Width() - 2 * kCellWidth - CThumbnailPanel::kColumnMargin) / 3;
        // The gap's index counts from 1: the first column of a row, or past the middle of its first cell.
        const int gapIndex = anchorIndex + 2;
        const int row = (gapIndex - 1) / 2;
        const bool firstColumn = gapIndex - 2 * row == 1;
        g_thumbDragActive = 1;
        g_dropPoint = {firstColumn ? gap : kCellWidth / 2 + gap + 20, row * kCellHeight + 10};
        Paint();
        const int dropped = m_panel.DropSelection();
        g_thumbDragActive = 0;
        return dropped;
    }

    std::array<int, 4> ids{};
    int folderId = 0;
    int albumId = 0;
    int personId = 0;
    std::map<int, int> tagNodes;
    std::map<int, int> dateNodes;
};

TEST_F(PanelListsTest, EveryKindOfListShowsItsPicturesInEachSortOrder)
{
    // By sort code; code 0 is each list's own order.
    const std::vector<int> sorted[]
        = {{}, Pictures({2, 1, 3, 0}), Pictures({1, 3, 0, 2}), Pictures({3, 0, 2, 1}), Pictures({0, 2, 1, 3}),
            Pictures({1, 0, 3, 2}), Pictures({2, 3, 0, 1}), Pictures({2, 0, 1, 3}), Pictures({3, 1, 0, 2})};
    const struct {
        const char* list;
        int kind;
        std::function<void(CThumbnailPanel&, int sortMode)> load;
        std::vector<int> ownOrder;
        // The sort by which the catalogue cannot order this kind of list.
        int sortWithoutOrder;
    } lists[] = {
        {"folder", CThumbnailPanel::kFolderPicture,
            [this](CThumbnailPanel& panel, int sortMode) { panel.LoadFolder(folderId, sortMode); },
            Pictures({0, 1, 2, 3}), -1},
        {"album", CThumbnailPanel::kAlbum,
            [this](CThumbnailPanel& panel, int sortMode) { panel.LoadAlbum(albumId, sortMode); },
            Pictures({2, 0, 3, 1}), -1},
        {"person", CThumbnailPanel::kPerson,
            [this](CThumbnailPanel& panel, int sortMode) { panel.LoadPerson(personId, sortMode); },
            Pictures({1, 3, 0, 2}), 7},
        {"dates", CThumbnailPanel::kDate,
            [this](CThumbnailPanel& panel, int sortMode) { panel.LoadDates(dateNodes, sortMode); },
            Pictures({0, 1, 2, 3}), -1},
        {"tags", CThumbnailPanel::kTag,
            [this](CThumbnailPanel& panel, int sortMode) { panel.LoadTags(tagNodes, sortMode); }, Pictures({0, 3, 1}),
            5},
        {"search results", CThumbnailPanel::kSearchResult,
            [](CThumbnailPanel& panel, int sortMode) { panel.ReloadSearchResults(sortMode); }, Pictures({3, 1, 2, 0}),
            -1},
    };
    for (const auto& list : lists) {
        for (int sortMode = 0; sortMode <= 8; ++sortMode) {
            SCOPED_TRACE(std::string(list.list) + " sorted by " + std::to_string(sortMode));
            std::vector<int> expected = list.ownOrder;
            if (sortMode != 0 && sortMode != list.sortWithoutOrder) {
                expected.clear();
                for (int pictureId : sorted[sortMode]) {
                    if (std::find(list.ownOrder.begin(), list.ownOrder.end(), pictureId) != list.ownOrder.end())
                        expected.push_back(pictureId);
                }
            }
            m_panel.Reset(0);
            OnReloadThread([&] { list.load(m_panel, sortMode); });
            EXPECT_EQ(expected, m_panel.GetViewPictureIds());
            EXPECT_EQ(list.kind, m_panel.GetListKind());
            EXPECT_EQ(expected.front(), m_panel.GetCurrentPictureId());
            EXPECT_EQ(list.kind, m_panel.GetCurrentKind());
        }
    }
}

TEST_F(PanelListsTest, DroppedPicturesTakeTheGapsPlaceInTheCatalogueAndTheGrid)
{
    const struct {
        const char* what;
        std::function<void()> show;
        std::function<int()> node;
        std::vector<int> dropped;
        int anchorIndex;
        std::vector<int> order;
    } cases[] = {
        {"in a folder, after its first picture",
            [this] {
                m_panel.ShowFolder(m_folder.File(u"one"));
                OnReloadThread([&] { m_panel.LoadFolder(folderId, 0); });
            },
            [this] { return folderId; }, {3}, 0, {0, 3, 1, 2}},
        {"in a folder, before the first cell", nullptr, [this] { return folderId; }, {2, 1}, -1, {1, 2, 0, 3}},
        {"in a folder, after a dropped picture", nullptr, [this] { return folderId; }, {3, 2}, 1, {1, 2, 3, 0}},
        {"in a folder, after its last picture", nullptr, [this] { return folderId; }, {1}, 3, {2, 3, 0, 1}},
        {"in an album",
            [this] {
                m_panel.ShowAlbum(albumId, FALSE);
                OnReloadThread([&] { m_panel.LoadAlbum(albumId, 0); });
            },
            [this] { return albumId; }, {1}, 0, {2, 1, 0, 3}},
        {"in a person's list",
            [this] {
                m_panel.ShowPerson(personId);
                OnReloadThread([&] { m_panel.LoadPerson(personId, 0); });
            },
            [this] { return personId; }, {0, 2}, -1, {0, 2, 1, 3}},
    };
    std::function<void()> show;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.show)
            show = c.show;
        show();
        EXPECT_EQ(1, Drop(c.dropped, c.anchorIndex));
        EXPECT_EQ(Pictures(c.order), m_panel.GetViewPictureIds());
        EXPECT_EQ(StoredList(c.order), g_mainCatalog->GetNodePicList(c.node()));
        // The next load of the list shows the same order.
        m_panel.Reset(0);
        show();
        EXPECT_EQ(Pictures(c.order), m_panel.GetViewPictureIds());
    }
}

TEST_F(PanelListsTest, NoDropChangesAnOrderThatTheCatalogueDoesNotKeep)
{
    const CString folderList = g_mainCatalog->GetNodePicList(folderId);
    const struct {
        const char* what;
        int sortMode;
        std::function<void()> show;
    } cases[] = {
        {"a folder sorted by name", 1,
            [this] {
                m_panel.ShowFolder(m_folder.File(u"one"));
                OnReloadThread([&] { m_panel.LoadFolder(folderId, 1); });
            }},
        {"a date", 0,
            [this] {
                m_panel.ShowDate(u"2007-10-01");
                OnReloadThread([&] { m_panel.LoadDates(dateNodes, 0); });
            }},
        {"search results", 0,
            [this] {
                m_panel.ShowSearchResults(FALSE);
                OnReloadThread([&] { m_panel.ReloadSearchResults(0); });
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_sortMode = c.sortMode;
        c.show();
        const std::vector<int> shown = m_panel.GetViewPictureIds();
        EXPECT_EQ(0, Drop({1}, 2));
        EXPECT_EQ(shown, m_panel.GetViewPictureIds());
    }
    g_sortMode = 0;
    EXPECT_EQ(0, m_panel.DropSelection()) << "no drag, no gap";
    EXPECT_EQ(folderList, g_mainCatalog->GetNodePicList(folderId));
}

TEST_F(PanelListsTest, ADropTheCatalogueRefusesKeepsTheOrderAndIsToldEachTime)
{
    m_panel.ShowAlbum(albumId, FALSE);
    OnReloadThread([&] { m_panel.LoadAlbum(albumId, 0); });
    const std::vector<int> shown = m_panel.GetViewPictureIds();
    const CString stored = g_mainCatalog->GetNodePicList(albumId);
    const std::string log = WideToUtf8(m_folder.File(u"boxes.log"));
    ::setenv("MLT_MESSAGE_BOX_LOG", log.c_str(), 1);
    g_catalogueNotWritableTold = true;
    g_mainCatalog->Execute(u"PRAGMA query_only = ON");
    const int dropped = Drop({1}, 0);
    g_mainCatalog->Execute(u"PRAGMA query_only = OFF");
    g_catalogueNotWritableTold = false;
    ::unsetenv("MLT_MESSAGE_BOX_LOG");
    EXPECT_EQ(0, dropped);
    EXPECT_EQ(shown, m_panel.GetViewPictureIds());
    EXPECT_EQ(stored, g_mainCatalog->GetNodePicList(albumId));
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(LoadStringResource(30140))}, mlt::gui::ReadMessageBoxLog(log));
}

TEST_F(PanelListsTest, AFolderShowsItsSubfoldersFirstInTheWalksOrderOrByPath)
{
    const CString drive = u"Data (D:)";
    for (const CString& entry : {m_folder.File(u"one/zoo"), m_folder.File(u"one/ant"), drive}) {
        PictureRecord record;
        record.fileName = entry;
        record.height = entry == drive ? 1 : 0;
        CPictureCatalog::AddBrowseFolderEntry(record);
    }
    const struct {
        int sortMode;
        std::vector<CString> folders;
    } cases[] = {
        {0, {m_folder.File(u"one/zoo"), m_folder.File(u"one/ant"), drive}},
        {1, {m_folder.File(u"one/ant"), m_folder.File(u"one/zoo"), drive}},
        {6, {m_folder.File(u"one/zoo"), m_folder.File(u"one/ant"), drive}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.sortMode);
        OnReloadThread([&] { m_panel.LoadFolder(folderId, each.sortMode); });
        ASSERT_EQ(7, m_panel.GetViewCellCount());
        for (size_t i = 0; i < each.folders.size(); ++i) {
            m_panel.SelectIndex(static_cast<int>(i));
            EXPECT_EQ(each.folders[i], m_panel.GetCurrentPath()) << i;
            EXPECT_EQ(CThumbnailCell::kFolderKind, m_panel.GetCurrentKind());
            EXPECT_GE(m_panel.GetCurrentPictureId(), 0x1000000);
        }
        EXPECT_EQ(4U, m_panel.GetViewPictureIds().size());
    }

    // The view switch adds the folders the list lacks, once.
    m_panel.ShowFolder(m_folder.File(u"one"));
    m_panel.ShowFolder(m_folder.File(u"one"));
    EXPECT_EQ(7, m_panel.GetViewCellCount());
    EXPECT_EQ(folderId, m_panel.GetNodeId());
    EXPECT_EQ(m_folder.File(u"one"), g_lastFolder);

    // Folder id 0 is no folder: the list stays.
    OnReloadThread([&] { m_panel.LoadFolder(0, 0); });
    EXPECT_EQ(7, m_panel.GetViewCellCount());
}

TEST_F(PanelListsTest, ViewSwitchesStopTheRunningLoadAndRememberWhatTheyShow)
{
    m_panel.ShowAlbum(albumId, FALSE);
    EXPECT_EQ(1, g_showMode);
    EXPECT_EQ(albumId, g_lastAlbumId);
    EXPECT_EQ(albumId, m_panel.GetNodeId());
    EXPECT_EQ(CThumbnailPanel::kAlbum, m_panel.GetListKind());

    m_panel.ShowPerson(personId);
    EXPECT_EQ(2, g_showMode);
    EXPECT_EQ(personId, g_lastPersonId);
    EXPECT_EQ(CThumbnailPanel::kPerson, m_panel.GetListKind());

    m_panel.ShowDate(u"2007-10");
    EXPECT_EQ(CString(u"2007-10"), g_lastDate);
    EXPECT_EQ(CString(u"2007-10"), m_panel.GetViewKey());
    EXPECT_EQ(CThumbnailPanel::kDate, m_panel.GetListKind());

    m_panel.ShowTag(u"sea");
    EXPECT_EQ(CString(u"sea"), m_panel.GetViewKey());
    EXPECT_EQ(CThumbnailPanel::kTag, m_panel.GetListKind());
    EXPECT_EQ(4, m_host.sortDirectionResets);

    // A skipped album switch changes nothing, not even the running load.
    m_panel.ShowAlbum(albumId + 1, TRUE);
    EXPECT_EQ(albumId, g_lastAlbumId);
    EXPECT_EQ(CThumbnailPanel::kTag, m_panel.GetListKind());
    EXPECT_EQ(4, m_host.sortDirectionResets);

    // Empty lists leave no current item; a list keeps its first picture current.
    EXPECT_EQ(-1, m_panel.GetCurrentPictureId());
    OnReloadThread([&] { m_panel.LoadAlbum(albumId, 0); });
    m_panel.ShowPerson(personId);
    EXPECT_EQ(ids[2], m_panel.GetCurrentPictureId());
    OnReloadThread([&] { m_panel.LoadTags({}, 0); });
    EXPECT_EQ(-1, m_panel.GetCurrentPictureId());
    EXPECT_TRUE(m_panel.GetCurrentPath().IsEmpty());
}

TEST_F(PanelListsTest, SearchResultsComeInTheirOrderAndAppendOnlyWhatIsNotShown)
{
    g_sortMode = 4;
    m_panel.ShowSearchResults(FALSE);
    EXPECT_EQ(0, g_sortMode);
    EXPECT_EQ(Pictures({3, 1, 2, 0}), m_panel.GetViewPictureIds());
    EXPECT_EQ(ids[3], m_panel.GetCurrentPictureId());
    EXPECT_EQ(CThumbnailPanel::kSearchResult, m_panel.GetCurrentKind());

    // More results of the same search: only the new ones are added.
    const int added = Catalogue(m_folder.File(u"two/e.jpg"));
    g_pendingViewPictureIds.Append(added);
    m_panel.ShowSearchResults(TRUE);
    std::vector<int> expected = Pictures({3, 1, 2, 0});
    expected.push_back(added);
    EXPECT_EQ(expected, m_panel.GetViewPictureIds());

    // A stopped search shows nothing.
    g_searchStop = 1;
    m_panel.ShowSearchResults(FALSE);
    EXPECT_EQ(0, m_panel.GetViewCellCount());
    EXPECT_EQ(-1, m_panel.GetCurrentPictureId());
}

TEST_F(PanelListsTest, NewPicturesOfTheShownFolderAreAddedWhenTheirFilesExist)
{
    OnReloadThread([&] { m_panel.LoadFolder(folderId, 0); });
    const int present = Catalogue(WritePicture(u"one/new.jpg"));
    Catalogue(m_folder.File(u"one/gone.jpg"));
    OnReloadThread([&] { m_panel.AddNewFolderPictures(m_folder.File(u"one")); });
    std::vector<int> expected = Pictures({0, 1, 2, 3});
    expected.push_back(present);
    EXPECT_EQ(expected, m_panel.GetViewPictureIds());
}

// A folder large enough that its load is still running when the test acts.
class PanelLoadRaceTest : public PanelListsTest {
protected:
    void SetUp() override
    {
        PanelListsTest::SetUp();
        const CString folder = m_folder.File(u"large/");
        for (int picture = 0; picture < kLargeFolderPictures; ++picture) {
            CString path;
            path.Format(u"%sIMG_%04d.JPG", folder.GetString(), picture);
            g_scannedPictureQueue.Append({path, u"2007-10-01", u"2007-10-1 8:5:3"});
        }
        g_mainCatalog->EnableQueuedImport();
        ASSERT_EQ(1, g_mainCatalog->ImportScannedPictures());
        g_thumbnailJobQueue.RemoveAll();
        largeFolderId = g_mainCatalog->GetFolderIdByPath(folder);
    }

    void TearDown() override
    {
        // A failed check must not leave the load running or the caches held for the next test.
        if (m_cachesHeld.owns_lock())
            m_cachesHeld.unlock();
        if (m_largeLoad.joinable())
            m_largeLoad.join();
        PanelListsTest::TearDown();
    }

    // Starts the large folder's load on a thread of its own and holds the catalogue's caches, and with them
    // the load, once it has shown some pictures. The number of cells then: all of them when this thread did
    // not get to run before the load ended, which nothing here can rule out on a busy machine.
    int StartLargeLoadAndHoldIt()
    {
        g_sortDirection = 0;
        m_largeLoad = std::thread([this] { m_panel.LoadFolder(largeFolderId, 0); });
        EXPECT_TRUE(WaitFor([this] { return m_panel.GetViewCellCount() >= 10; }));
        m_cachesHeld = std::unique_lock(g_catalogCacheLock);
        return m_panel.GetViewCellCount();
    }

    void ReleaseLargeLoad()
    {
        m_cachesHeld.unlock();
        m_largeLoad.join();
    }

    static constexpr int kLargeFolderPictures = 3000;
    int largeFolderId = 0;
    std::thread m_largeLoad;
    std::unique_lock<std::shared_mutex> m_cachesHeld;
};

TEST_F(PanelLoadRaceTest, ASwitchInTheMiddleOfALoadShowsTheNewListOnly)
{
    if (StartLargeLoadAndHoldIt() == kLargeFolderPictures) {
        ReleaseLargeLoad();
        GTEST_SKIP() << "the large load ended before the test could hold it";
    }
    // The new load starts while the old one has not seen any stop: the flag stays down, as when a sort command
    // starts its reload before the old load got to look.
    std::atomic<bool> albumLoaded{false};
    std::thread albumLoad([&] {
        m_panel.LoadAlbum(albumId, 0);
        albumLoaded = true;
    });
    // The album's load has reset the list and waits for the caches too.
    EXPECT_TRUE(WaitFor([this] { return m_panel.GetViewCellCount() == 0; }));
    ReleaseLargeLoad();
    albumLoad.join();
    EXPECT_EQ(Pictures({2, 0, 3, 1}), m_panel.GetViewPictureIds());
    EXPECT_TRUE(albumLoaded);
}

TEST_F(PanelLoadRaceTest, ARaisedStopFlagEndsALoadSoon)
{
    const int shownAtStop = StartLargeLoadAndHoldIt();
    g_sortDirection = 1;
    ReleaseLargeLoad();
    if (shownAtStop == kLargeFolderPictures)
        GTEST_SKIP() << "the large load ended before the test could hold it";
    EXPECT_LE(m_panel.GetViewCellCount(), shownAtStop + 1);
}

TEST_F(PanelListsTest, InitReplaysAlbumsAndPersonsToTheMainWindowThenStartsTheTrimmer)
{
    EmptyCatalogCaches();
    ASSERT_EQ(1, m_panel.Init());
    std::vector<UINT> order;
    for (const auto& message : m_mainWindow.messages)
        order.push_back(message.message);
    EXPECT_EQ(
        (std::vector<UINT>{WM_FILL_FAVOURITES, WM_ALBUM_ADDED, WM_PERSON_ADDED, WM_SELECT_REMEMBERED_ITEM}), order);
    EXPECT_EQ(CString(u"trip"), m_mainWindow.Of(WM_ALBUM_ADDED).at(0).albumName);
    EXPECT_EQ(static_cast<WPARAM>(personId), m_mainWindow.Of(WM_PERSON_ADDED).at(0).wParam);
}

TEST_F(PanelListsTest, TheCataloguesForwardersTellTheMainWindow)
{
    AlbumRecord album{7, u"new album", {}, {}, {}, 0};
    PersonRecord person{8, u"Bo", {}, 0};
    EXPECT_EQ(1, m_panel.NotifyAlbumAdded(album));
    EXPECT_EQ(1, m_panel.NotifyPersonAdded(person));
    EXPECT_EQ(1, m_panel.NotifyPersonRemoved(person));
    EXPECT_EQ(1, m_panel.NotifyPersonChanged(8));
    EXPECT_EQ(1, m_panel.NotifyAlbumChanged(7));
    // The changes are posted.
    ASSERT_TRUE(PumpUntil([&] { return m_mainWindow.messages.size() == 5; }));
    // The album travels as a pointer to its record.
    const std::pair<UINT, WPARAM> expected[]
        = {{WM_PERSON_ADDED, 8}, {WM_PERSON_REMOVED, 8}, {WM_PERSON_CHANGED, 8}, {WM_ALBUM_CHANGED, 7}};
    EXPECT_EQ(UINT{WM_ALBUM_ADDED}, m_mainWindow.messages[0].message);
    EXPECT_EQ(CString(u"new album"), m_mainWindow.messages[0].albumName);
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(expected[i].first, m_mainWindow.messages[i + 1].message) << i;
        EXPECT_EQ(expected[i].second, m_mainWindow.messages[i + 1].wParam) << i;
    }
}

} // namespace
