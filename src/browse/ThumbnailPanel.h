#pragma once
// CThumbnailPanel: the thumbnail browser of the main window. It is not a window: the main window's painter of
// the thumbnail area has it paint the grid, the one-row strip or single cells into the main window's device
// context, the main window forwards mouse, keyboard and scroll input to it, and the information bar has it
// paint and hit-test the selection mosaic. One instance, g_thumbnailPanel, lives for the whole run.
//
// It holds two lists of cells: the view list (the pictures and folders of the shown list) and the mosaic (the
// pictures picked into the selection, at most kMosaicLimit). A cell may sit in both; each list holds a share
// of it, so a cell lives exactly as long as some list (or a paint or loader still working on it) holds it.
//
// Threads. The panel's methods run on the user-interface thread, except the list loaders (the main window's
// view reload thread), the thumbnail and large loaders and the cache trimmer (threads of the panel's own).
// m_viewListLock guards m_viewList, m_viewMap, m_pathMap and the current item; m_mosaicLock guards
// m_mosaicList and m_mosaicMap. The loaders read and fill view cells under m_viewListLock alone, so a cell that
// may sit in both lists changes, and is read from the mosaic, under both. Scopes are short: a walk copies the
// cell it needs and lets go, or holds the lock around a paint that only draws. No lock is held while a message
// is sent to the main window. The selection globals (BrowseState.h) belong to the user-interface thread.
//
// The main window. Messages go to g_mainWindow (AppState.h) when it exists. The two calls a view switch makes
// on the main window go through IThumbnailPanelHost, which the main frame implements and installs with
// SetHost; the panel never includes a window class of the application.
//
// The catalogue reaches the panel through ICatalogThumbnailPanel and the painter through IThumbnailCells: the
// first is adapted where the start-up installs it, the second is AreaCells().
//
// Sources: ThumbnailPanel.cpp (painting, hit tests, getters, lifetime), ThumbnailPanelSelection.cpp (mouse and
// keyboard selection, the mosaic), ThumbnailPanelThreads.cpp (the loader and cache threads),
// ThumbnailPanelLists.cpp (view switches, list loading, start-up, catalogue forwarders),
// ThumbnailPanelChanges.cpp (cells following the disk and the catalogue), ThumbnailPanelFiles.cpp (rename),
// ThumbnailPanelTransfers.cpp (move, delete, album drops and drops inside the grid of the selection).

#include "CString.h"
#include "CatalogRecords.h"
#include "CatalogWindows.h"
#include "Sync.h"
#include "ThumbAreaPainter.h"
#include "ThumbnailCell.h"
#include "ThumbnailWorker.h"
#include "WinUser.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

// Messages the panel sends or posts to the main window.
// Sent when the selection changed; wParam, lParam: the click's offset inside the cell for a plain click, else 0.
constexpr UINT WM_THUMB_SELECTION_CHANGED = WM_USER + 202;
// Posted by the loaders for each cell they loaded; wParam, lParam: the cell rectangle's left and top.
constexpr UINT WM_THUMB_CELL_LOADED = WM_USER + 210;
// Sent at start-up: fill the favourites tree.
constexpr UINT WM_FILL_FAVOURITES = WM_USER + 200;
// Sent; wParam: an AlbumRecord* valid during the call.
constexpr UINT WM_ALBUM_ADDED = WM_USER + 203;
// Sent; wParam: the person id.
constexpr UINT WM_PERSON_ADDED = WM_USER + 204;
// Posted; wParam: the person id, or the album id.
constexpr UINT WM_PERSON_CHANGED = WM_USER + 206;
constexpr UINT WM_ALBUM_CHANGED = WM_USER + 207;
// Sent at the end of the start-up: select the tree item of the remembered folder, album or person.
constexpr UINT WM_SELECT_REMEMBERED_ITEM = WM_USER + 208;
// Sent; wParam: the id of the person whose tree item goes.
constexpr UINT WM_PERSON_REMOVED = WM_USER + 230;

// What a view switch asks of the main window. Implemented by the main frame, on the user-interface thread.
class IThumbnailPanelHost {
public:
    virtual ~IThumbnailPanelHost() = default;
    // Stops any running list load (raises g_sortDirection and gives the load a moment to see it).
    virtual void ResetSortDirection() = 0;
    // Back to the catalogue's own order (g_sortMode 0).
    virtual void ResetSortMode() = 0;
    // The panel moved a folder: the folder monitor reports none of the program's own moves, so the window's other
    // views of the disk hear of it here.
    virtual void OnFolderMoved(const CString& from, const CString& to) = 0;
};

class CThumbnailPanel {
public:
    using CellPtr = std::shared_ptr<CThumbnailCell>;

    static constexpr int kMosaicLimit = 1000;
    // Width of a slot of the strip, and the extra width a grid column needs beside the cell.
    static constexpr int kStripSlot = 36;
    static constexpr int kColumnMargin = 16;
    // Memory set aside for the decoded pictures of the view cells: the grid's pages and the rows on either
    // side, however much memory the machine has. What one cell's picture takes: a thumbnail of 160 x 120, or
    // a picture reduced to 240 pixels by the large loader, three bytes a pixel.
    static constexpr std::uint64_t kThumbnailMemory = std::uint64_t{64} << 20;
    static constexpr std::uint64_t kDecodedThumbnailBytes = 160 * 120 * 3;
    static constexpr std::uint64_t kDecodedLargeBytes = 240 * 240 * 3;
    // Cell kinds of the list a cell comes from (CThumbnailCell::kFolderKind for folder and drive cells).
    enum CellKind { kFolderPicture = 0, kAlbum = 1, kDate = 2, kPerson = 3, kSearchResult = 4, kTag = 5 };

    CThumbnailPanel();
    CThumbnailPanel(const CThumbnailPanel&) = delete;
    CThumbnailPanel& operator=(const CThumbnailPanel&) = delete;
    virtual ~CThumbnailPanel();

    void SetHost(IThumbnailPanelHost* host) { m_host = host; }
    // The painter's view of the panel.
    IThumbnailCells& AreaCells() { return m_areaCells; }
    // The catalogue's view of the panel, which the start-up installs.
    ICatalogThumbnailPanel& CatalogPanel() { return m_catalogPanel; }

    // --- Painting, user-interface thread. Each rectangle is in the main window's client pixels.
    // The visible rows of the active list, two more than fit. 0 when no column fits or the first visible index
    // is past the list. Switches between the thumbnail and the large loader by the size slider.
    int DrawGrid(HDC dc, RECT* client);
    // The visible cell whose last cell rectangle equals the given one, on the grid's background. 1 when found.
    int RedrawCellAt(HDC dc, RECT* cellRect);
    // One row of 36-pixel slots centred on the selected cell of the active list.
    int DrawStrip(HDC dc, RECT* rect);
    // The mosaic as squares filling the rectangle; 0 when empty.
    int DrawMosaic(HDC dc, RECT* rect);

    // --- Input, user-interface thread. Points are relative to the grid's (or the mosaic's) rectangle.
    // 1 when a cell was hit. A click on the caption band of a selected cell sets IsClickOnCaption.
    int OnMouseSelect(int x, int y, BOOL control, BOOL includeFolders, BOOL shift, BOOL keepRange);
    int OnMosaicClick(int x, int y);
    // 1 when a mosaic cell lies under the point.
    int HitTestMosaic(int x, int y);
    // 1 when the picture of a visible cell of the active list lies under the point.
    int HitTestCell(int x, int y, BOOL includeFolders);
    int StepSelection(int n, BOOL skipFolders, BOOL shift);
    int StepSelectionRows(int n, BOOL noRange, BOOL shift);
    int SelectCurrentIndex();
    int SelectIndex(int index);
    // The rubber band: every visible cell whose picture meets the rectangle (any two corners).
    int SelectInRect(RECT band, BOOL keep);
    int SelectAll();
    int ClearSelection();
    int InvertSelection();
    // Selects the cell (alone unless add) and picks it into the mosaic while there is room; without add the
    // main window hears of it with the click offset (dx, dy).
    int SelectCell(const CellPtr& cell, int dx, int dy, BOOL add);
    // Anchor to range end; keep adds to the selection.
    int SelectRange(BOOL keep);
    int ActivateGrid();
    int ActivateMosaic();
    int PinMosaicCells();
    int RemovePickedMosaicCells();
    // all: every cell, else the unpinned ones.
    int ClearMosaic(BOOL all);
    int ScrollBy(int pixels);
    int SetLayoutFromRect(RECT rect);

    // --- Getters. Any thread unless marked; the list getters take their list's lock.
    CString GetCurrentPath() const;
    int GetCurrentPictureId() const;
    int GetCurrentKind() const { return m_currentKind; }
    int GetListKind() const { return m_listKind; }
    int GetCurrentSourceWidth() const;
    int GetCurrentSourceHeight() const;
    CString GetCurrentDateText() const;
    CString GetCurrentPlace() const;
    CString GetCurrentDescription() const;
    int GetSelectedIndex() const { return m_selectedIndex; }
    int GetColumnCount() const { return m_columns; }
    int GetRowCount() const { return m_rows; }
    int GetScrollOffset() const { return m_scrollOffset; }
    int GetContentHeight() const;
    int GetPageCount() const;
    // Whether the cells of the rows that a grid of the height shows, as the last paint placed them, all show their
    // own picture: none is a placeholder. False for an empty list. User-interface thread.
    bool IsShownPageLoaded(int gridHeight) const;
    int GetScrollOffsetForSelection() const;
    int IsPictureShown(int pictureId) const;
    // The path of the picture's view cell, empty when none.
    CString GetPicturePath(int pictureId) const;
    // "path date W*H 像素 [names]", or the path alone when the size is unknown.
    CString GetTooltipText() const;
    // The current tags for fewer than two selected items, else the tags the selected pictures share (which
    // also tells GetSelectionTagFlag whether they have one tag). User-interface thread (catalogue).
    CString GetSelectionTagText();
    int GetSelectionTagFlag() const { return m_selectionTagFlag; }
    // The caption band and stored caption of the current cell, for the in-place rename. 0 when none.
    int GetRenameRect(RECT* rect, CString* caption) const;
    std::vector<CString> GetMosaicPaths() const;
    std::vector<int> GetMosaicPictureIds() const;
    // The pictures of the view list, folder cells left out.
    std::vector<int> GetViewPictureIds() const;
    int GetViewCellCount() const;
    // The view cells whose picture is decoded now, and how many the cache trimmer keeps at most.
    int GetDecodedCellCount() const;
    int GetCacheBudget() const { return m_cacheSize; }
    // The most memory the decoded pictures of the view cells may take; kThumbnailMemory unless set here.
    void SetThumbnailMemory(std::uint64_t bytes) { m_thumbnailMemory = bytes; }
    int GetMosaicCellCount() const;
    // The cells of the list the grid and the strip browse: the view list, or the mosaic.
    int GetActiveCellCount() const { return ActiveCount(); }
    // Each cell of the active list: its path, its id and, for the cells the last paint of the grid placed, its
    // rectangle relative to the grid (empty for the others). User-interface thread.
    struct CellPlace {
        CString path;
        int pictureId = 0;
        RECT rect{};
    };
    std::vector<CellPlace> GetCellPlaces() const;
    // What the last mouse selection met (user-interface thread): a folder cell and its caption, and whether
    // the press fell on the caption band of a selected cell (the main window then starts the rename).
    BOOL GetClickedFolder() const { return m_clickedFolder; }
    const CString& GetClickedCaption() const { return m_clickedCaption; }
    const RECT& GetClickedCaptionRect() const { return m_clickedCaptionRect; }
    BOOL IsClickOnCaption() const { return m_clickOnCaption; }
    int GetNodeId() const { return m_nodeId; }
    const CString& GetViewKey() const { return m_viewKey; }

    // Synthetic ids of folder cells and of files the catalogue does not know yet: 0x1000000 upwards.
    int NextFolderCellId();
    // Whether the file's cell is one the catalogue did not know when it was shown (as folder cells are too).
    bool ShowsUncataloguedFile(const CString& path);
    // Appends the cell to the view list and its map (a folder cell's path to m_pathMap too); the first cell
    // of an empty selection becomes the current item. Any thread, but never while holding a lock of the
    // catalogue's caches: a paint holds the view lock while its cells read them.
    void AppendViewCell(CellPtr cell);

    // --- Loader and cache threads (ThumbnailPanelThreads.cpp). Start and Stop: user-interface thread.
    void StartThumbnailLoader();
    // Returns once the thread has ended; also called by the catalogue before it compacts the blob files.
    void StopThumbnailLoader();
    void StartLargeThumbnailLoader();
    void StopLargeThumbnailLoader();
    void StartCacheTrimmer();
    void StopCacheTrimmer();
    // Both loaders, and a while longer for runs whose stop timed out: when the window painting the grid goes.
    void StopLoaders();

    // --- View switches, user-interface thread (ThumbnailPanelLists.cpp).
    void ShowFolder(const CString& path);
    void ShowAlbum(int albumId, BOOL skip);
    void ShowPerson(int personId);
    void ShowDate(const CString& key);
    void ShowTag(const CString& text);
    void ShowSearchResults(BOOL append);
    // --- List loaders, on the main window's view reload thread; each uses a catalogue connection of its own
    // and stops early when g_sortDirection is raised.
    void LoadFolder(int folderId, int sortMode);
    void LoadAlbum(int albumId, int sortMode);
    void LoadPerson(int personId, int sortMode);
    // Node ids are the keys of the maps (the date tree's and the tag tree's selected nodes).
    void LoadDates(const std::map<int, int>& dateNodes, int sortMode);
    void LoadTags(const std::map<int, int>& tagNodes, int sortMode);
    void ReloadSearchResults(int sortMode);
    void AddNewFolderPictures(const CString& path);
    // On the thread whose last list load showed the folder, while the folder is still being catalogued: appends
    // the cells of the pictures the catalogue has added to the folder since, in the folder's order. False,
    // appending nothing, when a reset has replaced the list that load made.
    bool ExtendLoadedFolder(const CString& path);
    // Between lists: stops both loaders, frees the view cells and the unpinned mosaic cells. Without
    // keepSelection the selection, the selected index and the scroll position go too.
    void Reset(BOOL keepSelection);
    // Empties the current item when the view list is empty.
    void ResetCurrentItem();
    // Start-up: replays folders, favourites, albums and persons to the main window, sets the cache budget and
    // starts the cache trimmer. 1.
    int Init();
    // Program exit: stops the three threads (and waits a while for loaders whose stop timed out) and lets every
    // cell go.
    void Shutdown();
    // Forwarders from the catalogue to the main window. 1.
    int NotifyPersonAdded(PersonRecord person);
    int NotifyAlbumAdded(AlbumRecord album);
    int NotifyPersonChanged(int personId);
    int NotifyPersonRemoved(PersonRecord person);
    int NotifyAlbumChanged(int albumId);

    // --- Drop, file operations and change tracking (ThumbnailPanelChanges.cpp, ThumbnailPanelFiles.cpp,
    // ThumbnailPanelTransfers.cpp).
    // A selected item with a cell in the view: its id, cell kind and path, in id order. User-interface thread.
    struct SelectedItem {
        int id = 0;
        int kind = 0;
        CString path;
    };
    std::vector<SelectedItem> GetSelectedItems() const;
    // The end of a drag inside the grid: onto an unselected folder cell it moves the selection into that folder;
    // elsewhere, in the catalogue's own order of a folder, album or person list, the selected pictures take the
    // place of the gap, in the catalogue first and then in the grid. 1 when something was done.
    int DropSelection();
    // The target is the move's own: the grid repaints while the move runs behind its popup, and a repaint of a
    // drag finds its drop folder anew.
    int MoveSelectionToFolder(CString target);
    int MoveFilesToFolder(CString target, BOOL fromMosaic);
    int AddSelectionToAlbum(const CString& key, BOOL fromMosaic);
    // 0 when the file manager refused, else 1.
    int RenameCurrentFile(const CString& newName);
    void SetCurrentCellPath(const CString& path);
    // The selected files and folders to the trash and out of the catalogue, on a worker behind the progress
    // popup (which can cancel it); their cells go. 1 when something went.
    int DeleteSelectedFiles();
    void RemoveMissingPicture(int pictureId);
    // The cells of the items whose files are gone; an item without a picture id is found by its path.
    void RemoveMissingPictures(const std::vector<MissingItem>& items);
    // 0 when the picture is unknown.
    int RefreshPictureCell(int pictureId, BOOL withDate, BOOL reload);
    void RefreshPictureTexts(int pictureId);
    // Writes the texts to the pictures in one catalogue transaction; once it committed, their cells (and the
    // current item) show them. The catalogue's result: 1 written, 0 or -1 nothing changed.
    int ApplyPictureInfo(const std::vector<int>& pictureIds, const PictureProperties& properties);
    void OnPathRenamed(const CString& oldPath, const CString& newPath);
    void OnPathRemoved(const CString& path);
    // 1 when a cell was added or selected.
    int OnPathCreated(const CString& path, BOOL select, BOOL isFile);
    void OnPicturePathChanged(int pictureId);
    void OnPictureRemoved(int pictureId);
    void OnPictureAdded(int pictureId);

private:
    // One run of a loader: its stop flag, the first visible index it follows, and the cells whose read failed
    // since that index last moved, which it leaves until then. The thread shares it, so that a run given up on
    // (its read held by a stalled mount) keeps a flag of its own and never takes over the state of the run that
    // replaced it.
    struct LoaderRun {
        std::atomic<int> stop{0};
        int lastFirstIndex = -1;
        std::vector<std::pair<CellPtr, CThumbnailCell::Source>> unreadable;
    };
    struct LoaderThread {
        std::thread thread;
        std::shared_ptr<LoaderRun> run;
    };

    // The main window's current item: a copy of the data of the cell last made current.
    struct CurrentItem {
        int sourceHeight = 0;
        int sourceWidth = 0;
        CString dateText;
        CString path;
        CString personNames;
        int pictureId = -1;
        CString tagsText;
        CString place;
        CString description;
    };

    class AreaCellsAdapter : public IThumbnailCells {
    public:
        explicit AreaCellsAdapter(CThumbnailPanel& panel) : m_panel(panel) {}
        void DrawGrid(HDC dc, RECT* area) override { m_panel.DrawGrid(dc, area); }
        void DrawStrip(HDC dc, RECT* area) override { m_panel.DrawStrip(dc, area); }
        void RedrawCellAt(HDC dc, RECT* cell) override { m_panel.RedrawCellAt(dc, cell); }

    private:
        CThumbnailPanel& m_panel;
    };

    class CatalogPanelAdapter : public ICatalogThumbnailPanel {
    public:
        explicit CatalogPanelAdapter(CThumbnailPanel& panel) : m_panel(panel) {}
        int NotifyAlbumChanged(int albumId) override { return m_panel.NotifyAlbumChanged(albumId); }
        int NotifyPersonChanged(int personId) override { return m_panel.NotifyPersonChanged(personId); }
        void RefreshPictureCell(int pictureId, BOOL withDate, BOOL reload) override
        {
            m_panel.RefreshPictureCell(pictureId, withDate, reload);
        }
        int GetListKind() override { return m_panel.GetListKind(); }
        void NotifyAlbumAdded(const AlbumRecord& album) override { m_panel.NotifyAlbumAdded(album); }
        void NotifyPersonAdded(const PersonRecord& person) override { m_panel.NotifyPersonAdded(person); }
        void RefreshPictureTexts(int pictureId) override { m_panel.RefreshPictureTexts(pictureId); }
        void StopThumbnailLoader() override { m_panel.StopThumbnailLoader(); }

    private:
        CThumbnailPanel& m_panel;
    };

    // Painting and geometry (ThumbnailPanel.cpp).
    // While a drag moves over the grid: the drop index and the folder it hovers over. The column and the
    // (absolute) row of the cell the gap opens before; -1, -1 without a drag.
    POINT UpdateDropTarget(int gap, int firstRow);
    // Whether the drag hovers over an unselected folder cell beside the drop gap (g_dropTargetId, the path).
    int FindDropFolder();
    RECT GridCellRect(int row, int column, int gap) const;
    // The cell at the index of the active list (the view list or the mosaic), null when out of range.
    CellPtr ActiveCellAt(int index) const;
    int ActiveCount() const;
    CellPtr ViewCellAt(int index) const;
    CellPtr MosaicCellAt(int index) const;
    // The cells of the active list from m_firstIndex that a paint of the grid can show.
    std::vector<CellPtr> VisibleCells() const;
    // Held while cells are drawn: the cache trimmer frees the pictures of view cells under the view list's lock,
    // and a mosaic cell may be a view cell as well.
    std::scoped_lock<CCriticalSection, CCriticalSection> HoldListsForPaint() const;
    void TakeCurrentItem(const CThumbnailCell& cell);
    // One field of the current item, read under the view list's lock (the list loaders write it).
    template <typename Field>
    Field CurrentField(Field CurrentItem::*field) const
    {
        std::lock_guard lock(m_viewListLock);
        return m_current.*field;
    }

    // Selection (ThumbnailPanelSelection.cpp).
    bool AddToMosaic(const CellPtr& cell);
    void RemoveFromMosaic(int pictureId);
    // The cell of the step's index becomes the selection; shared by the single and the row steps.
    int SelectStepped(int index, BOOL skipFolders, BOOL range);
    int SelectOnlyMosaicCell(int index);
    void NotifySelectionChanged(int dx, int dy) const;

    // Threads (ThumbnailPanelThreads.cpp). Each entry runs its loop on the panel.
    static void ThumbnailLoaderThreadProc(CThumbnailPanel* panel, std::shared_ptr<LoaderRun> run);
    static void LargeThumbnailLoaderThreadProc(CThumbnailPanel* panel, std::shared_ptr<LoaderRun> run);
    static void CacheTrimmerThreadProc(CThumbnailPanel* panel);
    void RunThumbnailLoader(LoaderRun& run);
    void RunLargeThumbnailLoader(LoaderRun& run);
    void RunCacheTrimmer();
    // The indices [begin, end) of the cells whose pictures the trimmer keeps.
    struct KeptCells {
        int begin;
        int end;
    };
    KeptCells CellsKeptAround(int first, int budget) const;
    static void StartLoader(
        LoaderThread& loader, void (*procedure)(CThumbnailPanel*, std::shared_ptr<LoaderRun>), CThumbnailPanel* panel);
    void StopLoader(LoaderThread& loader);
    // At the shutdown: waits a bounded time for the runs whose stop timed out.
    void WaitForAbandonedLoaders();

    // List loading (ThumbnailPanelLists.cpp).
    // A cell of the picture's cached record in the list's kind; null when the picture is not cached.
    static CellPtr PictureCell(int pictureId, int kind);
    void AddSubfolderCells(int fromFolderMap);
    void AddFolderCells();
    // A cell of the picture's cached record in the list's kind; false when the picture is not cached.
    bool AppendPictureCell(int pictureId, int kind);
    void FreeViewCells();
    // Change tracking (ThumbnailPanelChanges.cpp): the cells of both lists for which the test holds leave them,
    // and the selection; the cell at the selected index becomes current.
    void RemoveCells(const std::function<bool(const CThumbnailCell&)>& leaves);
    // File operations (ThumbnailPanelTransfers.cpp): the pictures of the selection, or of the mosaic, as drop
    // records of the shown list's kind.
    std::vector<DropItem> DroppedPictures(BOOL fromMosaic) const;
    // The view cells of the pictures, in that order, right after the anchor's cell (ahead of the first picture
    // cell without one).
    void PlaceViewCellsAfter(const std::vector<int>& pictureIds, int anchorId);

    LoaderThread m_thumbnailLoader;
    // Makes the catalogue's pending thumbnails while the thumbnail loader runs, those of the visible cells first.
    CThumbnailWorker m_thumbnailWorker;
    LoaderThread m_largeLoader;
    // Runs whose stop timed out; they still use the panel until their read returns, so the shutdown gives them
    // a while longer.
    std::vector<std::shared_ptr<LoaderRun>> m_abandonedLoaders;

    std::vector<CellPtr> m_viewList;
    mutable CCriticalSection m_viewListLock;
    std::vector<CellPtr> m_mosaicList;
    mutable CCriticalSection m_mosaicLock;
    // 1 when the grid and the strip browse the view list, 0 when they browse the mosaic.
    BOOL m_gridActive = 1;

    // Layout of the last paint or layout request; the loaders and the trimmer read them.
    std::atomic<int> m_rows{0};
    std::atomic<int> m_columns{0};

    CurrentItem m_current;
    // The folder, album or person id of the shown list, and its folder path, date key or tag text.
    int m_nodeId = 0;
    CString m_viewKey;
    // The current cell's kind (after a view switch the list kind), and the kind of the shown list.
    std::atomic<int> m_currentKind{0};
    std::atomic<int> m_listKind{0};
    int m_selectionTagFlag = 1;

    // The number of the view list shown: every reset takes the next one, so that a load whose list a later
    // reset replaced appends nothing more.
    std::atomic<unsigned> m_newestList{0};
    // Picture id to cell; the lists hold the cells.
    std::unordered_map<int, CThumbnailCell*> m_viewMap;
    std::unordered_map<int, CThumbnailCell*> m_mosaicMap;
    // Full path to id, for folder cells and for files the drive monitor added.
    std::map<CString, int> m_pathMap;

    // Index of the first cell of the first visible row (the loaders follow it).
    std::atomic<int> m_firstIndex{0};
    int m_dropIndex = -1;
    std::atomic<int> m_selectedIndex{-1};
    int m_scrollOffset = 0;
    int m_mosaicIndex = -1;

    // The cache budget in cells: a share of the physical memory, within the memory set aside for the decoded
    // pictures, whichever allows fewer cells.
    void SetCacheBudget(std::uint64_t physicalBytesPerCell, std::uint64_t decodedBytesPerCell);
    std::atomic<int> m_cacheSize{0};
    std::uint64_t m_physicalMemory = 0;
    std::uint64_t m_thumbnailMemory = kThumbnailMemory;
    std::thread m_cacheTrimmer;
    std::atomic<int> m_cacheTrimmerStop{0};
    int m_trimmerLastFirstIndex = -1;

    int m_mosaicColumns = 0;
    int m_anchorIndex = 0;
    int m_rangeEndIndex = 0;

    std::atomic<int> m_nextFolderCellId{0xFFFFFF};
    BOOL m_clickedFolder = 0;
    CString m_clickedCaption;
    CString m_dropCellFolderPath;
    RECT m_clickedCaptionRect{};
    BOOL m_clickOnCaption = 0;

    IThumbnailPanelHost* m_host = nullptr;
    AreaCellsAdapter m_areaCells{*this};
    CatalogPanelAdapter m_catalogPanel{*this};
};

extern CThumbnailPanel g_thumbnailPanel;
