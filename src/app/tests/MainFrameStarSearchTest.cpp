// The star search commands against the service double: the current picture's stored faces go to the service,
// whose session id (or the program's own search id) names the result page opened in the browser; no face and
// a refusing service are told to the user once the busy pop-up is gone.

#include "ServiceFrameFixture.h"

#include "RecordingOpener.h"
#include "StringTable.h"

#include <atomic>
#include <regex>
#include <thread>

namespace {

constexpr UINT kFaceMenuStarSearch = 40099;
constexpr UINT kContextMenuStarSearch = 41903;
constexpr char kSearchMethod[] = "mirelto.bar.search";
constexpr char kServiceFailedText[] = "对不起,与服务器通讯失败,无法看到结果!";

class MainFrameStarSearch : public ServiceFrameFixture {
public:
    // One 16 × 12 picture, shown and current, with the faces given (box, feature record, crop) stored for it.
    int ShowPictureWithFaces(const std::vector<std::pair<RECT, std::string>>& faces)
    {
        const CString folder = MakeFolder(u"stars", {u"portrait.jpg"});
        Open();
        LogMessageBoxes();
        EXPECT_TRUE(ShowFolder(folder));
        g_thumbnailPanel.SelectIndex(0);
        const int pictureId = g_thumbnailPanel.GetCurrentPictureId();
        std::vector<FaceToStore> stored;
        for (const auto& [box, bytes] : faces) {
            const std::span<const BYTE> data(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
            stored.push_back(FaceToStore{box, data, data});
        }
        if (!stored.empty()) {
            EXPECT_LT(0, g_mainCatalog->StoreFaces(pictureId, stored));
        }
        // The picture's size, which places the faces' corners, comes with its stored thumbnail; the grid's loader
        // stores it a while after the folder shows.
        EXPECT_TRUE(mlt::test::PumpUntil([pictureId] {
            const CCacheReadLock lock;
            const auto found = g_pictureInfoCache.find(pictureId);
            return found != g_pictureInfoCache.end() && found->second->width > 0;
        }));
        return pictureId;
    }

    // The program's usage report goes to the same service on a worker of its own, whenever that worker gets to it.
    static std::vector<mlt::test::CServiceRequest> SearchRequests()
    {
        std::vector<mlt::test::CServiceRequest> searches = s_double->Requests();
        std::erase_if(
            searches, [](const mlt::test::CServiceRequest& request) { return request.method != kSearchMethod; });
        return searches;
    }

    static std::string SearchIdOf(const mlt::test::CServiceRequest& request)
    {
        std::smatch found;
        return std::regex_search(request.params, found, std::regex("'searchid': '([0-9a-f]{32})'")) ? found[1].str()
                                                                                                    : std::string();
    }

    mlt::test::CRecordingOpenerScope m_opener;
};

TEST_F(MainFrameStarSearch, BothCommandsSendTheFacesAndOpenTheResultPage)
{
    ShowPictureWithFaces({{RECT{4, 3, 12, 9}, "FACE-ONE"}, {RECT{0, 6, 8, 12}, "FACE-TWO"}});
    const std::string resultPage = "http://" + g_starSearchHost + "/getresult.mlt?action=show&sid=";
    struct Case {
        UINT command;
        const char* answer;
        bool ownSearchId; // the page names the program's search id, the service having named none
    };
    for (const Case& c : {Case{kFaceMenuStarSearch, "{'sid': 'S-1 x', 'vecid': []}", false},
             Case{kContextMenuStarSearch, "{'sid': ''}", true}}) {
        SCOPED_TRACE(c.command);
        s_double->Reset();
        s_double->AnswerValue(kSearchMethod, c.answer);
        const std::size_t opened = m_opener.Opened().size();
        Command(c.command);
        const std::vector<mlt::test::CServiceRequest> requests = SearchRequests();
        ASSERT_EQ(1U, requests.size());
        const std::string& params = requests[0].params;
        EXPECT_NE(std::string::npos, params.find("'point1': '2500,2500', 'vector': b'FACE-ONE'"));
        EXPECT_NE(std::string::npos, params.find("'point1': '0000,5000', 'vector': b'FACE-TWO'"));
        EXPECT_NE(std::string::npos, params.find("'face': b'FACE-ONE'"));
        EXPECT_NE(std::string::npos, params.find("portrait.jpg'"));
        ASSERT_EQ(opened + 1, m_opener.Opened().size());
        // The service's id is encoded into the address.
        EXPECT_EQ(resultPage + (c.ownSearchId ? SearchIdOf(requests[0]) : "S%2D1+x"), m_opener.Opened().back());
    }
    EXPECT_TRUE(LoggedMessages().empty());
    EXPECT_TRUE(g_showFaceBoxes) << "the faces show";
}

TEST_F(MainFrameStarSearch, NoFaceOrARefusingServiceIsTold)
{
    struct Case {
        const char* what;
        bool withFace;
        bool refuse;
        std::string message;
        std::size_t requests;
    };
    for (const Case& c : {Case{"no face", false, false, WideToUtf8(LoadStringResource(41859)), 0},
             Case{"a fault", true, true, kServiceFailedText, 1}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<RECT, std::string>> faces;
        if (c.withFace)
            faces.emplace_back(RECT{4, 3, 12, 9}, "FACE");
        ShowPictureWithFaces(faces);
        if (c.refuse)
            s_double->AnswerFault(kSearchMethod, 10120, "no search");
        Command(kFaceMenuStarSearch);
        EXPECT_EQ(c.requests, SearchRequests().size());
        EXPECT_EQ(std::vector<std::string>{c.message}, LoggedMessages());
        EXPECT_TRUE(m_opener.Opened().empty());
        // The next case starts over with a window and catalogue of its own.
        ForgetMessages();
        TearDown();
        SetUp();
    }
}

TEST_F(MainFrameStarSearch, AStopCutsTheCallUnderWay)
{
    const int pictureId = ShowPictureWithFaces({{RECT{4, 3, 12, 9}, "FACE"}});
    // Held, the call ends only by the stop (or the release): never by its silence limit.
    s_double->Hold(kSearchMethod);
    CStarSearch search;
    std::atomic<bool> ended{false};
    StarSearchOutcome outcome = StarSearchOutcome::ResultOpened;
    std::thread worker([&] {
        outcome = search.Run(pictureId);
        ended = true;
    });
    const bool asked = mlt::test::PumpUntil([] { return s_double->Held(kSearchMethod).waiting == 1; }, kPatience);
    search.Stop();
    const bool stopped = mlt::test::PumpUntil([&] { return ended.load(); }, kPatience);
    if (!stopped)
        s_double->Release(kSearchMethod); // else the test would wait for the worker
    worker.join();
    EXPECT_TRUE(asked);
    ASSERT_TRUE(stopped) << "the call waits for its answer after the stop";
    EXPECT_TRUE(mlt::test::PumpUntil([] { return s_double->Held(kSearchMethod).hungUp == 1; }, kPatience))
        << "the stop cut the call";
    EXPECT_EQ(StarSearchOutcome::Stopped, outcome);
    EXPECT_TRUE(m_opener.Opened().empty());
}

TEST(StarSearchTexts, SearchIdAndFaceCorners)
{
    // The machine id and the UTC time 2007-10-20 08:20:42, as UTF-16 bytes.
    EXPECT_EQ("41eaf3fb35f51aac3de3676302e87a2e", MakeStarSearchId(u"00-1A-2B-3C-4D-5E", 1192868442));
    struct Case {
        RECT box;
        int width;
        int height;
        const char16_t* corner;
    };
    for (const Case& c : {Case{{4, 3, 12, 9}, 16, 12, u"2500,2500"}, Case{{1999, 2999, 0, 0}, 2000, 3000, u"9995,9996"},
             Case{{4, 3, 12, 9}, 0, 12, u""}, Case{{4, 3, 12, 9}, 16, -1, u""}})
        EXPECT_EQ(CString(c.corner), StarSearchCorner(c.box, c.width, c.height)) << WideToUtf8(c.corner);
}

} // namespace
