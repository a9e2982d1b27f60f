#pragma once
// The lists of picture thumbnails of the upload panel: the folder list, which shows the pictures of the folder
// chosen in the tree and makes their thumbnails on a loader thread, and the upload list, which holds copies of
// the pictures chosen for upload. Each item is a 100 × 90 thumbnail over the file's name. In the folder list
// the item under the pointer shows three buttons (turn left, preview, turn right), a badge marks the pictures
// chosen or queued, and another tells whether the program's catalogue records the picture as uploaded. A double
// click asks the panel to move the picture between the lists (message 1585).
//
// The loader never touches the list: it reads the folder's pictures and hands each finished thumbnail to the
// user-interface thread, which puts it in place. A new folder, or closing, stops it between two pictures.

#include "ImageList.h"
#include "ListCtrl.h"
#include "UploadRecords.h"
#include "WorkerThread.h"
#include "xImage.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Message 1585 (WM_USER + 561), posted to the panel: wParam the list, lParam the item double-clicked.
constexpr UINT WM_THUMB_MOVE_ITEM = WM_USER + 561;

// The paths handed to the upload queue in this process, in order; appended only (user-interface thread).
extern std::vector<CString> g_queuedPaths;
bool IsQueuedPath(const CString& path);

class CThumbListCtrl : public CListCtrl {
public:
    CThumbListCtrl();
    ~CThumbListCtrl() override;

    // The decorations of the folder list; the panel switches all three off on the upload list.
    void SetHoverButtons(BOOL on) { m_hoverButtonsOn = on; }
    void SetInListBadge(BOOL on) { m_inListBadgeOn = on; }
    void SetUploadBadge(BOOL on) { m_uploadBadgeOn = on; }
    // The list whose pictures count as chosen when a folder is listed (the folder list's upload list).
    void SetChosenList(const CThumbListCtrl* chosen) { m_chosenList = chosen; }

    // Lists the folder's pictures (their catalogue facts included) and starts the loader on them.
    void ShowFolder(const CString& folder);
    // Stops the running loader and waits until it has ended; the thumbnails it finished meanwhile are dropped.
    void WaitForLoader();
    bool IsLoading() const { return m_loader.IsRunning(); }
    const CString& Folder() const { return m_folder; }

    // Appends copies of the pictures, each with its thumbnail from the image list, in order.
    void AppendItems(CImageList& images, const std::vector<ThumbItem>& items);
    // Drops the selected items; the others keep their thumbnails, records and order.
    void RemoveSelected();
    // Drops every item, thumbnail and record.
    void DeleteAllItems();
    // Whether an item has exactly that path.
    bool ContainsPath(const CString& path) const;
    // The index of the item with exactly that path, -1 when there is none.
    int FindPath(const CString& path) const;
    // Unless the path was queued, clears the chosen mark of the first item with that path and redraws it.
    void ClearItemMark(const CString& path);
    // Hands every path to g_queuedPaths (once each) and empties the list.
    void CommitToQueuedPaths();
    // Marks the item chosen (both marks) and redraws it.
    void MarkChosen(int index);

    const std::vector<ThumbItem>& Items() const { return m_items; }
    ThumbItem& Item(int index) { return m_items.at(static_cast<size_t>(index)); }
    // The item's thumbnail as a 100 × 90 bitmap, white where it has none yet.
    void CopyThumbnail(int index, CBitmap& bitmap) const;
    int HoverItem() const { return m_hoverItem; }

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnCustomDraw(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    enum HoverButton { kTurnLeft, kTurnRight, kPreview, kHoverButtonCount };

    // The loader's thread: makes each picture's thumbnail in order and hands it over, until stopped.
    DWORD ThumbThreadProc(HWND list, std::vector<CString> paths, unsigned generation);
    // A thumbnail the loader made, on the user-interface thread; dropped when the list moved on meanwhile.
    void TakeThumbnail(unsigned generation, int index, const std::vector<std::uint32_t>& bits, int width, int height);
    // The image of the item replaced by the cell's pixels; the image list grows to hold it.
    void SetThumbnail(int index, const std::vector<std::uint32_t>& bits);
    CImageList* Images() const;
    // The button under the point of the item's thumbnail, or kHoverButtonCount.
    int HoverButtonAt(int index, CPoint point) const;
    void RedrawItem(int index);
    // Turns the item's picture a quarter (clockwise or not) and shows it turned.
    void TurnItem(int index, bool clockwise);
    void PreviewItem(int index);
    void DrawDecorations(CDC& dc, int index);

    std::atomic<bool> m_stopRequest{false};
    CWorkerThread m_loader;
    // Counts the folders shown, so that what the loader of an earlier one hands over is dropped.
    unsigned m_generation = 0;
    CString m_folder;
    std::vector<ThumbItem> m_items;
    const CThumbListCtrl* m_chosenList = nullptr;
    int m_hoverItem = -1;
    BOOL m_hoverButtonsOn = TRUE;
    BOOL m_inListBadgeOn = TRUE;
    BOOL m_uploadBadgeOn = TRUE;
    bool m_hot[kHoverButtonCount] = {};
    CBitmap m_buttonBitmaps[kHoverButtonCount];
    CBitmap m_chosenBadge;
    CBitmap m_uploadMarks[3];
    // The picture last loaded for turning, and its path.
    CString m_cachedPath;
    CxImage m_cachedPicture;
};
