#pragma once
// The views of the main window's browse area, which the frame and its command families branch on.

enum MainFrameView : int { kThumbnailView = 0, kSinglePictureView = 1, kEditorView = 3, kSearchPaneView = 4 };

// The five pages of the left tab, in the order of their tabs.
enum LeftPage : int { kDiskPage = 0, kAlbumPage = 1, kPersonPage = 2, kDatePage = 3, kTagPage = 4 };
