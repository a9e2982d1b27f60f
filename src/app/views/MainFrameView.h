#pragma once
// The views of the main window's browse area, which the frame and its command families branch on.

enum MainFrameView : int { kThumbnailView = 0, kSinglePictureView = 1, kEditorView = 3, kSearchPaneView = 4 };

// What is selected in the thumbnail panel (CMainFrame::GetSelectionKind).
enum SelectionKind : int {
    kNothingSelected = -1,
    kOnePicture = 0,
    kSeveralPictures = 1,
    kPicturesAndFolders = 2,
    kOneFolder = 3,
    kSeveralFolders = 4,
};
