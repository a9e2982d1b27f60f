#include "ViewPhotoFrame.h"

#include "DC.h"
#include "EditTool.h"
#include "FileSystem.h"
#include "FrameWindow.h"
#include "ProgramFolder.h"
#include "Sync.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr char16_t kFrameFolderName[] = u"PhotoFrame";
constexpr int kTileInvalidateGrowth = 10;
constexpr DWORD kFrameLoaderExitCode = 18;
// After a new choice the view pauses, so that a quick second click is not taken as another choice.
constexpr DWORD kChoicePauseMilliseconds = 200;

bool IsFrameFileName(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".jpg";
}

} // namespace

IMPLEMENT_DYNCREATE(CViewPhotoFrame, CTileScrollView)

CViewPhotoFrame::CViewPhotoFrame() : CTileScrollView(kCell, kTile, kMargin) {}

CViewPhotoFrame::~CViewPhotoFrame() = default;

CString CViewPhotoFrame::FrameFolder()
{
    return ProgramFile(kFrameFolderName);
}

// --- Reading the folder.

std::vector<CViewPhotoFrame::ScannedFrame> CViewPhotoFrame::ScanFrameFolder(const std::vector<CString>& known)
{
    namespace fs = std::filesystem;
    std::vector<ScannedFrame> frames;
    for (const CString& folder : OfferedPictureFolders(kFrameFolderName)) {
        std::vector<fs::path> files;
        std::error_code error;
        for (fs::directory_iterator entry(ToFsPath(folder), error), end; !error && entry != end;
             entry.increment(error)) {
            std::error_code typeError;
            if (entry->is_regular_file(typeError) && IsFrameFileName(entry->path()))
                files.push_back(entry->path());
        }
        // The directory's own order is no order at all here: each folder's frames come sorted by name.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const CString path = FromFsPath(file);
            if (std::find(known.begin(), known.end(), path) != known.end())
                continue;
            auto tile = std::make_unique<CBackgroundImageItem>();
            if (tile->Load(path))
                tile->ShrinkToTile();
            // A file that cannot be read keeps its place, its path and its page position.
            frames.push_back({path, std::move(tile)});
        }
    }
    return frames;
}

void CViewPhotoFrame::Append(std::vector<ScannedFrame> frames)
{
    for (ScannedFrame& frame : frames) {
        m_paths.push_back(frame.path);
        m_tiles.push_back(std::move(frame.tile));
    }
}

BOOL CViewPhotoFrame::LoadFrames()
{
    ClearFrames();
    m_page = 1;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    SetCapture();
    std::vector<ScannedFrame> scanned;
    m_busyPopup.SetText(CString(), 0);
    m_busyPopup.m_finished = 0;
    // The worker fills only its own list; the view takes it once the worker has ended.
    m_loader.Start([this, &scanned] {
        scanned = ScanFrameFolder({});
        // Raised even before the popup's window exists: the popup keeps the request.
        m_busyPopup.m_finished = 1;
        return kFrameLoaderExitCode;
    });
    m_busyPopup.DoModal();
    m_loader.Wait(INFINITE);
    Append(std::move(scanned));
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    ReleaseCapture();
    return !m_tiles.empty();
}

void CViewPhotoFrame::ClearFrames()
{
    m_tiles.clear();
    m_paths.clear();
    m_selectedFrame.reset();
}

BOOL CViewPhotoFrame::RescanFrameFolder()
{
    // A download may have put a new file under the chosen frame's name.
    m_selectedFrame.reset();
    Append(ScanFrameFolder(m_paths));
    if (GetSafeHwnd())
        Invalidate();
    return TRUE;
}

CxImage* CViewPhotoFrame::GetSelectedFrameImage()
{
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_paths.size())) {
        m_selectedFrame.reset();
        return nullptr;
    }
    const CString& path = m_paths[static_cast<std::size_t>(m_selectedIndex)];
    // Every paint of the frame tools asks: the frame is read once for each choice.
    if (!m_selectedFrame || m_selectedFrame->GetPath() != path) {
        m_selectedFrame = std::make_unique<CBackgroundImageItem>();
        if (m_selectedFrame->Load(path))
            RestoreFrameWindow(*m_selectedFrame->GetImage());
    }
    return m_selectedFrame->GetImage();
}

// --- Layout and choice.

int CViewPhotoFrame::PageEnd() const
{
    return std::min(GetFrameCount(), PageBegin() + kPageSize);
}

BOOL CViewPhotoFrame::LayoutTiles(int clientWidth)
{
    if (m_tiles.empty())
        return FALSE;
    LayOutCells(clientWidth, std::max(0, PageEnd() - PageBegin()));
    for (int index = PageBegin(); index < PageEnd(); ++index) {
        const CRect rect = CellTile(index - PageBegin());
        // A tile without a picture refuses its rectangle but keeps its cell.
        m_tiles[static_cast<std::size_t>(index)]->SetRect(rect.left, rect.top, rect.Width(), rect.Height());
    }
    return TRUE;
}

void CViewPhotoFrame::InvalidateTile(const CBackgroundImageItem& tile)
{
    if (!GetSafeHwnd())
        return;
    CRect rect;
    tile.GetRect(&rect);
    rect.InflateRect(kTileInvalidateGrowth, kTileInvalidateGrowth);
    const CPoint scroll = GetScrollPosition();
    rect.OffsetRect(-scroll.x, -scroll.y);
    InvalidateRect(&rect);
}

int CViewPhotoFrame::SelectTileAt(CPoint point)
{
    int hit = -1;
    for (int index = PageBegin(); index < PageEnd() && hit < 0; ++index) {
        if (m_tiles[static_cast<std::size_t>(index)]->HitTest(point.x, point.y))
            hit = index;
    }
    if (hit < 0)
        return 0;
    CBackgroundImageItem& tile = *m_tiles[static_cast<std::size_t>(hit)];
    if (tile.IsSelected())
        return 2;
    const auto previous
        = std::find_if(m_tiles.begin(), m_tiles.end(), [](const auto& item) { return item->IsSelected(); });
    if (previous != m_tiles.end()) {
        (*previous)->SetSelected(FALSE);
        InvalidateTile(**previous);
    }
    tile.SetSelected(TRUE);
    m_selectedIndex = hit;
    InvalidateTile(tile);
    return 1;
}

// --- The window.

void CViewPhotoFrame::DrawTiles(CDC* dc)
{
    for (int index = PageBegin(); index < PageEnd(); ++index)
        m_tiles[static_cast<std::size_t>(index)]->Draw(dc);
}

std::vector<CTileScrollView::TileFacts> CViewPhotoFrame::DescribeTiles() const
{
    std::vector<TileFacts> tiles;
    for (int index = 0; index < GetFrameCount(); ++index) {
        const CBackgroundImageItem& tile = *m_tiles[static_cast<std::size_t>(index)];
        CRect place;
        if (index >= PageBegin() && index < PageEnd())
            tile.GetRect(&place);
        tiles.push_back({m_paths[static_cast<std::size_t>(index)], place, tile.IsSelected() != FALSE});
    }
    return tiles;
}

void CViewPhotoFrame::OnTileChosen()
{
    // The main window, which holds the panel that holds this view.
    if (CWnd* main = GetTopLevelParent())
        main->SendMessage(WM_EDIT_FRAME_CHOSEN, 0, 0);
    Sleep(kChoicePauseMilliseconds);
}
