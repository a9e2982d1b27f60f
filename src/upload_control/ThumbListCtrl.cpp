/*
 * Shows pictures as 100 × 90 thumbnails, with marks and, over the item under the mouse, buttons to
 * turn or preview it. An item's index serves for the control, m_items and the image list alike, so
 * the three are changed together. ShowFolder fills the list at once and leaves the thumbnails to a
 * worker thread, which works on its own copy of the paths; each result comes back through a window
 * call stamped with a generation number, so results of an earlier folder are dropped. The worker
 * has to end before another starts or the control is destroyed.
 */
#include "ThumbListCtrl.h"

#include "DC.h"
#include "FileSystem.h"
#include "PicturePreviewDlg.h"
#include "StringTable.h"
#include "ThumbPicture.h"
#include "UploadCatalog.h"

#include <algorithm>
#include <utility>

// Shared by all lists: CommitToQueuedPaths adds to it, and ShowFolder and ClearItemMark consult it
// to decide whether a picture is marked.
std::vector<CString> g_queuedPaths;

namespace {

constexpr UINT kChosenBadgeBitmap = 208;
constexpr UINT kTurnLeftBitmap = 211;
constexpr UINT kTurnRightBitmap = 215;
constexpr UINT kPreviewBitmap = 218;
// The upload marks by the control, by the program, by both.
constexpr UINT kUploadMarkBitmaps[] = {253, 252, 251};
constexpr UINT kPreviewTitleString = 245;

constexpr COLORREF kListBackground = RGB(255, 255, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr int kButtonSide = 18;
// 72 + 18 = 90, so the buttons stand on the thumbnail's bottom edge; the rightmost one ends at 82
// + 18 = 100, its right edge.
constexpr int kButtonsTop = 72;
// The buttons' left edges on the thumbnail: turn left, turn right, preview.
constexpr int kButtonLefts[] = {0, 82, 43};
constexpr int kChosenBadgeSide = 16;
constexpr int kMarkHeight = 11;
constexpr int kMarkWidth = 10;

// Draws the bitmap's part at the point, leaving out its pixels of the key colour.
void DrawKeyed(CDC& dc, CBitmap& bitmap, CPoint at, CRect part, COLORREF key)
{
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* old = source.SelectObject(&bitmap);
    dc.TransparentBlt(
        at.x, at.y, part.Width(), part.Height(), &source, part.left, part.top, part.Width(), part.Height(), key);
    // The bitmap belongs to the caller and is drawn again later; left selected in this DC it could
    // not be selected into another.
    source.SelectObject(old);
}

// The image of the list at the index as a 100 × 90 bitmap, white where the list has none.
void CopyListImage(CImageList* images, int index, CBitmap& bitmap)
{
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&memory, kThumbWidth, kThumbHeight);
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, kThumbWidth, kThumbHeight, kListBackground);
    if (images && index >= 0 && index < images->GetImageCount())
        images->Draw(&memory, index, CPoint(0, 0), ILD_NORMAL);
    // The caller hands the bitmap to an image list next, which requires that it is not selected in
    // a DC.
    memory.SelectObject(old);
}

const std::vector<std::uint32_t>& EmptyThumbBits()
{
    // Both the loader thread and the window's thread come here; the language makes the
    // initialisation of a local static happen once, even when they arrive together.
    static const std::vector<std::uint32_t> bits = ThumbBits(MakeThumbPicture(CxImage(), 0, 0));
    return bits;
}

} // namespace

bool IsQueuedPath(const CString& path)
{
    return std::find(g_queuedPaths.begin(), g_queuedPaths.end(), path) != g_queuedPaths.end();
}

BEGIN_MESSAGE_MAP(CThumbListCtrl, CListCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_ERASEBKGND()
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CThumbListCtrl::OnCustomDraw)
END_MESSAGE_MAP()

CThumbListCtrl::CThumbListCtrl()
{
    m_buttonBitmaps[kTurnLeft].LoadBitmap(kTurnLeftBitmap);
    m_buttonBitmaps[kTurnRight].LoadBitmap(kTurnRightBitmap);
    m_buttonBitmaps[kPreview].LoadBitmap(kPreviewBitmap);
    m_chosenBadge.LoadBitmap(kChosenBadgeBitmap);
    for (size_t i = 0; i < std::size(kUploadMarkBitmaps); ++i)
        m_uploadMarks[i].LoadBitmap(kUploadMarkBitmaps[i]);
}

CThumbListCtrl::~CThumbListCtrl()
{
    // The loader thread reads m_stopRequest through this object, so it has to finish before the
    // members are destroyed.
    WaitForLoader();
}

CImageList* CThumbListCtrl::Images() const
{
    return GetImageList(LVSIL_NORMAL);
}

void CThumbListCtrl::ShowFolder(const CString& folder)
{
    // The old loader has to be gone before m_stopRequest is cleared below, or it would miss the
    // request and carry on with the old folder.
    WaitForLoader();
    m_items.clear();
    CFileFind finder;
    for (bool more = !folder.IsEmpty() && finder.FindFile(folder); more;) {
        // The result only says whether another file follows; the file now current is still handled
        // when it is FALSE.
        more = finder.FindNextFile();
        if (finder.IsDots() || finder.IsHidden() || !finder.IsRegularFile()
            || ImageTypeFromPath(finder.GetFileName()) == kImageTypeNone)
            continue;
        ThumbItem item;
        item.name = finder.GetFileName();
        item.path = finder.GetFilePath();
        // A picture already in the chosen list or already queued appears marked from the start.
        const bool chosen = (m_chosenList && m_chosenList->ContainsPath(item.path)) || IsQueuedPath(item.path);
        item.inListMark = item.secondMark = chosen ? 1 : 0;
        m_items.push_back(std::move(item));
    }
    LookupPicturesInCatalog(m_items);
    m_folder = folder;

    // The base class's version is called because this class's own would also empty m_items, which
    // has just been filled.
    CListCtrl::DeleteAllItems();
    if (CImageList* images = Images())
        images->Remove(-1);
    m_hoverItem = -1;
    SetRedraw(FALSE);
    // Item i names image i although the image list is still empty; the thumbnails are put in those
    // places as they arrive.
    for (size_t i = 0; i < m_items.size(); ++i)
        InsertItem(static_cast<int>(i), m_items[i].name, static_cast<int>(i));
    SetRedraw(TRUE);
    Invalidate();

    // The thread gets its own copy of the paths, so it never touches m_items, which the window's
    // thread may change meanwhile.
    std::vector<CString> paths;
    paths.reserve(m_items.size());
    for (const ThumbItem& item : m_items)
        paths.push_back(item.path);
    m_stopRequest = false;
    // The new generation number makes TakeThumbnail ignore results of the previous run that are
    // still on their way.
    m_loader.Start([this, list = GetSafeHwnd(), paths = std::move(paths), generation = ++m_generation]() mutable {
        return ThumbThreadProc(list, std::move(paths), generation);
    });
}

void CThumbListCtrl::WaitForLoader()
{
    if (!m_loader.IsRunning())
        return;
    m_stopRequest = true;
    // The thread tests the flag only between pictures, so this can block for as long as the
    // current picture takes.
    m_loader.Wait(INFINITE);
}

DWORD CThumbListCtrl::ThumbThreadProc(HWND list, std::vector<CString> paths, unsigned generation)
{
    for (size_t index = 0; index < paths.size() && !m_stopRequest; ++index) {
        const std::optional<ThumbSource> source = ReadThumbSource(paths[index]);
        const int width = source ? source->width : 0;
        const int height = source ? source->height : 0;
        // A picture that cannot be read still delivers a result, the empty thumbnail with size 0 ×
        // 0, so its place in the image list is filled.
        std::vector<std::uint32_t> bits
            = source ? ThumbBits(MakeThumbPicture(source->picture, width, height)) : EmptyThumbBits();
        PostWindowCall(list, [generation, index, bits = std::move(bits), width, height](CWnd& window) {
            static_cast<CThumbListCtrl&>(window).TakeThumbnail(
                generation, static_cast<int>(index), bits, width, height);
        });
    }
    return 0;
}

void CThumbListCtrl::TakeThumbnail(
    unsigned generation, int index, const std::vector<std::uint32_t>& bits, int width, int height)
{
    // An index means something only within its own generation. The range test is needed as well,
    // since DeleteAllItems empties m_items without starting a new generation.
    if (generation != m_generation || index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    m_items[static_cast<size_t>(index)].width = width;
    m_items[static_cast<size_t>(index)].height = height;
    SetThumbnail(index, bits);
    RedrawItem(index);
}

void CThumbListCtrl::SetThumbnail(int index, const std::vector<std::uint32_t>& bits)
{
    CImageList* images = Images();
    if (!images)
        return;
    CBitmap empty;
    // Images can only be appended at the end, so gaps are filled with empty thumbnails first. With
    // one image in the list and index 3, two are added as images 1 and 2, and the thumbnail is
    // then appended as image 3.
    while (images->GetImageCount() < index) {
        if (!empty.GetSafeHandle())
            empty.CreateBitmap(kThumbWidth, kThumbHeight, 1, 32, EmptyThumbBits().data());
        images->Add(&empty, nullptr);
    }
    CBitmap thumbnail;
    thumbnail.CreateBitmap(kThumbWidth, kThumbHeight, 1, 32, bits.data());
    if (index < images->GetImageCount())
        images->Replace(index, &thumbnail, nullptr);
    else
        images->Add(&thumbnail, nullptr);
}

void CThumbListCtrl::CopyThumbnail(int index, CBitmap& bitmap) const
{
    CopyListImage(Images(), index, bitmap);
}

void CThumbListCtrl::RedrawItem(int index)
{
    if (index >= 0 && index < GetItemCount())
        RedrawItems(index, index);
}

void CThumbListCtrl::AppendItems(CImageList& images, const std::vector<ThumbItem>& items)
{
    CImageList* own = Images();
    // Stops at the shorter of the two, so an item without a picture in the given list is not taken
    // over.
    for (size_t i = 0; i < items.size() && static_cast<int>(i) < images.GetImageCount(); ++i) {
        CBitmap thumbnail;
        CopyListImage(&images, static_cast<int>(i), thumbnail);
        // The item is inserted with the image index that Add returns, or -1 when this control has
        // no image list.
        const int image = own ? own->Add(&thumbnail, nullptr) : -1;
        m_items.push_back(items[i]);
        const int index = InsertItem(GetItemCount(), items[i].name, image);
        RedrawItem(index);
    }
}

// Packs the kept items together in one pass from front to back. With A, B, C, D and B selected,
// C's image goes from place 1 + 1 = 2 to 1 and D's from 3 to 2; next ends at 3 and image 3 is cut
// off. A place is overwritten only after its own image has been moved or dropped. The selection is
// read from the control, so its items may be deleted only after the loop.
void CThumbListCtrl::RemoveSelected()
{
    CImageList* images = Images();
    std::vector<ThumbItem> kept;
    int next = 0;
    for (int index = 0; index < static_cast<int>(m_items.size()); ++index) {
        if (GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED)
            continue;
        // Each kept picture moves down to the next free place, thumbnail and all.
        if (images && index != next && index < images->GetImageCount()) {
            CBitmap thumbnail;
            CopyListImage(images, index, thumbnail);
            images->Replace(next, &thumbnail, nullptr);
        }
        ThumbItem item = m_items[static_cast<size_t>(index)];
        item.inListMark = item.secondMark = 0;
        kept.push_back(std::move(item));
        ++next;
    }
    while (images && images->GetImageCount() > next)
        images->Remove(images->GetImageCount() - 1);
    m_items = std::move(kept);
    m_hoverItem = -1;
    // The base class's version again: this class's own would discard the kept items and their
    // images.
    CListCtrl::DeleteAllItems();
    for (size_t i = 0; i < m_items.size(); ++i)
        InsertItem(static_cast<int>(i), m_items[i].name, static_cast<int>(i));
    Invalidate();
}

// Empties the control, the image list and m_items together, so that no index points at something
// left over, and forgets the hovered item.
void CThumbListCtrl::DeleteAllItems()
{
    CListCtrl::DeleteAllItems();
    if (CImageList* images = Images())
        images->Remove(-1);
    m_items.clear();
    m_hoverItem = -1;
    SetRedraw(TRUE);
    Invalidate();
}

int CThumbListCtrl::FindPath(const CString& path) const
{
    const auto found
        = std::find_if(m_items.begin(), m_items.end(), [&path](const ThumbItem& item) { return item.path == path; });
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

bool CThumbListCtrl::ContainsPath(const CString& path) const
{
    return FindPath(path) >= 0;
}

void CThumbListCtrl::ClearItemMark(const CString& path)
{
    // A queued picture keeps its mark even when it leaves the chosen list.
    if (IsQueuedPath(path))
        return;
    const int index = FindPath(path);
    if (index < 0)
        return;
    m_items[static_cast<size_t>(index)].inListMark = 0;
    RedrawItem(index);
}

void CThumbListCtrl::CommitToQueuedPaths()
{
    // The queue is searched again for each item, so a path that occurs twice in this list is still
    // queued once.
    for (const ThumbItem& item : m_items)
        if (!IsQueuedPath(item.path))
            g_queuedPaths.push_back(item.path);
    DeleteAllItems();
}

void CThumbListCtrl::MarkChosen(int index)
{
    ThumbItem& item = Item(index);
    item.inListMark = item.secondMark = 1;
    RedrawItem(index);
}

// Finds the button under a point given in the control's client pixels. A point 90 right of and 80
// below the thumbnail's corner lies in 82 to 100 by 72 to 90, the turn right button; the right and
// bottom edges themselves do not count. kHoverButtonCount stands for no button, and since no
// button has that index, OnMouseMove's comparison then turns all of them off.
int CThumbListCtrl::HoverButtonAt(int index, CPoint point) const
{
    CRect thumbnail;
    if (!GetItemRect(index, &thumbnail, LVIR_ICON))
        return kHoverButtonCount;
    const CPoint inside = point - thumbnail.TopLeft();
    for (int button = 0; button < kHoverButtonCount; ++button) {
        const CRect area(
            kButtonLefts[button], kButtonsTop, kButtonLefts[button] + kButtonSide, kButtonsTop + kButtonSide);
        if (area.PtInRect(inside))
            return button;
    }
    return kHoverButtonCount;
}

void CThumbListCtrl::OnMouseMove(UINT flags, CPoint point)
{
    if (m_hoverButtonsOn) {
        const int index = HitTest(point);
        if (index != m_hoverItem) {
            const int previous = m_hoverItem;
            m_hoverItem = index;
            // The flags describe the hovered item only, so they must not carry over to the next
            // one. Both items are redrawn, one to lose its buttons and one to gain them;
            // RedrawItem ignores the -1 of no item.
            std::fill(std::begin(m_hot), std::end(m_hot), false);
            RedrawItem(previous);
            RedrawItem(index);
        }
        const int button = index >= 0 ? HoverButtonAt(index, point) : kHoverButtonCount;
        for (int each = 0; each < kHoverButtonCount; ++each) {
            // Redraws only when a button's state changes, so moving the mouse within a button
            // causes no repainting.
            if (m_hot[each] != (each == button)) {
                m_hot[each] = each == button;
                RedrawItem(index);
            }
        }
    }
    CListCtrl::OnMouseMove(flags, point);
}

void CThumbListCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    const int index = HitTest(point);
    const bool onButton = std::any_of(std::begin(m_hot), std::end(m_hot), [](bool hot) { return hot; });
    // Two quick clicks on a button are two presses, not a wish to move the picture. The message is
    // posted, so the parent acts on it after this handler has returned.
    if (index >= 0 && !onButton)
        GetParent()->PostMessage(WM_THUMB_MOVE_ITEM, reinterpret_cast<WPARAM>(this), index);
    CListCtrl::OnLButtonDblClk(flags, point);
}

void CThumbListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    const int index = HitTest(point);
    // m_hot belongs to the hovered item, so a click on another item must not be judged by it.
    if (index >= 0 && index == m_hoverItem) {
        if (m_hot[kTurnLeft])
            TurnItem(index, false);
        else if (m_hot[kTurnRight])
            TurnItem(index, true);
        else if (m_hot[kPreview])
            PreviewItem(index);
    }
    CListCtrl::OnLButtonDown(flags, point);
}

// Turns the item's picture by a quarter and makes a new thumbnail from it. The last picture turned
// stays in memory with its turns applied, so further clicks on the same item need not read the
// file again.
void CThumbListCtrl::TurnItem(int index, bool clockwise)
{
    ThumbItem& item = Item(index);
    const auto turn = [&] {
        return clockwise ? m_cachedPicture.IppRotateRight(kInterpolationBilinear)
                         : m_cachedPicture.IppRotateLeft(kInterpolationBilinear);
    };
    if (m_cachedPath != item.path) {
        // Recorded even if reading fails; the invalid picture kept with it then ends later clicks
        // on this item without another read.
        m_cachedPath = item.path;
        std::optional<ThumbSource> source = ReadThumbSource(item.path);
        m_cachedPicture = source ? std::move(source->picture) : CxImage();
        if (!m_cachedPicture.IsValid() || !turn())
            return;
        item.rotation = clockwise ? 1 : 3;
    } else {
        if (!m_cachedPicture.IsValid() || !turn())
            return;
        // A left turn counts as three right ones, so the value stays within 0 to 3: a right turn
        // at 3 gives (3 + 1) % 4 = 0, a left turn at 0 gives 3.
        item.rotation = (item.rotation + (clockwise ? 1 : 3)) % 4;
    }
    SetThumbnail(index,
        ThumbBits(MakeThumbPicture(m_cachedPicture, static_cast<int>(m_cachedPicture.GetWidth()),
            static_cast<int>(m_cachedPicture.GetHeight()))));
    RedrawItem(index);
}

void CThumbListCtrl::PreviewItem(int index)
{
    const ThumbItem& item = Item(index);
    CPicturePreviewDlg preview(this);
    // Loading comes before turning, as Rotate does nothing without a valid picture; the title is
    // set before DoModal because the dialog reads it when it opens.
    preview.LoadPicture(item.path);
    preview.SetTitle(UploadControlStringTable().Load(kPreviewTitleString) + u" -- " + item.name);
    preview.Rotate(item.rotation);
    preview.DoModal();
}

BOOL CThumbListCtrl::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kListBackground);
    // TRUE tells Windows that the background is done, so it does not erase it again.
    return TRUE;
}

// Each reply asks for the next stage: the first for notices about items, the second for one after
// each item is painted. Without both, DrawDecorations would never be called, and it has to run
// last so that its marks lie over the thumbnail.
void CThumbListCtrl::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *result = CDRF_NOTIFYITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT:
        *result = CDRF_NOTIFYPOSTPAINT;
        return;
    case CDDS_ITEMPOSTPAINT:
        DrawDecorations(*CDC::FromHandle(draw->nmcd.hdc), static_cast<int>(draw->nmcd.dwItemSpec));
        [[fallthrough]];
    default:
        *result = CDRF_DODEFAULT;
    }
}

void CThumbListCtrl::DrawDecorations(CDC& dc, int index)
{
    CRect thumbnail;
    // The control and m_items can differ in length for a moment while items are being replaced, so
    // the index is checked before use.
    if (index < 0 || index >= static_cast<int>(m_items.size()) || !GetItemRect(index, &thumbnail, LVIR_ICON))
        return;
    const ThumbItem& item = m_items[static_cast<size_t>(index)];
    const CPoint origin = thumbnail.TopLeft();
    if (m_uploadBadgeOn && item.uploadMark >= kUploadMarkByControl && item.uploadMark <= kUploadMarkByBoth) {
        const bool both = item.uploadMark == kUploadMarkByBoth;
        const int width = both ? 2 * kMarkWidth : kMarkWidth;
        // The double mark is 20 wide and starts at 80, ending at the thumbnail's right edge; a
        // single one covers 84 to 94.
        DrawKeyed(dc, m_uploadMarks[item.uploadMark - 1], origin + CPoint(both ? 80 : 84, 1),
            CRect(0, 0, width, kMarkHeight), RGB(255, 255, 255));
    }
    if (m_inListBadgeOn && item.inListMark)
        DrawKeyed(dc, m_chosenBadge, origin + CPoint(1, 0), CRect(0, 0, kChosenBadgeSide, kChosenBadgeSide), kMagenta);
    if (m_hoverButtonsOn && index == m_hoverItem) {
        for (int button = 0; button < kHoverButtonCount; ++button) {
            // Each button bitmap holds two frames side by side: the plain one from 0 to 18 and the
            // hot one from 18 to 36.
            const int frame = m_hot[button] ? kButtonSide : 0;
            DrawKeyed(dc, m_buttonBitmaps[button], origin + CPoint(kButtonLefts[button], kButtonsTop),
                CRect(frame, 0, frame + kButtonSide, kButtonSide), kMagenta);
        }
    }
}
