// The album page of the left panel, offscreen, against the service double on loopback: an album of 5,000 web
// pictures whose thumbnails (small camera-like JPEGs) the double serves. The thumbnails come through the page's
// downloader and its download cache, which is empty at the start of each measured opening, so that every
// thumbnail of the page is fetched from the double. The page is wide and tall enough to show a whole page of 50.
//
// Aims: BM_WebAlbumFirstPage, the album opened from its tree item until the 50 thumbnails of its first page are
// painted, under 300 ms; BM_WebAlbumNextPage, the next page chosen in the pager until its 50 thumbnails are
// painted, under 100 ms.

#include "BenchmarkRun.h"
#include "ComboBox.h"
#include "GridCanvas.h"
#include "OutBarAlbumDlg.h"
#include "Unicode.h"
#include "WebBenchService.h"
#include "WinApp.h"
#include "WindowSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kPictures = 5000;
constexpr int kThumbnailFolder = 7;
constexpr int kPageChooserId = 1604;
// Ten columns of cells and five rows below the page's header: the whole page of 50 in sight.
constexpr int kPageWidth = 1140;
constexpr int kPageHeight = 660;
constexpr std::chrono::milliseconds kPatience{20000};

std::string WebIdOf(int index)
{
    return "W" + std::to_string(100000 + index);
}

// The left panel as the page asks it: the user's web pictures, of which the album holds every one.
class CBenchAlbumHost final : public IWebAlbumPageHost {
public:
    int QueueDownloads(std::vector<DownloadJob>) override { return 0; }
    void ConnectionLost() override {}
    void ReloadAlbums() override {}
    std::map<CString, WebPictureInfo> PictureRecords(const std::vector<CString>& webIds) const override
    {
        std::map<CString, WebPictureInfo> records;
        for (const CString& webId : webIds) {
            if (const auto found = pictures.find(webId); found != pictures.end())
                records.emplace(webId, found->second);
        }
        return records;
    }
    void DownloadPictures(const std::vector<CString>&) override {}
    void DeletePictures(const std::vector<CString>&) override {}
    void AddPicturesToAlbum(const CString&, const std::vector<CString>&) override {}

    std::map<CString, WebPictureInfo> pictures;
};

// The double with the album and its thumbnails, and the page signed in, showing the album in its tree.
struct Setting {
    Setting()
    {
        OpenBenchWindowSystem();
        std::string webIds = "[";
        const std::string thumbnail = SmallJpegBody(120, 90);
        for (int index = 0; index < kPictures; ++index) {
            const std::string webId = WebIdOf(index);
            webIds += "'" + webId + "', ";
            service.Double().ServeFile("/" + std::to_string(kThumbnailFolder) + "/" + webId + "_q.jpg", 200, thumbnail,
                "Content-Type: image/jpeg\r\n");
            WebPictureInfo picture;
            picture.webId = Utf8ToCString(webId);
            picture.fsid = kThumbnailFolder;
            picture.suffix = u"jpg";
            host.pictures[picture.webId] = picture;
        }
        service.Double().Service("add_album",
            std::string("{'owner': '") + CWebBenchService::kAccount + "', 'name': 'travel', 'webids': " + webIds
                + "]}");
        parent.CreateEx(
            0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, CRect(0, 0, kPageWidth, kPageHeight), nullptr, 0);
        page = new COutBarAlbumDlg; // deletes itself with its window
        page->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, kPageWidth, kPageHeight),
            &parent, 0xE902);
        page->OnInitialUpdate();
        page->SetHost(host);
        page->LoadAlbums();
        page->SetLoginState(1);
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;
    ~Setting()
    {
        page->StopWorkers();
        parent.DestroyWindow();
    }

    CWebBenchService service{"mlt-bench-web-albums"};
    CWinApp application;
    CBenchAlbumHost host;
    CWnd parent;
    COutBarAlbumDlg* page = nullptr;
};

Setting& TheSetting()
{
    static Setting& setting = CBenchmarkRun::Keep(std::make_unique<Setting>());
    return setting;
}

// Pumps the page's messages until the pager shows the page with every thumbnail painted; false when they do not
// come.
bool PumpUntilPainted(const COutBarAlbumDlg& page, int pageNumber)
{
    const CWebThumbPager& pager = page.GetPager();
    return PumpMessagesUntil(
        [&] {
            return pager.GetCurrentPage() == pageNumber
                && pager.CachedCount() >= static_cast<std::size_t>(pager.CountOnPage());
        },
        kPatience);
}

// What the page chooser does when the user picks the page's row.
void ChoosePage(COutBarAlbumDlg& page, int pageNumber)
{
    CWnd* chooser = page.GetDlgItem(kPageChooserId);
    chooser->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(pageNumber));
    page.SendMessage(
        WM_COMMAND, MAKEWPARAM(kPageChooserId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(chooser->GetSafeHwnd()));
}

bool SetUpFine(benchmark::State& state, const Setting& setting)
{
    if (setting.page->GetAlbums().size() != 1 || setting.page->GetAlbums().front().webIds.size() != kPictures) {
        state.SkipWithError("the album did not come from the service");
        return false;
    }
    return true;
}

void BM_WebAlbumFirstPage(benchmark::State& state)
{
    Setting& setting = TheSetting();
    if (!SetUpFine(state, setting))
        return;
    COutBarAlbumDlg& page = *setting.page;
    const HTREEITEM album = page.GetAlbumTree().GetRootItem();
    for (auto _ : state) {
        page.OpenAlbum(album);
        if (!PumpUntilPainted(page, 1)) {
            state.SkipWithError("the first page was not painted");
            break;
        }
        state.PauseTiming();
        page.LeaveAlbum();
        setting.service.EmptyDownloadCache();
        state.ResumeTiming();
    }
    page.LeaveAlbum();
    state.counters["thumbnails"] = CWebThumbPager::kPageSize;
}
BENCHMARK(BM_WebAlbumFirstPage)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_WebAlbumNextPage(benchmark::State& state)
{
    Setting& setting = TheSetting();
    if (!SetUpFine(state, setting))
        return;
    COutBarAlbumDlg& page = *setting.page;
    page.OpenAlbum(page.GetAlbumTree().GetRootItem());
    const int lastPage = page.GetPager().GetPageCount();
    bool painted = PumpUntilPainted(page, 1);
    for (auto _ : state) {
        if (!painted) {
            state.SkipWithError("a page was not painted");
            break;
        }
        int next = page.GetPager().GetCurrentPage() + 1;
        if (next > lastPage) {
            // Back to the start with nothing cached: every page after it is fetched again.
            state.PauseTiming();
            setting.service.EmptyDownloadCache();
            ChoosePage(page, 1);
            painted = PumpUntilPainted(page, 1);
            next = 2;
            state.ResumeTiming();
        }
        ChoosePage(page, next);
        painted = painted && PumpUntilPainted(page, next);
    }
    page.LeaveAlbum();
    setting.service.EmptyDownloadCache();
    state.counters["thumbnails"] = CWebThumbPager::kPageSize;
}
BENCHMARK(BM_WebAlbumNextPage)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
