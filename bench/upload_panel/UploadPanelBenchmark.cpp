// The upload control's panel, drawn offscreen, with its settings in a registry of its own that aims the service
// at a closed port of this machine: the visit's service calls fail at once and nothing leaves the machine.
//
// Aim: BM_UploadPanelFirstPage, a folder of 1,000 camera-sized JPEGs (3264 × 2448, each with a 160 × 120 Exif
// thumbnail, as cameras write them) chosen in the panel's tree until the first page of its thumbnail list is
// painted, under 200 ms. The files are hard links of one picture: the page cache holds it, as it holds a folder
// the user has just browsed.

#include "BenchFolder.h"
#include "BenchWindowSystem.h"
#include "BenchmarkRun.h"
#include "CameraPictures.h"
#include "Registry.h"
#include "ResourceModule.h"
#include "Unicode.h"
#include "UploadFolderTree.h"
#include "UploadPageCheck.h"
#include "UploadPanelDlg.h"
#include "WindowCapture.h"
#include "WindowSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kPictures = 1000;
constexpr int kCameraWidth = 3264;
constexpr int kCameraHeight = 2448;
// A port of this machine that nobody listens on.
constexpr DWORD kClosedPort = 9;

void WritePictures(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::vector<BYTE> jpeg = CameraJpegWithThumbnail(CameraLikePicture(kCameraWidth, kCameraHeight));
    const std::filesystem::path first = folder / "IMG_10000.JPG";
    std::ofstream(first, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    for (int i = 1; i < kPictures; ++i)
        std::filesystem::create_hard_link(first, folder / ("IMG_" + std::to_string(10000 + i) + ".JPG"));
}

void AimServiceAtClosedPort()
{
    CRegKey key;
    key.Create(HKEY_CURRENT_USER, u"Software\\Mirelto\\MltWebUpload");
    for (const char16_t* host : {u"RpcHost", u"UploadHost"})
        key.SetStringValue(host, u"127.0.0.1");
    for (const char16_t* port : {u"RpcPort", u"UploadPort"})
        key.SetDWORDValue(port, kClosedPort);
}

// The window system, the control's resources and settings, and the picture folder; once per process.
struct Setting {
    Setting()
    {
        setenv(kRegistryFileVariable, (std::filesystem::path(folder.Path()) / "registry").c_str(), 1);
        StartBenchWindowSystem("mirelto_bench");
        AfxSetResourceHandle(&UploadControlResourceModule());
        AimServiceAtClosedPort();
        SetUploadPageCheck([] { return true; });
        const std::filesystem::path camera = std::filesystem::path(folder.Path()) / "camera";
        WritePictures(camera);
        pictures = Utf8ToCString(camera.string());
    }

    CBenchFolder folder{"mlt-bench-upload-panel"};
    CString pictures;
};

Setting& TheSetting()
{
    static Setting& setting = CBenchmarkRun::Keep(std::make_unique<Setting>());
    return setting;
}

// Whether the thumbnails of the list's first page are all in.
bool FirstPageLoaded(CThumbListCtrl& list)
{
    const int page = std::min(list.GetCountPerPage(), list.GetItemCount());
    return page > 0 && list.GetImageList(LVSIL_NORMAL)->GetImageCount() >= page;
}

void BM_UploadPanelFirstPage(benchmark::State& state)
{
    Setting& setting = TheSetting();
    CUploadPanelDlg panel([](const CString&, UINT) { return LRESULT{IDOK}; });
    if (!panel.Create(CUploadPanelDlg::IDD)) {
        state.SkipWithError("the panel cannot be made");
        return;
    }
    panel.ShowWindow(SW_SHOW);
    CThumbListCtrl& list = panel.FolderList();
    CString selected = setting.pictures;
    for (auto _ : state) {
        // What the tree sends when the user selects the folder.
        panel.SendMessage(WM_FOLDER_SELECTED, 0, reinterpret_cast<LPARAM>(&selected));
        while (!FirstPageLoaded(list))
            PumpWaitingMessages();
        const CWindowImage painted = CaptureWindow(list.GetSafeHwnd());
        benchmark::DoNotOptimize(painted.GetPixel(0, 0));

        state.PauseTiming();
        list.WaitForLoader();
        state.ResumeTiming();
    }
    state.counters["pictures"] = static_cast<double>(list.GetItemCount());
    state.counters["first_page"] = static_cast<double>(list.GetCountPerPage());
    panel.DestroyWindow();
}
BENCHMARK(BM_UploadPanelFirstPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
