#pragma once
// The frame chooser, a side view of the tool panel for the art-frame and composition tools: the JPEG files of
// the "PhotoFrame" folders as 60 × 60 tiles, 20 to a page: the program folder's own (downloaded frames) first,
// then those shipped beside the program. A click on a tile makes it the chosen frame
// and tells the main window (WM_EDIT_FRAME_CHOSEN); the editor then asks for the chosen frame's full picture.
// The folder is read on a worker while a busy popup turns. User-interface thread only, but for that worker,
// which touches nothing of the view: it hands the tiles it read back when it ends.

#include "BackgroundImageItem.h"
#include "BusyPopupDlg.h"
#include "TileScrollView.h"
#include "WorkerThread.h"

#include <memory>
#include <vector>

class CViewPhotoFrame : public CTileScrollView {
    DECLARE_DYNCREATE(CViewPhotoFrame)

public:
    static constexpr UINT kId = 59649;
    static constexpr int kPageSize = 20;
    static constexpr int kCell = 72;
    static constexpr int kTile = 60;
    static constexpr int kMargin = 12;

    CViewPhotoFrame();
    ~CViewPhotoFrame() override;

    // The folder frames are downloaded into, the first the chooser reads.
    static CString FrameFolder();

    // Reads the frame folder anew behind the busy popup; TRUE when it holds at least one frame.
    BOOL LoadFrames();
    // Every tile and path, and the loaded chosen frame, are dropped; the chosen index stays.
    void ClearFrames();
    // Adds the frame files not listed yet, keeping the rest, the page and the choice; repaints. TRUE.
    BOOL RescanFrameFolder();
    int GetFrameCount() const { return static_cast<int>(m_tiles.size()); }
    // Page counted from 1; the caller repaints.
    void SetPage(int page) { m_page = page; }
    int GetPage() const { return m_page; }
    int GetSelectedIndex() const { return m_selectedIndex; }
    // The composition tool starts from the first frame.
    void SetSelectedIndex(int index) { m_selectedIndex = index; }
    const CBackgroundImageItem& GetTile(int index) const { return *m_tiles[static_cast<std::size_t>(index)]; }
    const CString& GetPath(int index) const { return m_paths[static_cast<std::size_t>(index)]; }

    // The chosen frame's whole picture, its window restored to pure white (FrameWindow.h); read when the choice
    // changed or the folder was read again, owned by the view until then or ClearFrames. Null when no file is
    // listed at the chosen index or it cannot be read.
    CxImage* GetSelectedFrameImage();

    // Places the tiles of the current page for a client width; FALSE without tiles.
    BOOL LayoutTiles(int clientWidth) override;
    // Only the tiles of the current page can be hit.
    int SelectTileAt(CPoint point) override;

protected:
    bool HasTiles() const override { return !m_tiles.empty(); }
    std::vector<TileFacts> DescribeTiles() const override;
    void DrawTiles(CDC* dc) override;
    // Tells the main window of the new choice.
    void OnTileChosen() override;

private:
    struct ScannedFrame {
        CString path;
        std::unique_ptr<CBackgroundImageItem> tile;
    };
    // The frame files of the folders not in known, each folder's sorted by name, each with its tile (unreadable
    // ones too).
    static std::vector<ScannedFrame> ScanFrameFolder(const std::vector<CString>& known);
    void Append(std::vector<ScannedFrame> frames);
    // Index range of the current page's tiles.
    int PageBegin() const { return (m_page - 1) * kPageSize; }
    int PageEnd() const;
    void InvalidateTile(const CBackgroundImageItem& tile);

    int m_selectedIndex = 0;
    std::vector<CString> m_paths;
    std::vector<std::unique_ptr<CBackgroundImageItem>> m_tiles;
    std::unique_ptr<CBackgroundImageItem> m_selectedFrame;
    CBusyPopupDlg m_busyPopup;
    CWorkerThread m_loader;
    int m_page = 1;
};
