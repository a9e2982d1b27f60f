// The web picture downloader against the service double on loopback: 500 web pictures of 200 KB each, fetched
// from the server (a refresh, past the cache) into a download cache of the default size, with the download
// limits of the program. The time column is wall time from the queue to the owner's last message, so
// bytes_per_second is the rate at which pictures reach a view.

#include "BenchFolder.h"
#include "ProxySettings.h"
#include "ServiceDouble.h"
#include "Unicode.h"
#include "WebPicDownloader.h"
#include "WebServiceEndpoints.h"
#include "WindowMessages.h"
#include "XmlRpcLog.h"

#include <benchmark/benchmark.h>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

constexpr int kPictureCount = 500;
constexpr std::size_t kPictureBytes = 200 << 10;
// The square a thumbnail view draws each picture in.
constexpr int kPictureSide = 90;

class CDiscardedLog : public XmlRpc::XmlRpcLogSink {
public:
    void write(int, const char*) override {}
};

// The owner view: counts the messages of finished pictures.
class CCountingOwner : public IWindowMessenger {
public:
    BOOL Post(HWND, UINT, WPARAM, LPARAM) override
    {
        {
            const std::lock_guard lock(m_mutex);
            ++m_count;
        }
        m_changed.notify_all();
        return TRUE;
    }
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return Post(window, message, wParam, lParam);
    }
    BOOL Exists(HWND) override { return TRUE; }

    void WaitFor(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_count >= count; });
        m_count -= count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

// One double for the whole program, serving the pictures' thumbnails.
std::vector<WebPictureInfo> ServedPictures()
{
    static const std::unique_ptr<mlt::test::CServiceDouble> service = [] {
        auto started = std::make_unique<mlt::test::CServiceDouble>();
        started->RecordRequests(false);
        g_servicePictureHost = "127.0.0.1:" + std::to_string(started->Port());
        static CDiscardedLog discarded;
        XmlRpc::XmlRpcSetLogSink(&discarded);
        return started;
    }();
    static const std::vector<WebPictureInfo> pictures = [] {
        std::vector<WebPictureInfo> served;
        std::string body(kPictureBytes, '\0');
        for (std::size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(i * 2654435761u >> 13);
        for (int index = 0; index < kPictureCount; ++index) {
            WebPictureInfo picture;
            picture.webId = Utf8ToCString("p" + std::to_string(index));
            picture.fsid = 3;
            picture.suffix = u"jpg";
            body[0] = static_cast<char>(index);
            service->ServeFile("/3/p" + std::to_string(index) + "_q.jpg", 200, body);
            served.push_back(picture);
        }
        return served;
    }();
    return pictures;
}

void BM_DownloadPictures(benchmark::State& state)
{
    const std::vector<WebPictureInfo> pictures = ServedPictures();
    CCountingOwner owner;
    SetWindowMessenger(&owner);
    CBenchFolder cache("bench-downloader");
    CWebPicDownloader downloader(reinterpret_cast<HWND>(0x1526), kPictureSide, CUrlCache(Utf8ToCString(cache.Path())));
    for (auto _ : state) {
        downloader.RefreshThumbnails(pictures);
        downloader.Start();
        owner.WaitFor(kPictureCount);
        if (downloader.DownloadedFile(pictures.back().webId).value_or(CString()).IsEmpty()) {
            state.SkipWithError("a picture did not arrive");
            break;
        }
    }
    downloader.Stop();
    SetWindowMessenger(nullptr);
    state.SetBytesProcessed(state.iterations() * kPictureCount * static_cast<std::int64_t>(kPictureBytes));
    state.SetItemsProcessed(state.iterations() * kPictureCount);
}
BENCHMARK(BM_DownloadPictures)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same bodies fetched one after another without the downloader and its cache: what the double serves at
// most on this machine, the ceiling of the figure above.
void BM_DownloadBodiesOnly(benchmark::State& state)
{
    const std::vector<WebPictureInfo> pictures = ServedPictures();
    const ProxySettingsCopy proxy = CopyProxySettings();
    for (auto _ : state) {
        for (const WebPictureInfo& picture : pictures) {
            if (!DownloadUrlBody(
                    CWebPicDownloader::ThumbnailAddress(picture), proxy, nullptr, CWebPicDownloader::PictureLimits())) {
                state.SkipWithError("a body did not arrive");
                return;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * kPictureCount * static_cast<std::int64_t>(kPictureBytes));
}
BENCHMARK(BM_DownloadBodiesOnly)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
