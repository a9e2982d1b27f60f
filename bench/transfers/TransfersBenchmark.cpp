// The transfer manager against the service double on loopback, with a catalogue of its own on disk.
//
// Aim: BM_UploadJobs, 100 catalogued 3 MB JPEG files queued and uploaded by the upload worker (capacity query,
// tag write, binary upload and upload mark for each), at least 100 MB/s. The time column is wall time, so
// bytes_per_second is the upload rate of the whole run. The files are hard links of one file: the page cache
// holds it, as it holds pictures the user has just chosen. Each iteration sends the pictures again to the copies
// the service already holds, so that the double's memory stays that of one run.

#include "BenchCatalogue.h"
#include "DialogResults.h"
#include "DownloadedPictures.h"
#include "PictureCatalog.h"
#include "ServiceDouble.h"
#include "SignInState.h"
#include "StringTable.h"
#include "TransferManager.h"
#include "TransferWindows.h"
#include "Unicode.h"
#include "WebAlbumRecords.h"
#include "WebServiceEndpoints.h"
#include "WorkQueues.h"
#include "XmlRpcLog.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace {

constexpr int kPictures = 100;
constexpr std::size_t kPictureBytes = 3 << 20;

class CDiscardedLog : public XmlRpc::XmlRpcLogSink {
public:
    void write(int, const char*) override {}
};

// The left panel's web space page as far as the upload asks it, and the end of each series.
class CBenchWindows : public ITransferWindows {
public:
    int ShowMessageBox(const CString& text, TransferBox kind, bool) override
    {
        if (text == LoadStringResource(61241)) {
            std::lock_guard lock(m_mutex);
            ++m_seriesEnded;
            m_ended.notify_all();
        }
        // Yes: a picture already on the service is sent again.
        return kind == TransferBox::YesNo ? IDYES : IDOK;
    }
    void ReleaseMouseCapture() override {}
    std::optional<UploadChoices> ChooseUploadOptions(const std::vector<UploadJob>&, bool) override
    {
        return UploadChoices{.sizeOption = 1};
    }
    std::optional<CString> FindWebPictureByGid(std::int32_t gid) override
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_webIds.find(gid);
        return found == m_webIds.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<std::int32_t> FindWebPictureByWebId(const CString&) override { return std::nullopt; }
    void AddUploadedPictures(const std::vector<WebPictureInfo>& pictures, bool) override
    {
        std::lock_guard lock(m_mutex);
        for (const WebPictureInfo& picture : pictures) {
            m_webIds[picture.gid] = picture.webId;
            ++m_accepted;
        }
    }
    void DownloadedIntoAlbum(int, const CString&) override {}
    void ShowConfirmationCount() override {}

    // Waits for the end of the next series; the pictures the service accepted in it.
    int WaitForSeriesEnd()
    {
        std::unique_lock lock(m_mutex);
        m_ended.wait(lock, [&] { return m_seriesEnded > 0; });
        --m_seriesEnded;
        return std::exchange(m_accepted, 0);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_seriesEnded = 0;
    int m_accepted = 0;
    std::map<std::int32_t, CString> m_webIds;
};

// The double with a signed-in account, the catalogue with the pictures, and a signed-in transfer manager.
struct Setting {
    Setting()
    {
        XmlRpc::XmlRpcSetLogSink(&discardedLog);
        service.RecordRequests(false);
        service.Service("add_account", "{'name': 'bench', 'password': 'pw'}");
        const std::string token = service.Service("sign_in", "{'name': 'bench'}");
        g_authString = token.substr(1, token.size() - 2);
        g_rpcEndpoint = {"127.0.0.1", service.Port()};
        g_uploadServerDomain = "127.0.0.1";
        g_uploadServerHost = "127.0.0.1";
        g_uploadServerPort = service.UploadPort();
        g_uploadAvailable = 1;
        g_webIdRangeEnd = 1 << 30;
        CatalogueThePictures();
        SetTransferWindows(&windows);
        manager.StartFaceSync();
    }

    void CatalogueThePictures()
    {
        const std::filesystem::path folder = std::filesystem::path(WideToUtf8(catalogue.Folder())) / "pictures";
        std::filesystem::create_directories(folder);
        // JPEG markers around bytes of no pattern: the upload sends a file of its size unchanged, undecoded.
        std::string bytes(kPictureBytes, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 2654435761u >> 13);
        bytes.replace(0, 2, "\xFF\xD8");
        bytes.replace(bytes.size() - 2, 2, "\xFF\xD9");
        const std::filesystem::path first = folder / "IMG_0000.jpg";
        std::ofstream(first, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        CPictureCatalog catalog;
        for (int i = 0; i < kPictures; ++i) {
            const std::filesystem::path path = folder / ("IMG_" + std::to_string(1000 + i) + ".jpg");
            std::filesystem::create_hard_link(first, path);
            const int pictureId = catalog.ImportPictureFiles(
                {Utf8ToCString(path.string()), u"2007-10-01", u"2007-10-1 8:5:3"}, FALSE, FALSE);
            if (pictureId > 0)
                jobs.push_back(UploadJob{.pictureId = pictureId, .keepAnswer = 1});
        }
    }

    CDiscardedLog discardedLog;
    mlt::test::CServiceDouble service;
    CBenchCatalogue catalogue{"mlt-bench-transfers"};
    CBenchWindows windows;
    CTransferManager manager;
    std::vector<UploadJob> jobs;
};

Setting& TheSetting()
{
    static Setting setting;
    return setting;
}

void BM_UploadJobs(benchmark::State& state)
{
    Setting& setting = TheSetting();
    if (setting.jobs.size() != kPictures) {
        state.SkipWithError("the pictures could not be catalogued");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        setting.service.Service("set_account", "{'name': 'bench', 'capacity': 2147483647}");
        state.ResumeTiming();
        setting.manager.QueueUploads(setting.jobs, true);
        setting.manager.Start(KindUpload);
        if (setting.windows.WaitForSeriesEnd() != kPictures) {
            state.SkipWithError("the service did not accept every picture");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kPictures * static_cast<std::int64_t>(kPictureBytes));
}
BENCHMARK(BM_UploadJobs)->MinTime(5.0)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
