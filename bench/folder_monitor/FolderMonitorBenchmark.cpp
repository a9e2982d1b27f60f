// The folder monitor: setting up the watches of a scan root with 10,000 folders below it (aim: under 2 s); and
// the time from a picture file copied into the shown folder and closed to its row in the catalogue, for 1,000
// files (aim: median under 500 ms, none missed).

#include "BenchCatalogue.h"
#include "CameraPictures.h"
#include "FileSystem.h"
#include "FolderMonitor.h"
#include "PictureCatalog.h"
#include "StatusSettings.h"
#include "Sync.h"
#include "Unicode.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The main window of the benchmark: shows one folder and notes when each imported picture reached it.
class CTimingWindow : public IFolderMonitorWindow {
public:
    explicit CTimingWindow(const CString& shownFolder) : m_shownFolder(shownFolder) {}
    int GetCurrentKind() override { return 0; }
    CString GetLastFolder() override { return m_shownFolder; }
    CString GetLastDate() override { return {}; }
    // The tick is read once the lock is held; the lock lets another thread append here while the
    // benchmark thread polls ArrivalCount.
    void RefreshPictureWebState(int pictureId) override
    {
        std::lock_guard lock(m_lock);
        m_arrivals.emplace_back(pictureId, GetTickCount());
    }
    void OnFolderAdded(const CString&) override {}
    void OnFolderRemoved(const CString&) override {}
    void OnFolderRenamed(const CString&, const CString&) override {}
    void OnFileAdded(const CString&) override {}
    void OnFileRemoved(const CString&) override {}
    void OnFileRenamed(const CString&, const CString&) override {}
    void ShowNotice(const CString&) override {}

    size_t ArrivalCount()
    {
        std::lock_guard lock(m_lock);
        return m_arrivals.size();
    }
    // Returns a copy made under the lock, so the caller can walk it without holding the lock.
    std::vector<std::pair<int, DWORD>> Arrivals()
    {
        std::lock_guard lock(m_lock);
        return m_arrivals;
    }

private:
    const CString m_shownFolder;
    std::mutex m_lock;
    std::vector<std::pair<int, DWORD>> m_arrivals;
};

FolderMonitorOptions BenchOptions()
{
    FolderMonitorOptions options;
    options.readMounts = [] { return std::vector<MountEntry>(); };
    options.stopWait = 10000;
    return options;
}

// The file is closed when the CFile goes out of scope, so it is closed before the caller reads the
// clock.
void WriteBytes(const CString& path, const std::vector<BYTE>& bytes)
{
    CFile file;
    if (file.Open(path, CFile::modeCreate | CFile::modeWrite))
        file.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void BM_WatchSetup(benchmark::State& state)
{
    constexpr int kBranches = 100;
    constexpr int kLeaves = 99;
    CBenchCatalogue catalogue("mlt-bench-monitor");
    const CString root = PathJoin(catalogue.Folder(), u"tree");
    for (int branch = 0; branch < kBranches; ++branch)
        for (int leaf = 0; leaf < kLeaves; ++leaf) {
            // The branch folders are made along with their leaves: 100 branches and 100 * 99 =
            // 9,900 leaves give the 10,000 folders below the root.
            CString folder;
            folder.Format(u"%s/b%03d/l%03d", root.GetString(), branch, leaf);
            CreateFolderTree(folder);
        }
    for (auto _ : state) {
        CFolderMonitor monitor(BenchOptions());
        monitor.StartMonitoring();
        // Lets the requests of the start finish first, so that the clock covers only the watches
        // of the tree.
        monitor.WaitForRequests();
        const DWORD start = GetTickCount();
        monitor.WatchFolder(root);
        // The wait belongs to the measured time: the clock may stop only once the request of
        // WatchFolder has been worked off.
        monitor.WaitForRequests();
        // Manual time is given in seconds: 1,500 ticks of a millisecond become 1.5.
        state.SetIterationTime((GetTickCount() - start) / 1000.0);
        state.PauseTiming();
        monitor.StopMonitoring();
        state.ResumeTiming();
    }
    state.counters["folders"] = kBranches * (kLeaves + 1) + 1;
}
BENCHMARK(BM_WatchSetup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ChangeLatency(benchmark::State& state)
{
    constexpr int kFiles = 1000;
    // The extension list is global, so the old one is kept and put back after the loop.
    const std::vector<CString> savedExtensions = std::exchange(g_pictureExtensions, {u".jpg"});
    const std::vector<BYTE> jpeg = EncodedJpeg(CameraLikePicture(320, 240));
    std::vector<DWORD> latencies;
    int missed = 0;
    for (auto _ : state) {
        CBenchCatalogue catalogue("mlt-bench-monitor");
        const CString shown = PathJoin(catalogue.Folder(), u"shown");
        CreateFolder(shown);
        g_mainCatalog->RegisterDiskFolder(shown + u"/");
        CTimingWindow window(shown + u"/");
        // The window is in place before monitoring starts, so that no arrival goes unnoted. It is
        // taken out after StopMonitoring but before it goes out of scope, so that no pointer to a
        // dead window stays behind.
        SetFolderMonitorWindow(&window);
        CFolderMonitor monitor(BenchOptions());
        monitor.StartMonitoring();
        monitor.WaitForRequests();

        std::vector<DWORD> closedAt(kFiles);
        for (int i = 0; i < kFiles; ++i) {
            CString path;
            path.Format(u"%s/IMG_%04d.jpg", shown.GetString(), i);
            WriteBytes(path, jpeg);
            closedAt[i] = GetTickCount();
        }
        // The limit runs from the last file: the wait ends at 1,000 arrivals or after 20 seconds,
        // so that a missed file cannot hang the run.
        for (const DWORD start = GetTickCount(); window.ArrivalCount() < kFiles && GetTickCount() - start < 20000;)
            Sleep(10);
        monitor.StopMonitoring();
        SetFolderMonitorWindow(nullptr);

        const std::vector<std::pair<int, DWORD>> arrivals = window.Arrivals();
        for (const auto& [pictureId, tick] : arrivals) {
            // "IMG_0042.jpg" was closed at closedAt[42].
            const CString path = g_mainCatalog->GetPicturePath(pictureId);
            // The last slash plus 5 skips "/IMG_", and the 4 characters after it are the file's
            // number: "0042" gives 42.
            const int index = std::stoi(WideToUtf8(path.Mid(path.ReverseFind(u'/') + 5, 4)));
            latencies.push_back(tick - closedAt[static_cast<size_t>(index)]);
        }
        missed += kFiles - static_cast<int>(arrivals.size());
    }
    g_pictureExtensions = savedExtensions;
    std::sort(latencies.begin(), latencies.end());
    // For an even count this is the upper of the two middle values: index 500 of 1,000. With no
    // arrival at all the counter shows -1, which cannot be taken for a latency.
    state.counters["latency_ms"] = latencies.empty() ? -1.0 : static_cast<double>(latencies[latencies.size() / 2]);
    state.counters["missed"] = missed;
}
BENCHMARK(BM_ChangeLatency)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
