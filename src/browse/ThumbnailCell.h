#pragma once
// CThumbnailCell: one entry of the thumbnail browser (a picture, a folder or a drive) with its catalogue data
// and its small decoded picture, drawn into a device context it is given in the grid, the strip, the selection
// mosaic or the face views. It holds no window.
//
// Drawing runs on the user-interface thread; the loaders decode into the picture holder under the paint lock.

#include "Gdi.h"
#include "ThumbnailImage.h"

#include "CString.h"

class CThumbnailCell {
public:
    // The cell kind of folder and drive cells.
    static constexpr int kFolderKind = 6;

    enum LoadState { kNew = 2, kFromBlob = 3, kEmbedded = 4, kReduced = 5 };

    // The catalogue's web marks.
    enum WebMark { kNoMark = 0, kUploaded = 1, kImported = 2, kUploadedAndImported = 3 };

    CThumbnailCell() = default;
    CThumbnailCell(const CThumbnailCell&) = delete;
    CThumbnailCell& operator=(const CThumbnailCell&) = delete;
    virtual ~CThumbnailCell() = default;

    // 0 when the device context is null or a face thumbnail cannot be read, else 1. A stored thumbnail that
    // cannot be read (its blob file deleted or damaged) is made anew from the picture file: the cell draws its
    // placeholder until then. Outside the mosaic and the face views the rectangle is shrunk to the picture area.
    int Draw(HDC dc, RECT* rect, int mosaic, int faceThumb, int strip);

    const RECT& GetCellRect() const { return m_cellRect; }
    const RECT& GetPictureRect() const { return m_image.DrawnRect(); }
    // Zero when nothing is loaded.
    RECT GetMosaicRect() const;
    // The caption row between the cell's sides, 2 pixels in.
    RECT GetCaptionBand() const;

    // 1 sets the highlight; other values change nothing. Returns 1.
    int SetHighlighted(int value);
    void SetNeedsLoad(int flag) { m_loaded = !flag; }
    // The file's embedded thumbnail, for a cell with no stored one that is not loaded yet.
    int LoadEmbedded();
    // The file reduced to fit maxSide, once.
    int LoadLarge(int maxSide);
    // What the cell's picture comes from: its file and its stored thumbnail (none when the length is 0). A loader
    // reads it away from the view list's lock and hands the picture over only while the cell still has it.
    struct Source {
        CString path;
        int thumbOffset = 0;
        int thumbLength = 0;
        bool operator==(const Source&) const = default;
    };
    Source GetSource() const { return {m_path, m_thumbOffset, m_thumbLength}; }
    // The loaders read the file away from the view list's lock and hand the picture over under it: a holder
    // loaded from this cell's file becomes its picture, as LoadEmbedded (LoadLarge) would have made it.
    void AdoptEmbedded(CThumbnailImage&& image);
    void AdoptLarge(CThumbnailImage&& image);
    // A holder decoded from the cell's stored thumbnail, as a paint would have decoded it.
    void AdoptStored(CThumbnailImage&& image);
    // Queues the picture for a new stored thumbnail and lets the loader read the file's own one meanwhile: for a
    // stored thumbnail that cannot be read (its blob file deleted or damaged).
    void RenewStoredThumbnail();
    void FreeImage();
    // Frees the picture of a cell scrolled far away, and forgets its large load: should the cell come back
    // into view, the large loader reads it again.
    void Trim();

    int IsLoaded() const { return m_loaded; }
    int IsLargeLoaded() const { return m_largeLoaded; }
    int GetLoadState() const { return m_loadState; }
    int IsHighlighted() const { return m_highlighted; }
    const CThumbnailImage& Image() const { return m_image; }
    const CString& GetPersonNames() const { return m_personNames; }
    // The caption as last drawn: "\" and the file name (or the display text).
    const CString& GetCaption() const { return m_captionCache; }

    // Filled by the panel when it makes the cell.
    int m_webMark = kNoMark;
    CString m_path;
    CString m_dateText;
    int m_pictureId = 0;
    int m_thumbOffset = 0;
    int m_thumbLength = 0;
    int m_sourceHeight = 0;
    int m_sourceWidth = 0;
    CString m_tagsText;
    CString m_place;
    CString m_description;
    int m_pinned = 0;
    int m_kind = 0;
    // m_path holds a display text rather than a path.
    int m_captionIsText = 0;

private:
    bool DecodeStored(int faceThumb);
    void DrawPicture(CDC& dc, const RECT& area, int mosaic, int faceThumb);
    void DrawMark(CDC& dc, const RECT& area) const;
    void DrawCaption(CDC& dc, const RECT& captionRow);
    void DrawHighlight(CDC& dc, const RECT& area) const;
    void DrawFaceBoxes(CDC& dc);
    void AdoptImage(CThumbnailImage&& image, int state);
    // A picture read from the file, which also tells the picture's size.
    void AdoptFileImage(CThumbnailImage&& image, int state);

    int m_loaded = 0;
    CThumbnailImage m_image;
    CString m_captionCache;
    CString m_personNames;
    RECT m_cellRect{};
    BYTE m_highlighted = 0;
    int m_largeLoaded = 0;
    RECT m_captionRect{};
    int m_loadState = kNew;
};
