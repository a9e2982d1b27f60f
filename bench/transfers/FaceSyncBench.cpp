// The face data jobs with the service double on loopback: 1,000 faces' feature records go up and come back
// as vector ids, and a recognition answer naming all 1,000 faces is applied to the catalogue. Wall time; the
// double runs in a process of its own. The vector job pauses 10 ms between its batches of ten, as it does in
// the program: the aim, under 2 s, counts those hundred pauses, one second of it.

#include "BenchCatalogue.h"
#include "CatalogCaches.h"
#include "PictureCatalog.h"
#include "ServiceDouble.h"
#include "SignInState.h"
#include "TransferFaceJobs.h"
#include "WebServiceClient.h"
#include "WebServiceEndpoints.h"
#include "XmlRpcLog.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

constexpr int kSyncedFaces = 1000;
constexpr int kFacesPerPicture = 10;
constexpr int kFeatureLength = 10870;
constexpr int kCropLength = 4000;

class CFaceSyncLog : public XmlRpc::XmlRpcLogSink {
public:
    void write(int, const char*) override {}
};

mlt::test::CServiceDouble& FaceSyncService()
{
    static const std::unique_ptr<mlt::test::CServiceDouble> service = [] {
        auto started = std::make_unique<mlt::test::CServiceDouble>();
        started->RecordRequests(false);
        g_rpcEndpoint = {"127.0.0.1", started->Port()};
        static CFaceSyncLog discarded;
        XmlRpc::XmlRpcSetLogSink(&discarded);
        return started;
    }();
    return *service;
}

// A fresh account on the double: it holds no vectors.
void SignInFresh(mlt::test::CServiceDouble& service)
{
    service.Reset();
    service.RecordRequests(false);
    service.Service("add_account", "{'name': 'bench', 'password': 'pw'}");
    const std::string token = service.Service("sign_in", "{'name': 'bench'}");
    g_authString = token.substr(1, token.size() - 2);
}

// Pictures of 2000 x 1000 pixels with web ids, ten faces each; the face ids.
std::vector<int> StoreFaces()
{
    std::vector<int> faceIds;
    std::vector<BYTE> crop(kCropLength, 0x5a);
    std::vector<BYTE> feature(kFeatureLength);
    for (int picture = 0; picture < kSyncedFaces / kFacesPerPicture; ++picture) {
        CString path;
        path.Format(u"/bench/faces/IMG_%04d.JPG", picture);
        const int pictureId
            = g_mainCatalog->ImportPictureFiles({path, u"2007-10-01", u"2007-10-1 8:5:3"}, FALSE, FALSE);
        g_pictureInfoCache.at(pictureId)->width = 2000;
        g_pictureInfoCache.at(pictureId)->height = 1000;
        std::vector<FaceToStore> faces;
        for (int face = 0; face < kFacesPerPicture; ++face) {
            const LONG left = 100 * face + 10;
            faces.push_back({RECT{left, 20, left + 60, 90}, crop, feature});
        }
        g_mainCatalog->StoreFaces(pictureId, faces);
        g_mainCatalog->Execute(u"insert into WEB_PICTURE_INFO (PIC_GID, PIC_ID, PIC_MODYTIME) values (?, ?, 1234)",
            {5000 + picture, pictureId});
    }
    for (CSQLite3Cursor row = g_mainCatalog->Query("select ID from TRAIN_INFO order by ID"); !row.AtEnd(); row.Step())
        faceIds.push_back(row.FieldInt(0));
    return faceIds;
}

// The recognition answer naming every face that has a vector id after one of ten persons.
std::string RecognitionAnswer()
{
    std::string answer = "{'running': False, 'resultlist': [";
    int index = 0;
    for (CSQLite3Cursor row = g_mainCatalog->Query("select V_ID from TRAIN_INFO where V_ID != 'NULL'"); !row.AtEnd();
         row.Step(), ++index)
        answer += "{'vid': '" + std::string(row.FieldText(0)) + "', 'personid': " + std::to_string(900 + index % 10)
            + ", 'personname': 'P" + std::to_string(index % 10) + "'},";
    return answer + "]}";
}

void BM_FaceSync(benchmark::State& state)
{
    mlt::test::CServiceDouble& service = FaceSyncService();
    CBenchCatalogue catalogue("face_sync");
    const std::vector<int> faceIds = StoreFaces();
    CPictureCatalog worker;
    for (auto _ : state) {
        state.PauseTiming();
        SignInFresh(service);
        g_mainCatalog->Execute(u"update TRAIN_INFO set V_ID = 'NULL', V_STATUS = 0");
        g_mainCatalog->Execute(u"update PIC_PER_RELATION set PER_ID = 0");
        g_mainCatalog->Execute(u"delete from FOLDER_INFO where F_KIND = 3");
        state.ResumeTiming();

        CWebServiceClient client(true);
        CFaceDataSync sync(worker, client, [] { return false; });
        std::size_t position = 0;
        const int up = sync.UploadVectors([&](std::size_t count) {
            const std::size_t end = std::min(faceIds.size(), position + count);
            std::vector<int> batch(faceIds.begin() + static_cast<std::ptrdiff_t>(position),
                faceIds.begin() + static_cast<std::ptrdiff_t>(end));
            position = end;
            return batch;
        });
        state.PauseTiming();
        service.AnswerValue("mirelto.client.getrecog", RecognitionAnswer());
        state.ResumeTiming();
        const CFaceDataSync::RecognitionPoll down = sync.PollRecognition(true);
        if (up != kTransferCodeNone || down.result != kTransferCodeNone || !down.gotResults) {
            state.SkipWithError("a face job failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSyncedFaces);
    state.counters["named"] = g_mainCatalog->QueryInt("select count(*) from PIC_PER_RELATION where PER_ID != 0");
}
BENCHMARK(BM_FaceSync)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
