// Prepares a data folder for the end-to-end tests of the face windows, before the program starts: copies the
// face tests' photographs into a picture folder (each twice, under the names it prints), catalogues them in the
// data folder's catalogue and stores the face marked on each, its crop and feature record made with the face
// model beside this program, unnamed. Prints a line for each face: its id, then the file name of its picture.
// Usage: mirelto_test_faces <data folder> <picture folder>

#include "FaceFeatureRecord.h"
#include "FaceGraphModel.h"
#include "FaceImagePreparation.h"
#include "ManualFace.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "Unicode.h"
#include "WorkQueues.h"
#include "xImage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Photograph {
    const char* file;
    RECT face; // in its pixels
};

// The faces of the face library's test photographs.
constexpr Photograph kPhotographs[] = {{"astronaut.png", {54, 44, 154, 144}}, {"officer.png", {30, 40, 130, 140}}};
constexpr int kCopies = 2;

bool LoadModelBesideProgram()
{
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    if (LoadFaceGraphModel(&g_faceGraphModel, &g_faceGraphTemplate, &g_gaborFilterBank, (folder / "w.raw").c_str(),
            (folder / "m.txt").c_str())
        != 0)
        return false;
    g_faceModelLoaded.store(1);
    return true;
}

// The face marked on the picture file, stored for its catalogued picture; the face's id, or -1.
int StoreMarkedFace(int pictureId, const std::string& path, const RECT& mark)
{
    CxImage picture;
    if (!picture.Load(path.c_str(), kImageTypePng))
        return -1;
    std::vector<std::uint8_t> crop(kFaceCropPixelBytes);
    std::vector<std::uint8_t> record(kFeatureRecordCapacity);
    RecordCursor cursor{0, record.data()};
    int cropLength = 0;
    if (!ExtractMarkedFace(picture, mark.left, mark.top, mark.right, mark.bottom, crop.data(), cropLength, cursor))
        return -1;
    const FaceToStore face{
        mark, {crop.data(), static_cast<size_t>(cropLength)}, {record.data(), static_cast<size_t>(cursor.length)}};
    return g_mainCatalog->AddFace(pictureId, face);
}

int Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "%s %s\n", what, detail.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data folder> <picture folder>\n", argv[0]);
        return 2;
    }
    ::setenv("MIRELTO_DATA_DIR", argv[1], 1);
    RecomputeProgramFolder();
    if (!LoadModelBesideProgram())
        return Fail("cannot read the face model beside", argv[0]);
    CreateMainCatalog();
    if (g_mainCatalog->CreateSchemaAndOpenBlobs() != 1)
        return Fail("cannot make the catalogue in", argv[1]);
    int result = 0;
    for (int copy = 1; copy <= kCopies && result == 0; ++copy) {
        for (const Photograph& photograph : kPhotographs) {
            const std::string name = std::to_string(copy) + "-" + photograph.file;
            const std::filesystem::path path = std::filesystem::path(argv[2]) / name;
            std::filesystem::copy_file(std::filesystem::path(MLT_FACES_TEST_DATA) / photograph.file, path,
                std::filesystem::copy_options::overwrite_existing);
            const CString widePath = Utf8ToCString(path.string());
            const int pictureId = g_mainCatalog->ImportPictureFiles(
                {widePath, u"2020-05-01", CPictureCatalog::GetFileModifyTimeText(widePath)}, FALSE, FALSE);
            const int faceId = pictureId > 0 ? StoreMarkedFace(pictureId, path.string(), photograph.face) : -1;
            if (faceId <= 0) {
                result = Fail("cannot store the face of", path.string());
                break;
            }
            std::printf("%d %s\n", faceId, name.c_str());
        }
    }
    DestroyMainCatalog();
    return result;
}
