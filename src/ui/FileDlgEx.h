#pragma once
// The file dialog with a picture preview: the layer's file dialog extended by a panel (dialog template 76)
// whose preview static shows the picture file the user selects, stretched to the static. Selecting a folder or
// a file that is no picture leaves the last preview on screen.

#include "FileDialog.h"
#include "xImage.h"

class CFileDlgEx : public CFileDialog {
    DECLARE_DYNAMIC(CFileDlgEx)

public:
    static constexpr UINT kPreviewTemplate = 76;
    static constexpr int kPreviewStatic = 1111;
    // The longest path, with its terminator, that the preview reads.
    static constexpr int kMaxPreviewPath = 520;

    explicit CFileDlgEx(BOOL openFileDialog, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr,
        DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr, CWnd* parent = nullptr);

    static UINT_PTR HookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    // Reads the picture file as the preview; FALSE when it is missing, too long a path or no picture.
    BOOL LoadPreview(const CString& path);
    // Draws the preview stretched over the preview static of the panel.
    void DrawPreview(HWND panel);
    // On CDN_SELCHANGE: previews the selected picture file; TRUE when a preview was drawn.
    BOOL OnSelChange(HWND panel, const OFNOTIFY& notify);

    CSize GetPreviewSize() const { return m_previewSize; }

private:
    CSize m_previewSize;
    CxImage m_preview;
};
