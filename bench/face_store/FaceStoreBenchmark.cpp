// The faces of a face search stored into a fresh catalogue on disk: 10,000 pictures with three faces each, a
// 128 x 128 JPEG crop and a feature record per face, one transaction per picture as the face-search thread stores
// them (aim: 5,000 faces a second); and the face list of the naming view read from 30,000 unnamed faces in its
// interleaved order (aim: under 200 ms).

#include "BenchCatalogue.h"
#include "CatalogFaceRecords.h"
#include "FaceList.h"
#include "PictureCatalog.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kFolders = 100;
constexpr int kPicturesPerFolder = 100;
constexpr int kFacesPerPicture = 3;
// A 128 x 128 face crop as the JPEG encoder gives it, and the feature record of the face model.
constexpr int kCropBytes = 6000;
constexpr int kFeatureBytes = 10870;

void ImportPictures()
{
    for (int folder = 0; folder < kFolders; ++folder) {
        CString folderPath;
        folderPath.Format(u"/home/user/Pictures/Party %03d/", folder);
        QueueFolder(folderPath, kPicturesPerFolder, [](int) { return CString(u"2008-05-12"); });
        ImportQueued();
    }
}

// Stores three faces on every catalogued picture; false when a store failed.
bool StoreAllFaces()
{
    const std::vector<BYTE> crop(kCropBytes, 0x5a);
    const std::vector<BYTE> feature(kFeatureBytes, 0x21);
    std::vector<FaceToStore> faces;
    faces.reserve(kFacesPerPicture);
    for (int face = 0; face < kFacesPerPicture; ++face)
        faces.push_back({RECT{100 * face, 50, 100 * face + 80, 130}, crop, feature});
    for (int pictureId = 1; pictureId <= kFolders * kPicturesPerFolder; ++pictureId)
        if (g_mainCatalog->StoreFaces(pictureId, faces) != 1)
            return false;
    return true;
}

void BM_StoreFaces(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto catalogue = std::make_unique<CBenchCatalogue>("mlt-bench-face-store");
        ImportPictures();
        state.ResumeTiming();
        if (!StoreAllFaces())
            state.SkipWithError("storing faces failed");
        state.PauseTiming();
        catalogue.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kPicturesPerFolder * kFacesPerPicture);
}
BENCHMARK(BM_StoreFaces)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_LoadFaceList(benchmark::State& state)
{
    CBenchCatalogue catalogue("mlt-bench-face-list");
    ImportPictures();
    if (!StoreAllFaces())
        state.SkipWithError("storing faces failed");
    g_faceNamingMode = kFaceNamingMode;
    for (auto _ : state) {
        g_mainCatalog->LoadFaceList(0);
        benchmark::DoNotOptimize(g_faceList.size());
    }
    state.counters["faces"] = static_cast<double>(g_faceList.size());
    CPictureCatalog::ClearFaceList();
}
BENCHMARK(BM_LoadFaceList)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
