/*
 * Prepares and removes the surroundings of a thumbnail panel test, and reads the painted result
 * back from the canvas. Panel messages end in the recording window's list, which tests query by
 * message id, while sort resets reach the recording host as counters. Much of the state is
 * process-wide, so it is put back to its starting values both before a catalogue opens and after
 * it closes. Picture positions are computed here separately from the panel, so ShowsPicture checks
 * the panel's layout as well as its colours.
 */
#include "PanelFixture.h"

#include "AppState.h"
#include "BrowseState.h"
#include "BrowseTestCatalogue.h"
#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "StatusSettings.h"
#include "ThumbDecorations.h"
#include "UiFont.h"
#include "Unicode.h"
#include "WorkQueues.h"
#include "xImage.h"

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// These globals outlive a test, so leftover ids or a raised stop flag would otherwise reach the
// next one.
void ForgetCatalogueState()
{
    EmptyCatalogCaches();
    g_scannedPictureQueue.RemoveAll();
    g_thumbnailJobQueue.RemoveAll();
    g_thumbnailUpdateQueue.RemoveAll();
    g_pendingViewPictureIds.RemoveAll();
    g_sortDirection = 1;
    g_viewLoadStop = 0;
    g_searchStop = 0;
    g_thumbnailStop = 0;
}

} // namespace

LRESULT CRecordingMainWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages in this list are recorded and answered with 0, never reaching CWnd; a new panel
    // message must be added here before Of can find it.
    const bool fromPanel = message == WM_FILL_FAVOURITES || message == WM_ALBUM_ADDED || message == WM_PERSON_ADDED
        || message == WM_PERSON_CHANGED || message == WM_ALBUM_CHANGED || message == WM_SELECT_REMEMBERED_ITEM
        || message == WM_PERSON_REMOVED || message == WM_THUMB_CELL_LOADED;
    if (!fromPanel)
        return CWnd::WindowProc(message, wParam, lParam);
    Message recorded{message, wParam, lParam, {}};
    // For this message wParam is a pointer to the record, so the name is copied now; the stored
    // wParam must not be dereferenced later.
    if (message == WM_ALBUM_ADDED)
        recorded.albumName = reinterpret_cast<const AlbumRecord*>(wParam)->name;
    messages.push_back(recorded);
    return 0;
}

std::vector<CRecordingMainWindow::Message> CRecordingMainWindow::Of(UINT message) const
{
    std::vector<Message> found;
    for (const Message& each : messages) {
        if (each.message == message)
            found.push_back(each);
    }
    return found;
}

void CRecordingHost::ResetSortDirection()
{
    g_sortDirection = 1;
    ++sortDirectionResets;
}

void CRecordingHost::ResetSortMode()
{
    g_sortMode = 0;
    ++sortModeResets;
}

void PanelFixture::SetUp()
{
    ForgetCatalogueState();
    ASSERT_TRUE(OpenBrowseTestCatalogue(m_folder.Path()));
    g_cellSize = CSize(kCellWidth, kCellHeight);
    g_thumbSliderPos = 10;
    g_sortMode = 0;
    ASSERT_TRUE(m_mainWindow.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    // The handle exists only after CreateEx, and the panel gets its host last, when its
    // surroundings are complete.
    g_mainWindow = m_mainWindow.GetSafeHwnd();
    m_panel.SetHost(&m_host);
}

void PanelFixture::TearDown()
{
    // The panel shuts down first, while its window and the catalogue still exist.
    m_panel.Shutdown();
    g_mainWindow = nullptr;
    m_mainWindow.DestroyWindow();
    CloseBrowseTestCatalogue();
    ForgetCatalogueState();
}

int PanelFixture::Catalogue(const CString& path, const char16_t* modified)
{
    const int pictureId = g_mainCatalog->ImportPictureFiles({path, u"2007-10-01", modified}, FALSE, FALSE);
    EXPECT_GT(pictureId, 0) << WideToUtf8(path);
    // The catalogue's own thumbnail worker is not running here.
    g_thumbnailJobQueue.RemoveAll();
    return pictureId;
}

CString PanelFixture::WritePicture(const char16_t* name, int width, int height, COLORREF colour)
{
    CString path = m_folder.File(name);
    // The name may contain subfolders, which Save needs to find in place.
    std::filesystem::create_directories(std::filesystem::path(WideToUtf8(path)).parent_path());
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypeBmp);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, colour);
    }
    EXPECT_TRUE(picture.Save(WideToUtf8(path).c_str(), kImageTypeJpg));
    return path;
}

void PanelFixture::OnReloadThread(const std::function<void()>& load)
{
    g_sortDirection = 0;
    // Joining at once makes the load synchronous for the test, yet it still runs off the calling
    // thread.
    std::thread(load).join();
    g_sortDirection = 1;
}

int PanelFixture::Paint()
{
    m_canvas.dc.FillSolidRect(0, 0, m_canvas.Width(), m_canvas.Height(), RGB(249, 249, 249));
    RECT client{0, 0, m_canvas.Width(), m_canvas.Height()};
    return m_panel.DrawGrid(m_canvas.dc.GetSafeHdc(), &client);
}

POINT PanelFixture::PictureCentre(int index) const
{
    const int columns = 2;
    // The canvas is two cells plus two margins wide, so this leaves one margin, split by integer
    // division into three gaps.
    const int gap = (m_canvas.Width() - columns * kCellWidth - CThumbnailPanel::kColumnMargin) / (columns + 1);
    const int column = index % columns;
    const int row = index / columns;
    const int left = gap * (column + 1) + kCellWidth * column;
    // With no scrolling, index 3 is column 1, row 1: its top is 92 and its picture centre is at y
    // = 92 + 38 = 130.
    const int top = row * kCellHeight - m_panel.GetScrollOffset();
    // The caption takes the cell's last 16 rows.
    return {left + kCellWidth / 2, top + (kCellHeight - 16) / 2};
}

bool PanelFixture::ShowsPicture(int index) const
{
    const POINT centre = PictureCentre(index);
    const COLORREF shown = m_canvas.At(centre.x, centre.y);
    // JPEG is lossy, so each channel may differ by 16: red 40 accepts 24 to 56, far from the
    // background's 249.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 16; };
    return near(GetRValue(shown), GetRValue(kPictureColour)) && near(GetGValue(shown), GetGValue(kPictureColour))
        && near(GetBValue(shown), GetBValue(kPictureColour));
}
