#pragma once
// The toolkit's outlook bar: a column of folder headers, each folder with one child window. The headers up to
// the selected folder stand at the top, the selected folder's window fills the room below them, and the headers
// after it sit at the bottom; the other folders' windows are hidden. Pressing and releasing the mouse on one
// header selects its folder. A derived bar may paint the headers itself (PaintFolderHeader) and may keep the
// bar from switching on the release by handling WM_LBUTTONUP itself.

#include "TestControlItems.h"
#include "Wnd.h"

#include <vector>

class CXTOutBarCtrl : public CWnd, public ITestControlItems {
    DECLARE_DYNAMIC(CXTOutBarCtrl)

public:
    // What HitTestEx finds at a point.
    enum HitCode { htNothing = -1, htFolder = 0 };
    // How a header is drawn: as the others, or as the one under the mouse.
    enum XTMouseState { xtMouseNormal = 1, xtMouseHover = 2 };

    CXTOutBarCtrl() = default;

    // The flags choose among the toolkit's item views and animations, which this bar does not have; they are
    // kept for the callers that pass them.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, DWORD flags = 0);

    // Adds a folder whose page is the child window (a child of this bar); returns its index. The first folder
    // added is selected. The data is the toolkit's own per folder, which no caller reads back.
    int AddFolderBar(LPCTSTR name, CWnd* child, DWORD_PTR data = 0);
    int GetFolderCount() const { return static_cast<int>(m_folders.size()); }

    int GetSelFolder() const { return m_selectedFolder; }
    // Shows the folder's page; an index out of range changes nothing.
    void SetSelFolder(int index);

    // The colour of the bar where no page covers it.
    void SetBackColor(COLORREF colour);
    // The theme's colour behind a folder header.
    COLORREF GetFolderBackColor() const;

    // htFolder with the folder's index when the point (client coordinates) is on a header, else htNothing.
    int HitTestEx(const CPoint& point, int& index) const;
    // The header's rectangle in client coordinates; FALSE for an index out of range.
    BOOL GetFolderRect(int index, CRect& rect) const;
    // A header's height: a line of the bar's font with room around it.
    int GetFolderHeight() const;

    // The folder headers, for the end-to-end tests.
    std::vector<TestControlItem> GetTestControlItems(bool selectedOnly) const override;

protected:
    // Draws the header of the folder in the rectangle.
    virtual void PaintFolderHeader(CDC* dc, int index, CRect rect, XTMouseState state);

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    LRESULT OnSetFont(WPARAM font, LPARAM redraw);
    DECLARE_MESSAGE_MAP()

private:
    struct Folder {
        CString name;
        CWnd* child = nullptr;
    };

    // Places the pages and shows the selected one.
    void Layout();
    void SetHotFolder(int index);

    std::vector<Folder> m_folders;
    int m_selectedFolder = -1;
    int m_hotFolder = -1;
    int m_pressedFolder = -1;
    COLORREF m_backColor = GetSysColor(COLOR_WINDOW);
};
