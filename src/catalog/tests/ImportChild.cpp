// Imports numbered folders into the catalogue of the given data folder, one transaction per folder, and
// prints each folder's number once its import has committed. The kill test runs it and kills it at random.
//
//   catalog_import_child <data folder> <folders> <pictures per folder>

#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "Unicode.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    ::setenv("MIRELTO_DATA_DIR", argv[1], 1);
    RecomputeProgramFolder();
    CreateMainCatalog();
    CPictureCatalog& catalog = *g_mainCatalog;
    if (catalog.CreateSchemaAndOpenBlobs() != 1)
        return 3;
    const int folders = std::atoi(argv[2]);
    const int pictures = std::atoi(argv[3]);
    for (int folder = 0; folder < folders; ++folder) {
        CString path;
        path.Format(u"/kill/f%03d/", folder);
        // A folder row is committed together with all its pictures: one that exists is complete.
        if (catalog.TableInt(u"select count(*) from FOLDER_INFO where F_NAME = ?", {path}) > 0)
            continue;
        for (int picture = 0; picture < pictures; ++picture) {
            CString name;
            name.Format(u"p%04d.jpg", picture);
            g_scannedPictureQueue.Append({path + name, u"2007-10-01", u"2007-10-1 8:5:3"});
        }
        catalog.EnableQueuedImport();
        if (catalog.ImportScannedPictures() != 1)
            return 4;
        std::printf("%d\n", folder);
        std::fflush(stdout);
    }
    DestroyMainCatalog();
    return 0;
}
