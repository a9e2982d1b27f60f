#pragma once
// The user's web albums and the pictures on the service, as the album and picture methods fill them. The
// friend methods and the picture upload use the same records.

#include "CString.h"

#include <cstdint>
#include <vector>

// One picture on the service. Fields that an answer does not fill stay 0 or empty.
struct WebPictureInfo {
    static constexpr int kWebIdLength = 18;
    static constexpr int kSuffixLength = 255;
    static constexpr int kTitleLength = 20;

    std::int32_t gid = 0; // the picture's web id number (the catalogue's PIC_GID)
    CString webId;
    std::int32_t fsid = 0; // the service's storage number; with webId it deletes the picture
    CString suffix; // the extension the service stores the picture with; its thumbnail address ends with it
    CString osuffix;
    std::int32_t pictime = 0; // last change of the picture on the service
    std::int32_t tagtime = 0; // last change of its texts
    CString title;
    std::int32_t pictureId = 0; // the local picture it was uploaded from, set by the upload
};

// One web album.
struct WebAlbumInfo {
    static constexpr int kIdLength = 20;
    static constexpr int kNameLength = 60;
    static constexpr int kDescriptionLength = 1024;

    CString id;
    CString name;
    CString description;
    std::int32_t picCount = 0; // filled by the friend albums only
    bool picturesLoaded = false; // set by the friend album view once it has fetched the pictures
    std::vector<WebPictureInfo> pictures; // filled by the views
    std::vector<CString> webIds; // the album's pictures, from the album list
};
