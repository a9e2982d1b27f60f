#pragma once
// What the benchmarks of bench_browse_input share, made once per process: the window system (offscreen unless a
// screen is set), a catalogue with two folders of pictures with stored thumbnails (built once under the build
// tree and reused), and the main window at 1600 × 1000 showing one of the folders in its grid.

#include "MainFrame.h"

#include <memory>

class CBenchCatalogue;

class CBrowseInputSetting {
public:
    // The pictures of the two folders.
    static constexpr int kFolderPictures = 10000;
    static constexpr int kLargeFolderPictures = 100000;

    static CBrowseInputSetting& Get();

    CBrowseInputSetting(const CBrowseInputSetting&) = delete;
    CBrowseInputSetting& operator=(const CBrowseInputSetting&) = delete;
    ~CBrowseInputSetting();

    CMainFrame& Frame() { return *m_frame; }
    // Shows the folder of that many pictures in the grid, loaded as the view reload loads it, at its top,
    // nothing selected, painted.
    void ShowFolder(int pictures);
    // Until the main window has painted what was invalidated.
    void PaintNow();
    // Where the cell at the index shows in the main window's client area; its middle. The cell must be shown.
    CPoint CellCentre(int index) const;
    // With MLT_SCREENSHOT_DIR set, a picture of the main window there.
    void Screenshot(const char* name) const;

private:
    CBrowseInputSetting();
    CString FolderPath(int pictures) const;
    void BuildCatalogue();

    std::unique_ptr<CBenchCatalogue> m_catalogue;
    CMainFrame* m_frame = nullptr; // deletes itself with its window
};
