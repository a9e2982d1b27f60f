#pragma once
// The views of the main window's browse area, which the frame and its command families branch on.

enum MainFrameView : int { kThumbnailView = 0, kSinglePictureView = 1, kEditorView = 3, kSearchPaneView = 4 };
