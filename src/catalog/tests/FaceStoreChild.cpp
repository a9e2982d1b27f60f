// Stores three faces for each picture of one catalogued folder, one transaction per picture, and now and then
// deletes the faces of an earlier picture so that later faces reuse the freed blob ranges. Prints each picture's
// number once its faces have committed. The kill test runs it and kills it at random.
//
//   catalog_face_store_child <data folder> <pictures>

#include "FaceTestData.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Crops of different lengths, so that a freed range fits some faces and not others.
std::vector<TestFace> FacesOfPicture(int number)
{
    std::vector<TestFace> faces;
    for (int k = 0; k < 3; ++k) {
        const int seed = number * 3 + k;
        faces.push_back(MakeTestFace(seed, 300 + (seed * 37) % 900));
    }
    return faces;
}

std::vector<FaceRecord> StoredFaces(CPictureCatalog& catalog, int pictureId)
{
    std::vector<FaceRecord> faces;
    for (CSQLite3Cursor row = catalog.Query("select ID from PIC_PER_RELATION where PIC_ID = ?", {pictureId});
         !row.AtEnd(); row.Step())
        faces.push_back({row.FieldInt(0), pictureId, 0});
    return faces;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    ::setenv("MIRELTO_DATA_DIR", argv[1], 1);
    RecomputeProgramFolder();
    CreateMainCatalog();
    CPictureCatalog& catalog = *g_mainCatalog;
    if (catalog.CreateSchemaAndOpenBlobs() != 1)
        return 3;
    const int pictures = std::atoi(argv[2]);
    if (catalog.TableInt(u"select count(*) from PICTURE_INFO") == 0) {
        for (int picture = 1; picture <= pictures; ++picture) {
            CString path;
            path.Format(u"/kill/faces/p%04d.jpg", picture);
            g_scannedPictureQueue.Append({path, u"2007-10-01", u"2007-10-1 8:5:3"});
        }
        catalog.EnableQueuedImport();
        if (catalog.ImportScannedPictures() != 1)
            return 4;
    }
    // The import numbers the pictures 1 to pictures in path order.
    for (int picture = 1; picture <= pictures; ++picture) {
        if (catalog.TableInt(u"select PIC_SEAR_FAC from PICTURE_INFO where PIC_ID = ?", {picture}) != 0)
            continue;
        if (catalog.StoreFaces(picture, ToStore(FacesOfPicture(picture))) != 1)
            return 5;
        std::printf("%d\n", picture);
        std::fflush(stdout);
        if (picture % 5 != 0)
            continue;
        const std::vector<FaceRecord> earlier = StoredFaces(catalog, picture - 2);
        if (!earlier.empty() && catalog.DeleteFaces(earlier) != 1)
            return 6;
    }
    DestroyMainCatalog();
    return 0;
}
