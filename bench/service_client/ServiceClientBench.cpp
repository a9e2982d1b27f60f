// The service client against the service double on loopback: small calls on one kept-alive connection, and a
// 20 MB picture sent in the binary mode. The time column is wall time, so items_per_second is calls per
// second and bytes_per_second the upload rate; the CPU column is the client's own time per call (the double
// runs in a process of its own). The client's log lines are formatted as in the program but not printed.

#include "ServiceDouble.h"
#include "SignInState.h"
#include "WebServiceClient.h"
#include "WebServiceEndpoints.h"
#include "XmlRpcLog.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

class CDiscardedLog : public XmlRpc::XmlRpcLogSink {
public:
    void write(int, const char*) override {}
};

// One double for the whole program, with a signed-in account that never runs out of capacity.
mlt::test::CServiceDouble& Service()
{
    static const std::unique_ptr<mlt::test::CServiceDouble> service = [] {
        auto started = std::make_unique<mlt::test::CServiceDouble>();
        started->RecordRequests(false);
        started->Service("add_account", "{'name': 'bench', 'password': 'pw', 'capacity': 1000000000000}");
        const std::string token = started->Service("sign_in", "{'name': 'bench'}");
        g_authString = token.substr(1, token.size() - 2);
        g_rpcEndpoint = {"127.0.0.1", started->Port()};
        // Uploads go only to servers under the service's domain: the double's is loopback.
        g_uploadServerDomain = "127.0.0.1";
        g_uploadServerHost = "127.0.0.1";
        g_uploadServerPort = started->UploadPort();
        static CDiscardedLog discarded;
        XmlRpc::XmlRpcSetLogSink(&discarded);
        return started;
    }();
    return *service;
}

void BM_SmallCalls(benchmark::State& state)
{
    Service();
    CWebServiceClient client(true);
    std::int32_t points = 0;
    for (auto _ : state) {
        if (client.GetScoreNumber(points) != kCallDone) {
            state.SkipWithError("the call failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmallCalls)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Upload(benchmark::State& state)
{
    Service();
    UploadSendItem item;
    item.picture.extension = u"jpg";
    item.picture.shareMode = 1;
    item.picture.data.resize(20 << 20);
    for (std::size_t i = 0; i < item.picture.data.size(); ++i)
        item.picture.data[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    CWebServiceClient client(false);
    WebPictureInfo answer;
    for (auto _ : state) {
        if (client.UploadPicture(item, answer) != kCallDone) {
            state.SkipWithError("the upload failed");
            break;
        }
        // The same picture again: the double replaces it rather than keeping every copy.
        item.picture.webId = answer.webId;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(item.picture.data.size()));
}
// The first uploads meet fresh memory on both sides; the figure is that of the uploads after them.
BENCHMARK(BM_Upload)->MinWarmUpTime(1.0)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
