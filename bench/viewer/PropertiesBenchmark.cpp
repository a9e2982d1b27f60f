// The properties window following a click in the browse area (BM_PropertiesFollowClick): the shown window refilled
// for another 4000 × 3000 camera JPEG with its Exif block, in turn with a folder, until it has painted again. The
// click's own work, the grid's selection and paint, is bench_browse_input's. Aim: under 50 ms.

#include "PropertiesDlg.h"

#include "BenchWindowSystem.h"
#include "CameraPictures.h"
#include "FileSystem.h"
#include "ResourceModule.h"
#include "TestSupport.h"
#include "UiFont.h"
#include "Unicode.h"
#include "WinApp.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <vector>

// A namespace of its own: the file shares its program's batch with the viewer's benchmarks.
namespace bench_properties {

constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;

struct PropertiesBench {
    PropertiesBench()
    {
        StartBenchWindowSystem("bench_viewer");
        AfxSetResourceHandle(&ProgramResourceModule());
        CreateUiFont();
        const std::vector<BYTE> jpeg = CameraJpegWithThumbnail(CameraLikePicture(kPictureWidth, kPictureHeight));
        for (const char16_t* name : {u"IMG_0001.JPG", u"IMG_0002.JPG"}) {
            const CString path = folder.File(name);
            std::ofstream(WideToUtf8(path), std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
            items.push_back(path);
        }
        items.push_back(folder.File(u"Holiday"));
        CreateFolder(items.back());
        created = window.Create(nullptr) != FALSE;
    }

    // The window as the properties command leaves it for one picture.
    void ShowFirstPicture()
    {
        window.SetPageKind(CPropertiesDlg::kFilePage);
        const std::optional<ExifInfo> exif = ReadPictureExif(items.front());
        window.ShowFile(items.front());
        window.ShowPictureInfo(exif ? &*exif : nullptr);
        window.OnGeneralTab();
        window.HideSelectionPage();
        window.ShowWindow(SW_SHOW);
        PaintNow();
    }

    void PaintNow() { window.RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

    mlt::test::CTempFolder folder;
    std::vector<CString> items;
    CPropertiesDlg window;
    bool created = false;
};

void BM_PropertiesFollowClick(benchmark::State& state)
{
    static PropertiesBench bench;
    if (!bench.created) {
        state.SkipWithError("the properties window was not made");
        return;
    }
    bench.ShowFirstPicture();
    // The other picture, the folder and the first picture again, in turn: each click changes what is shown.
    size_t next = 1;
    for (auto _ : state) {
        bench.window.FollowItem(bench.items[next]);
        bench.PaintNow();
        next = (next + 1) % bench.items.size();
    }
    bench.window.ShowWindow(SW_HIDE);
}
BENCHMARK(BM_PropertiesFollowClick)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace bench_properties
