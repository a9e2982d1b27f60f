#pragma once
// What is selected in the thumbnail panel (CMainFrame::GetSelectionKind), which the frame and its command
// families branch on.

enum SelectionKind : int {
    kNothingSelected = -1,
    kOnePicture = 0,
    kSeveralPictures = 1,
    kPicturesAndFolders = 2,
    kOneFolder = 3,
    kSeveralFolders = 4,
};
