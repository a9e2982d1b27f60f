// Copy 1,000 camera JPEGs into another folder through the copy worker, catalogue included, against cp of the same
// files (aim: at most 1.2 times cp); move 2,500, 10,000 and 20,000 catalogued pictures between two folders of one
// file system (aim: under 2 s for 10,000, and the time growing with the number, 20,000 in at most twice the time
// of 10,000); a quarter turn of a 12-megapixel JPEG file against jpegtran (aim: at most jpegtran's time).

#include "BenchCatalogue.h"
#include "CameraPictures.h"
#include "CatalogCaches.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "PictureFileTransfer.h"
#include "PictureScanner.h"
#include "PictureTurn.h"
#include "SQLite3Cursor.h"
#include "StatusSettings.h"
#include "Unicode.h"
#include "WorkQueues.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

void WriteBytes(const CString& path, const std::vector<BYTE>& bytes)
{
    std::ofstream(ToFsPath(path), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs the program with the arguments (no shell) and waits; true when it exited with 0.
bool RunProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void UsePictureExtensions()
{
    if (g_pictureExtensions.empty())
        g_pictureExtensions = {u".jpg", u".jpeg", u".png", u".gif", u".bmp", u".tif"};
}

void RemoveFolderTree(const CString& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(ToFsPath(folder), ignored);
}

// 1,000 copies of one 12-megapixel camera JPEG in a folder of the catalogue's program folder.
class CCameraPictures {
public:
    static constexpr int kPictures = 1000;

    CCameraPictures() : m_catalogue("mlt-bench-file-ops-copy"), m_folder(PathJoin(m_catalogue.Folder(), u"camera"))
    {
        CreateFolder(m_folder);
        const std::vector<BYTE> bytes = CameraJpegWithThumbnail(CameraLikePicture(4000, 3000));
        for (int i = 0; i < kPictures; ++i) {
            CString name;
            name.Format(u"DSC_%04d.JPG", i);
            m_paths.push_back(PathJoin(m_folder, name));
            WriteBytes(m_paths.back(), bytes);
        }
    }
    const std::vector<CString>& Paths() const { return m_paths; }
    CString Target() const { return PathJoin(m_catalogue.Folder(), u"copies"); }

private:
    CBenchCatalogue m_catalogue;
    CString m_folder;
    std::vector<CString> m_paths;
};

void BM_CopyPictures(benchmark::State& state, bool ours)
{
    UsePictureExtensions();
    const CCameraPictures pictures;
    const CString target = pictures.Target();
    std::vector<std::string> cp{"cp", "--"};
    for (const CString& path : pictures.Paths())
        cp.push_back(WideToUtf8(path));
    cp.push_back(WideToUtf8(target));
    for (auto _ : state) {
        state.PauseTiming();
        RemoveFolderTree(target);
        CreateFolder(target);
        g_thumbnailJobQueue.RemoveAll();
        state.ResumeTiming();
        const bool copied = ours
            ? CPictureFileTransfer(*g_mainCatalog, g_pictureScanner).CopyFiles(pictures.Paths(), target).done
                == CCameraPictures::kPictures
            : RunProgram(cp);
        if (!copied)
            state.SkipWithError("the copy failed");
    }
    RemoveFolderTree(target);
    state.SetItemsProcessed(state.iterations() * CCameraPictures::kPictures);
}
BENCHMARK_CAPTURE(BM_CopyPictures, ours, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_CopyPictures, cp, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MovePictures(benchmark::State& state)
{
    const int pictures = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto catalogue = std::make_unique<CBenchCatalogue>("mlt-bench-file-ops-move");
        const CString from = PathJoin(catalogue->Folder(), u"from");
        const CString to = PathJoin(catalogue->Folder(), u"to");
        CreateFolder(from);
        CreateFolder(to);
        WritePictureFiles(from + u"/", pictures);
        QueueFolder(from + u"/", pictures, [](int) { return CString(u"2007-10-01"); });
        if (!ImportQueued()) {
            state.SkipWithError("import failed");
            break;
        }
        // The import's pages go into the catalogue file before the clock starts. Left in the WAL, they were
        // written out, with two disk syncs, by the commit of whichever move took the WAL past its checkpoint
        // size: the move of 20,000 pictures paid for the import, that of 10,000 did not.
        g_mainCatalog->Execute(u"PRAGMA wal_checkpoint(TRUNCATE)");
        std::vector<DropItem> items;
        for (CSQLite3Cursor row = g_mainCatalog->Query("select PIC_ID from PICTURE_INFO"); !row.AtEnd(); row.Step())
            items.push_back({row.FieldInt(0), 0, DropItem::kPicture, {}});
        state.ResumeTiming();
        if (CPictureFileTransfer(*g_mainCatalog, g_pictureScanner).MoveItems(items, to).done != pictures) {
            state.SkipWithError("the move failed");
            break;
        }
        state.PauseTiming();
        catalogue.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * pictures);
}
BENCHMARK(BM_MovePictures)
    ->Arg(2500)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// One 12-megapixel camera JPEG (4032 × 3024, a common sensor size, whole blocks both ways), written anew before
// each turn.
void BM_RotateJpeg(benchmark::State& state, bool ours)
{
    static const std::vector<BYTE> camera = CameraJpegWithThumbnail(CameraLikePicture(4032, 3024));
    const CBenchCatalogue folder("mlt-bench-file-ops-turn");
    const CString path = PathJoin(folder.Folder(), u"DSC_0001.JPG");
    const CString turned = PathJoin(folder.Folder(), u"DSC_0001.turned.JPG");
    const std::string path8 = WideToUtf8(path);
    const std::vector<std::string> jpegtran{
        "jpegtran", "-perfect", "-copy", "all", "-rotate", "90", "-outfile", WideToUtf8(turned), path8};
    for (auto _ : state) {
        state.PauseTiming();
        WriteBytes(path, camera);
        state.ResumeTiming();
        // Both write a new file in the folder; ours also syncs it to the disk before it renames it over the original,
        // which jpegtran does not.
        const bool done
            = ours ? TurnPictureFile(path8.c_str(), PictureTurn::Right) == TurnResult::Turned : RunProgram(jpegtran);
        if (!done)
            state.SkipWithError("the turn failed");
    }
}
BENCHMARK_CAPTURE(BM_RotateJpeg, ours, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RotateJpeg, jpegtran, false)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
