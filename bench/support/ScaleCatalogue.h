#pragma once
// The catalogue at the scale of a large collection: 500,000 pictures in 5,000 folders, with tags, albums,
// favourites, faces, descriptions and places. Folder 0 holds the large folder's 10,000 pictures, with 100 tags,
// descriptions, places and faces; folder 1 the 100 pictures of one date and one tag; the other folders share
// 1,000 dates and 200 tags ("tag000" on). The files of folders 0 and 1 exist on disk.

#include "BenchCatalogue.h"
#include "CString.h"

#include <map>
#include <vector>

class CScaleCatalogue {
public:
    static constexpr int kPictures = 500000;
    static constexpr int kFolders = 5000;
    static constexpr int kLargeFolderPictures = 10000;
    static constexpr int kViewPictures = 100;
    static constexpr char16_t kViewDate[] = u"2001-01-01";

    // Built in a temporary folder, removed when the object goes.
    CScaleCatalogue();
    // Built in the folder on the first use and kept there; a later run finds it complete and only opens it.
    explicit CScaleCatalogue(CBenchCatalogue::Kept kept);
    CScaleCatalogue(const CScaleCatalogue&) = delete;
    CScaleCatalogue& operator=(const CScaleCatalogue&) = delete;

    CString FolderPath(int folder) const;
    // Takes the pictures of the pending search results out of the caches again, so that the next search finds
    // them as the first one after start-up does; their number.
    static size_t ForgetFoundPictures();

    CString largeFolderPath;
    CString viewFolderPath;
    int largeFolderId = 0;
    int viewTagId = 0;
    std::vector<int> largePictureIds;
    std::vector<int> viewPictureIds;
    std::map<int, int> allDates;
    // Of the build, 0 when an earlier run built the catalogue.
    double buildSeconds = 0;
    double residentBytesPerPicture = 0;
    double heapBytesPerPicture = 0;

private:
    void BuildOrOpen(bool built);
    void ImportFolders();
    void WriteShownFiles() const;
    void TagPictures();
    void FillAlbums();
    void DescribeLargeFolder();
    void FindShownParts();

    CBenchCatalogue m_catalogue;
    CString m_root;
};
