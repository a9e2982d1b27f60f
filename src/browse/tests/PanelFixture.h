#pragma once
// A thumbnail panel over a fresh catalogue in a temporary program folder, painted on a canvas, with a window in
// the main window's place that records what the panel tells it.

#include "CatalogRecords.h"
#include "GuiTestSupport.h"
#include "ResourceModule.h"
#include "TestCanvas.h"
#include "TestSupport.h"
#include "ThumbnailPanel.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <vector>

// Grid cells of the smallest thumbnail size.
constexpr int kCellWidth = 84;
constexpr int kCellHeight = 92;
constexpr COLORREF kPictureColour = RGB(40, 120, 200);

// Stands in for the main window: records the messages the panel sends and posts.
class CRecordingMainWindow : public CWnd {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // The album's name for WM_ALBUM_ADDED, read while its record lives.
        CString albumName;
    };
    // User-interface thread.
    std::vector<Message> messages;

    std::vector<Message> Of(UINT message) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// What the main frame does for a view switch: stop the running load, forget the sort.
class CRecordingHost : public IThumbnailPanelHost {
public:
    void ResetSortDirection() override;
    void ResetSortMode() override;
    void OnFolderMoved(const CString& from, const CString& to) override { movedFolders.emplace_back(from, to); }
    int sortDirectionResets = 0;
    std::vector<std::pair<CString, CString>> movedFolders;
    int sortModeResets = 0;
};

class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Catalogues the file (which need not exist) with its date and change texts; the new picture's id.
    int Catalogue(const CString& path, const char16_t* modified = u"2007-10-1 8:5:3");
    // A JPEG file of one colour; its path.
    CString WritePicture(const char16_t* name, int width = 80, int height = 60, COLORREF colour = kPictureColour);
    // Runs the load as the main window's view reload thread does: with the stop flag down, on a thread.
    void OnReloadThread(const std::function<void()>& load);
    // Paints the grid on the canvas, its background first; DrawGrid's result.
    int Paint();
    // Where the picture of the grid's cell at the index shows, for a paint at the scroll offset.
    POINT PictureCentre(int index) const;
    bool ShowsPicture(int index) const;

    mlt::test::CTempFolder m_folder;
    mlt::test::CResourceScope m_resources{&ProgramResourceModule()};
    // Two columns, two rows.
    mlt::test::CTestCanvas m_canvas{2 * (kCellWidth + CThumbnailPanel::kColumnMargin), 2 * kCellHeight};
    CRecordingMainWindow m_mainWindow;
    CRecordingHost m_host;
    CThumbnailPanel m_panel;
};
