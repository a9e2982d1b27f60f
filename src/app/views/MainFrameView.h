#pragma once
// The views of the main window's browse area and the lists it shows, which the frame and its command families
// branch on.

enum MainFrameView : int { kThumbnailView = 0, kSinglePictureView = 1, kEditorView = 3, kSearchPaneView = 4 };

// The lists the thumbnail panel shows.
enum ListKind : int {
    kFolderList = 0,
    kAlbumList = 1,
    kDateList = 2,
    kPersonList = 3,
    kSearchResultList = 4,
    kTagList = 5,
};
