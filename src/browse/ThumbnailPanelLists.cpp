// Which list the panel shows and how its view list fills: the view switches of the user-interface thread, the
// loaders that the main window's view reload thread runs for each kind of list, the folder cells of a disk
// folder, the reset between lists, the start-up replay to the main window and the catalogue's forwarders.
//
// A loader appends under the view list's lock, one cell at a time, so a paint always sees a whole list. Loads
// can overlap (a sort command starts a new one while the old one has not seen its stop yet): each reset starts
// a new list, and a load whose list a later reset replaced appends nothing more and ends, so the view never
// shows a mix of two lists.

#include "ThumbnailPanel.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogLookups.h"
#include "CatalogPaths.h"
#include "CatalogStopFlags.h"
#include "FileSystem.h"
#include "GlobalMemory.h"
#include "PictureCatalog.h"
#include "StatusSettings.h"
#include "WindowMessages.h"
#include "WorkQueues.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace {

// Physical memory per cell kept decoded, for the budget set at start-up.
constexpr std::uint64_t kBytesPerCellAtStart = 184320;

// g_showMode of the folder, album and person views.
constexpr int kShowFolder = 0;
constexpr int kShowAlbum = 1;
constexpr int kShowPerson = 2;

// The list load the calling thread runs: its panel's number of the newest list and the number its reset took.
// Empty outside a load: appends of other code (a view switch, new pictures of the shown folder) go to whatever
// list is shown.
struct ListLoad {
    const std::atomic<unsigned>* newestList = nullptr;
    unsigned list = 0;
};
thread_local ListLoad t_listLoad;
// The last list load the calling thread finished: the list it may extend afterwards.
thread_local ListLoad t_finishedListLoad;

// Marks the calling thread's list load of a panel from its start to its end.
class CListLoadScope {
public:
    explicit CListLoadScope(const std::atomic<unsigned>& newestList) { t_listLoad = {&newestList, newestList}; }
    CListLoadScope(const CListLoadScope&) = delete;
    CListLoadScope& operator=(const CListLoadScope&) = delete;
    ~CListLoadScope()
    {
        t_finishedListLoad = t_listLoad;
        t_listLoad = {};
    }
};

// Whether the calling thread may append to the list of the panel with this newest number: always, unless it
// runs a load of that panel whose list a later reset has replaced.
bool OwnsViewList(const std::atomic<unsigned>& newestList)
{
    return t_listLoad.newestList != &newestList || t_listLoad.list == newestList;
}

// A load goes on while nobody stopped it and its list is still shown.
bool LoadGoesOn()
{
    return g_sortDirection == 0 && (!t_listLoad.newestList || OwnsViewList(*t_listLoad.newestList));
}

// The catalogue hands its ordered lists over in one process-wide vector: loads take turns at filling and
// reading it.
std::mutex g_orderedListTurn;

// The ids of a list in the sort order, or in the list's own order for the custom order (0). A sort that the
// catalogue does not offer for the kind of list (persons by person, tags by tag) gives nothing; the list then
// keeps its own order rather than showing empty.
template <typename SortedLoad, typename OwnOrder>
std::vector<int> ListOrder(int sortMode, SortedLoad sortedLoad, OwnOrder ownOrder)
{
    if (sortMode != 0) {
        std::lock_guard turn(g_orderedListTurn);
        CPictureCatalog catalog;
        sortedLoad(catalog);
        if (!g_currentPictureIds.empty() || !LoadGoesOn())
            return g_currentPictureIds;
    }
    return ownOrder();
}

// Hands each id on while the load goes on.
template <typename Append>
void AppendWhileLoading(const std::vector<int>& ids, Append append)
{
    for (int pictureId : ids) {
        if (!LoadGoesOn())
            return;
        append(pictureId);
    }
}

// The pictures of the relation's groups, group after group, in the relation's order.
std::vector<int> RelationPictureIds(const RelationMap& relation, const std::vector<int>& groupIds)
{
    std::vector<int> ids;
    CCacheReadLock lock;
    for (int groupId : groupIds) {
        for (auto [entry, end] = relation.equal_range(groupId); entry != end; ++entry)
            ids.push_back(entry->second);
    }
    return ids;
}

std::vector<int> KeysOf(const std::map<int, int>& nodes)
{
    std::vector<int> keys;
    keys.reserve(nodes.size());
    for (const auto& [node, unused] : nodes)
        keys.push_back(node);
    return keys;
}

// The start of every view switch: the running load stops, and the list and the current item take the kind.
void StartSwitch(IThumbnailPanelHost* host, std::atomic<int>& listKind, std::atomic<int>& currentKind, int kind)
{
    if (host)
        host->ResetSortDirection();
    listKind = kind;
    currentKind = kind;
}

// A loader's run: a new list, its pictures appended while the load goes on, and the current item emptied
// when the list stayed empty.
template <typename Order, typename Append>
void RunListLoad(CThumbnailPanel& panel, const std::atomic<unsigned>& newestList, Order order, Append append)
{
    const CListLoadScope load(newestList);
    panel.Reset(1);
    AppendWhileLoading(order(), append);
    panel.ResetCurrentItem();
}

template <typename Map>
bool IsListed(CCriticalSection& lock, const Map& map, int pictureId)
{
    std::lock_guard hold(lock);
    return map.count(pictureId) != 0;
}

// An entry of the scanner's browse lists, as a folder cell needs it.
struct FolderCellEntry {
    CString text;
    int webMark = 0;
    int captionIsText = 0;
};

FolderCellEntry FolderCellEntryOf(const PictureRecord& entry)
{
    // The walk marks a drive, whose text is its display name, in the height field.
    return {entry.fileName, entry.entryWord, entry.height};
}

std::vector<FolderCellEntry> FolderCellEntriesOf(const PictureRecordList& list)
{
    std::vector<FolderCellEntry> entries;
    CCacheReadLock lock;
    for (const PictureRecord& entry : list)
        entries.push_back(FolderCellEntryOf(entry));
    return entries;
}

// The sub-folders in the order of their paths.
std::vector<FolderCellEntry> FolderCellEntriesByPath()
{
    std::vector<FolderCellEntry> entries;
    CCacheReadLock lock;
    for (const auto& [path, entry] : g_browseFolderEntryByPath) {
        if (g_sortDirection != 0)
            break;
        entries.push_back(FolderCellEntryOf(*entry));
    }
    return entries;
}

CThumbnailPanel::CellPtr FolderCell(const FolderCellEntry& entry, int id)
{
    auto cell = std::make_shared<CThumbnailCell>();
    cell->m_kind = CThumbnailCell::kFolderKind;
    cell->m_path = entry.text;
    cell->m_pictureId = id;
    cell->m_webMark = entry.webMark;
    cell->m_captionIsText = entry.captionIsText;
    return cell;
}

} // namespace

CThumbnailPanel::CellPtr CThumbnailPanel::PictureCell(int pictureId, int kind)
{
    PictureRecord record;
    {
        CCacheReadLock lock;
        const auto cached = g_pictureInfoCache.find(pictureId);
        if (cached == g_pictureInfoCache.end())
            return nullptr;
        record = *cached->second;
    }
    auto cell = std::make_shared<CThumbnailCell>();
    cell->m_pictureId = pictureId;
    cell->m_thumbOffset = record.thumbOffset;
    cell->m_thumbLength = record.thumbLength;
    cell->m_path = ::GetPicturePath(pictureId);
    cell->m_sourceHeight = record.height;
    cell->m_sourceWidth = record.width;
    cell->m_dateText = GetDateName(record.dateId);
    cell->m_tagsText = GetPictureTagsText(record.tagId);
    cell->m_place = record.place;
    cell->m_description = record.description;
    cell->m_webMark = record.uploadMark;
    cell->m_kind = kind;
    return cell;
}

namespace {

int FolderIdOfPath(const CString& path)
{
    CCacheReadLock lock;
    const auto folder = g_folderIdByPath.find(PathWithTrailingSeparator(path));
    return folder == g_folderIdByPath.end() ? 0 : folder->second;
}

bool IsFolderCached(int folderId)
{
    CCacheReadLock lock;
    return g_folderInfoCache.count(folderId) != 0;
}

LRESULT SendToMainWindow(UINT message, WPARAM wParam)
{
    return SendMessage(g_mainWindow, message, wParam, 0);
}

} // namespace

// --- View switches.

void CThumbnailPanel::ShowFolder(const CString& path)
{
    StartSwitch(m_host, m_listKind, m_currentKind, kFolderPicture);
    g_showMode = kShowFolder;
    g_lastFolder = path;
    m_viewKey = path;
    AddFolderCells();
    if (const int folderId = FolderIdOfPath(path))
        m_nodeId = folderId;
    ResetCurrentItem();
}

void CThumbnailPanel::ShowAlbum(int albumId, BOOL skip)
{
    if (skip)
        return;
    StartSwitch(m_host, m_listKind, m_currentKind, kAlbum);
    g_showMode = kShowAlbum;
    g_lastAlbumId = albumId;
    m_nodeId = albumId;
    ResetCurrentItem();
}

void CThumbnailPanel::ShowPerson(int personId)
{
    StartSwitch(m_host, m_listKind, m_currentKind, kPerson);
    g_showMode = kShowPerson;
    g_lastPersonId = personId;
    m_nodeId = personId;
    ResetCurrentItem();
}

void CThumbnailPanel::ShowDate(const CString& key)
{
    StartSwitch(m_host, m_listKind, m_currentKind, kDate);
    g_lastDate = key;
    m_viewKey = key;
    ResetCurrentItem();
}

void CThumbnailPanel::ShowTag(const CString& text)
{
    StartSwitch(m_host, m_listKind, m_currentKind, kTag);
    m_viewKey = text;
    ResetCurrentItem();
}

void CThumbnailPanel::ShowSearchResults(BOOL append)
{
    m_listKind = kSearchResult;
    m_currentKind = kSearchResult;
    if (m_host) {
        m_host->ResetSortMode();
        m_host->ResetSortDirection();
    }
    const std::vector<int> pending = g_pendingViewPictureIds.Snapshot();
    if (append) {
        for (int pictureId : pending) {
            if (!IsListed(m_viewListLock, m_viewMap, pictureId))
                AppendPictureCell(pictureId, kFolderPicture);
        }
    } else {
        Reset(0);
        for (int pictureId : pending) {
            if (g_searchStop != 0)
                break;
            AppendPictureCell(pictureId, kSearchResult);
        }
    }
    ResetCurrentItem();
}

// --- Loaders.

void CThumbnailPanel::LoadFolder(int folderId, int sortMode)
{
    if (folderId == 0) {
        ResetCurrentItem();
        return;
    }
    m_listKind = kFolderPicture;
    m_currentKind = kFolderPicture;
    RunListLoad(
        *this, m_newestList,
        [&] {
            constexpr int kByName = 1;
            AddSubfolderCells(sortMode == kByName ? 1 : 0);
            return ListOrder(
                sortMode,
                [&](CPictureCatalog& catalog) { catalog.LoadNodePictureIds(folderId, sortMode, kFolderPicture); },
                [folderId] {
                    return IsFolderCached(folderId) ? RelationPictureIds(g_folderIdToPictureIds, {folderId})
                                                    : std::vector<int>();
                });
        },
        [this](int pictureId) { AppendPictureCell(pictureId, kFolderPicture); });
}

void CThumbnailPanel::LoadAlbum(int albumId, int sortMode)
{
    m_listKind = kAlbum;
    RunListLoad(
        *this, m_newestList,
        [&] {
            return ListOrder(
                sortMode, [&](CPictureCatalog& catalog) { catalog.LoadNodePictureIds(albumId, sortMode, kAlbum); },
                [albumId] { return RelationPictureIds(g_albumIdToPictureIds, {albumId}); });
        },
        [this](int pictureId) { AppendPictureCell(pictureId, kAlbum); });
}

void CThumbnailPanel::LoadPerson(int personId, int sortMode)
{
    m_listKind = kPerson;
    RunListLoad(
        *this, m_newestList,
        [&] {
            return ListOrder(
                sortMode, [&](CPictureCatalog& catalog) { catalog.LoadNodePictureIds(personId, sortMode, kPerson); },
                [personId] { return RelationPictureIds(g_personIdToPictureIds, {personId}); });
        },
        // A picture with several faces of the person is listed once.
        [this](int pictureId) {
            if (!IsListed(m_viewListLock, m_viewMap, pictureId))
                AppendPictureCell(pictureId, kPerson);
        });
}

void CThumbnailPanel::LoadDates(const std::map<int, int>& dateNodes, int sortMode)
{
    m_listKind = kDate;
    RunListLoad(
        *this, m_newestList,
        [&] {
            return ListOrder(
                sortMode,
                [&](CPictureCatalog& catalog) { catalog.LoadDateOrTagPictureIds(dateNodes, sortMode, kDate); },
                [&dateNodes] { return RelationPictureIds(g_dateIdToPictureIds, KeysOf(dateNodes)); });
        },
        [this](int pictureId) { AppendPictureCell(pictureId, kDate); });
}

void CThumbnailPanel::LoadTags(const std::map<int, int>& tagNodes, int sortMode)
{
    m_listKind = kTag;
    RunListLoad(
        *this, m_newestList,
        [&] {
            return ListOrder(
                sortMode,
                [&](CPictureCatalog& catalog) {
                    // The tag load appends to what it finds.
                    g_currentPictureIds.clear();
                    catalog.LoadDateOrTagPictureIds(tagNodes, sortMode, kTag);
                },
                [&tagNodes] { return RelationPictureIds(g_tagIdToPictureIds, KeysOf(tagNodes)); });
        },
        [this](int pictureId) { AppendPictureCell(pictureId, kTag); });
}

void CThumbnailPanel::ReloadSearchResults(int sortMode)
{
    m_listKind = kSearchResult;
    m_currentKind = kSearchResult;
    RunListLoad(
        *this, m_newestList,
        [&] {
            std::vector<int> pending = g_pendingViewPictureIds.Snapshot();
            return ListOrder(
                sortMode, [&](CPictureCatalog& catalog) { catalog.LoadListedPictureIds(pending, sortMode); },
                [&pending] { return pending; });
        },
        [this](int pictureId) { AppendPictureCell(pictureId, kSearchResult); });
}

void CThumbnailPanel::AddNewFolderPictures(const CString& path)
{
    AddFolderCells();
    const int folderId = FolderIdOfPath(path);
    for (int pictureId : RelationPictureIds(g_folderIdToPictureIds, {folderId})) {
        if (IsListed(m_viewListLock, m_viewMap, pictureId))
            continue;
        const CellPtr cell = PictureCell(pictureId, kFolderPicture);
        if (cell && IsRegularFile(cell->m_path))
            AppendViewCell(cell);
    }
}

bool CThumbnailPanel::ExtendLoadedFolder(const CString& path)
{
    const ListLoad loaded = t_finishedListLoad;
    if (loaded.newestList != &m_newestList || loaded.list != m_newestList)
        return false;
    std::vector<int> added;
    {
        const std::vector<int> folderPictures = RelationPictureIds(g_folderIdToPictureIds, {FolderIdOfPath(path)});
        std::lock_guard hold(m_viewListLock);
        for (int pictureId : folderPictures) {
            if (m_viewMap.count(pictureId) == 0)
                added.push_back(pictureId);
        }
    }
    // Each cell is made outside the view lock, so a paint never waits for the caches; the list is checked again
    // before each append.
    for (int pictureId : added) {
        CellPtr cell = PictureCell(pictureId, kFolderPicture);
        if (!cell)
            continue;
        std::lock_guard hold(m_viewListLock);
        if (loaded.list != m_newestList)
            return false;
        if (m_viewMap.count(pictureId) == 0)
            AppendViewCell(std::move(cell));
    }
    return true;
}

// --- Folder cells.

void CThumbnailPanel::AddSubfolderCells(int fromFolderMap)
{
    const std::vector<FolderCellEntry> entries
        = fromFolderMap ? FolderCellEntriesByPath() : FolderCellEntriesOf(g_browseFolderEntries);
    for (const FolderCellEntry& entry : entries) {
        if (g_viewLoadStop != 0)
            break;
        std::lock_guard hold(m_viewListLock);
        if (!OwnsViewList(m_newestList))
            break;
        AppendViewCell(FolderCell(entry, NextFolderCellId()));
    }
}

void CThumbnailPanel::AddFolderCells()
{
    for (const PictureRecordList* list : {&g_browseFolderEntries, &g_browsePictureEntries}) {
        for (const FolderCellEntry& entry : FolderCellEntriesOf(*list)) {
            if (g_viewLoadStop != 0)
                return;
            std::lock_guard hold(m_viewListLock);
            if (m_pathMap.count(entry.text) == 0)
                AppendViewCell(FolderCell(entry, NextFolderCellId()));
        }
    }
}

bool CThumbnailPanel::AppendPictureCell(int pictureId, int kind)
{
    CellPtr cell = PictureCell(pictureId, kind);
    if (!cell)
        return false;
    std::lock_guard hold(m_viewListLock);
    if (!OwnsViewList(m_newestList))
        return false;
    AppendViewCell(std::move(cell));
    return true;
}

// --- Between lists.

void CThumbnailPanel::Reset(BOOL keepSelection)
{
    if (!keepSelection) {
        m_selectedIndex = -1;
        m_firstIndex = 0;
        m_scrollOffset = 0;
        g_selectedItems.clear();
    }
    StopThumbnailLoader();
    StopLargeThumbnailLoader();
    FreeViewCells();
    ClearMosaic(FALSE);
}

void CThumbnailPanel::FreeViewCells()
{
    // The cells go after the lock: freeing thousands of pictures would hold up a paint.
    std::vector<CellPtr> leaving;
    {
        std::lock_guard hold(m_viewListLock);
        leaving.swap(m_viewList);
        m_viewMap.clear();
        m_pathMap.clear();
        const unsigned list = ++m_newestList;
        if (t_listLoad.newestList == &m_newestList)
            t_listLoad.list = list;
    }
}

void CThumbnailPanel::ResetCurrentItem()
{
    std::lock_guard hold(m_viewListLock);
    if (m_viewList.empty()) {
        m_current.path.Empty();
        m_current.pictureId = -1;
    }
}

// --- Start-up and the catalogue's forwarders.

int CThumbnailPanel::Init()
{
    if (g_mainCatalog) {
        g_mainCatalog->LoadFolderNodes();
        g_mainCatalog->LoadScRecords();
        g_mainCatalog->LoadAlbums();
        g_mainCatalog->LoadPersons();
    }
    SendToMainWindow(WM_FILL_FAVOURITES, 0);
    // Copies: the main window's handlers may reach the caches, which must not be held meanwhile.
    std::vector<AlbumRecord> albums;
    std::vector<int> personIds;
    {
        CCacheReadLock lock;
        albums.assign(g_albumRecords.begin(), g_albumRecords.end());
        for (const PersonRecord& person : g_personRecords)
            personIds.push_back(person.personId);
    }
    for (AlbumRecord& album : albums)
        SendToMainWindow(WM_ALBUM_ADDED, reinterpret_cast<WPARAM>(&album));
    for (int personId : personIds)
        SendToMainWindow(WM_PERSON_ADDED, static_cast<WPARAM>(personId));
    SendToMainWindow(WM_SELECT_REMEMBERED_ITEM, 0);
    m_physicalMemory = GetTotalPhysicalMemory();
    SetCacheBudget(kBytesPerCellAtStart, kDecodedThumbnailBytes);
    StartCacheTrimmer();
    return 1;
}

// The catalogue hands its records over by value.
int CThumbnailPanel::NotifyPersonAdded(PersonRecord person) // NOLINT(performance-unnecessary-value-param)
{
    SendToMainWindow(WM_PERSON_ADDED, static_cast<WPARAM>(person.personId));
    return 1;
}

int CThumbnailPanel::NotifyAlbumAdded(AlbumRecord album)
{
    SendToMainWindow(WM_ALBUM_ADDED, reinterpret_cast<WPARAM>(&album));
    return 1;
}

int CThumbnailPanel::NotifyPersonChanged(int personId)
{
    PostMessage(g_mainWindow, WM_PERSON_CHANGED, static_cast<WPARAM>(personId), 0);
    return 1;
}

int CThumbnailPanel::NotifyPersonRemoved(PersonRecord person) // NOLINT(performance-unnecessary-value-param)
{
    SendToMainWindow(WM_PERSON_REMOVED, static_cast<WPARAM>(person.personId));
    return 1;
}

int CThumbnailPanel::NotifyAlbumChanged(int albumId)
{
    PostMessage(g_mainWindow, WM_ALBUM_CHANGED, static_cast<WPARAM>(albumId), 0);
    return 1;
}
