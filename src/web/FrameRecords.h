#pragma once
// The picture frames the service offers for download: its groups, and the frames of one group.

#include "CString.h"

struct FrameGroupRecord {
    CString name;
    double id = 0;
};

struct FramePhotoRecord {
    // Texts longer than this are cut to it.
    static constexpr int kTextLength = 259;

    double id = 0;
    CString previewUrl;
    CString pictureUrl;
    // Also the name of the frame's file once downloaded.
    CString name;
};
