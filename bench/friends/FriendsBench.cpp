// The friend page of the left panel, offscreen, against the service double on loopback: 2,000 friends, each with
// a picture (a small camera-like JPEG) that the double serves. The pictures come through the grid's downloader
// and its download cache, which is empty at the start of each measured opening, so that every picture is
// fetched from the double.
//
// Aim: BM_FriendList, the friend list loaded on a login thread as after a sign-in, until the grid shows every
// friend and is painted with the pictures of the rows in sight, under 300 ms. The pictures of the other rows go
// on arriving after that, as they do for the user.

#include "BenchmarkRun.h"
#include "FriendListCtrl.h"
#include "GridCanvas.h"
#include "WebBenchService.h"
#include "WindowSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kFriends = 2000;
constexpr UINT kGridId = 428;
// The left panel's friend page.
constexpr CRect kPageRect(0, 0, 215, 340);
constexpr std::chrono::milliseconds kPatience{20000};

// The double with the friends and their pictures, and the grid of the page, empty.
struct Setting {
    Setting()
    {
        OpenBenchWindowSystem();
        mlt::test::CServiceDouble& service = this->service.Double();
        const std::string picture = SmallJpegBody(48, 48);
        for (int index = 0; index < kFriends; ++index) {
            const std::string name = "friend" + std::to_string(index);
            const std::string id = service.Service("add_account", "{'name': '" + name + "', 'password': 'p'}");
            service.Service(
                "make_friends", std::string("{'name': '") + CWebBenchService::kAccount + "', 'other': '" + name + "'}");
            service.ServeFile("/u/" + id, 200, picture, "Content-Type: image/jpeg\r\n");
        }
        panel.CreateEx(0, u"MltWnd", u"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 220, 360), nullptr, 0);
        page.CreateEx(0, u"MltWnd", u"", WS_CHILD | WS_VISIBLE, kPageRect, &panel, 1);
        grid.Create(kPageRect, &page, kGridId, WS_CHILD | WS_VISIBLE | WS_VSCROLL);
        grid.SetupGrid();
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;
    ~Setting()
    {
        grid.StopWorker();
        grid.DestroyWindow();
        page.DestroyWindow();
        panel.DestroyWindow();
    }

    CWebBenchService service{"mlt-bench-friends"};
    CWnd panel;
    CWnd page;
    CFriendListCtrl grid{0, 6, 0, 0};
};

Setting& TheSetting()
{
    static Setting& setting = CBenchmarkRun::Keep(std::make_unique<Setting>());
    return setting;
}

// Whether the grid shows every friend and has the pictures of the rows in its client area.
bool ShownWithPictures(CFriendListCtrl& grid)
{
    if (grid.GetRowCount() < kFriends)
        return false;
    CRect client;
    grid.GetClientRect(&client);
    CRect cell;
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        if (!grid.GetCellRect(row, CFriendListCtrl::kPictureColumn, &cell) || cell.top >= client.bottom)
            break;
        if (!grid.HasFriendIcon(grid.GetFriends()[static_cast<std::size_t>(row)].friendId))
            return false;
    }
    return true;
}

void BM_FriendList(benchmark::State& state)
{
    Setting& setting = TheSetting();
    CFriendListCtrl& grid = setting.grid;
    for (auto _ : state) {
        std::thread login([&grid] { grid.LoadFriends(); });
        login.join();
        if (!PumpMessagesUntil([&grid] { return ShownWithPictures(grid); }, kPatience)) {
            state.SkipWithError("the friends or their pictures did not come");
            break;
        }
        grid.UpdateWindow();

        state.PauseTiming();
        grid.StopWorker();
        grid.Clear();
        setting.service.EmptyDownloadCache();
        state.ResumeTiming();
    }
    state.counters["friends"] = kFriends;
}
BENCHMARK(BM_FriendList)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
