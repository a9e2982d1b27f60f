/*
 * Runs the face search object from Init to the answer a page reads, with a local server for the
 * picture and a service double for the search call. Init starts a worker that loads the picture,
 * detects its faces and sends them; the tests wait for it to end and then read state, ids and
 * points through the getters. What was sent is compared with a request put together here, and
 * further tests cover refused input, release during a call, the search id and the scripting safety
 * options.
 */
#include "Base64.h"
#include "ComTestSupport.h"
#include "FaceTestPictures.h"
#include "MachineId.h"
#include "MltFaceDetect.h"
#include "PortraitCanvas.h"
#include "ServiceDoubleTest.h"
#include "Sync.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using mlt::test::CScopedEnvironment;
using mlt::test::CTempFolder;

const CString kModelFolder = Utf8ToCString(MLT_FACE_MODEL_DIR);
// How long a search may take at most: a detection pass runs for a minute under the thread sanitizer on a busy
// machine. The waits end as soon as the search does.
constexpr int kSearchPolls = 3600;

// These four build XML-RPC values as text. Nothing is escaped, so the texts passed in must be free
// of markup characters.
std::string Str(const std::string& text)
{
    return "<value><string>" + text + "</string></value>";
}

std::string Member(const std::string& name, const std::string& value)
{
    return "<member><name>" + name + "</name>" + value + "</member>";
}

std::string Struct(const std::string& members)
{
    return "<value><struct>" + members + "</struct></value>";
}

// Encodes exactly the given number of bytes, as crops and records are binary and may contain
// zeros.
std::string Base64Value(const BYTE* data, std::int32_t length)
{
    return "<value><base64>" + Base64Encode(data, static_cast<std::size_t>(length)) + "</base64></value>";
}

std::string Text(BSTR text)
{
    return text ? WideToUtf8(std::u16string_view(text, SysStringLen(text))) : "<none>";
}

// The face search object against the service double, its picture served by a test server.
class FaceSearchTest : public mlt::test::ServiceDoubleTest {
protected:
    // Writes the address of the service double to the settings before the object is created.
    // m_registry, being a member, is in place before this body writes. A constructor cannot use
    // the ASSERT macros, since they return a value-less return, hence EXPECT.
    FaceSearchTest()
    {
        CRegKey key;
        EXPECT_EQ(key.Create(HKEY_CURRENT_USER, kFaceSearchSettingsKey), ERROR_SUCCESS);
        key.SetStringValue(u"RpcHost", u"127.0.0.1");
        key.SetDWORDValue(u"RpcPort", static_cast<DWORD>(m_double.Port()));
        m_server.ServeFile("/astronaut.jpg", 200, mlt::test::AstronautJpeg(), mlt::test::kJpegType);
        m_object = CComObject<CMltFaceDetect>::Create(kModelFolder, CUrlCache(m_cache.Path()));
    }

    CComBSTR Address(const std::string& path) const
    {
        return CComBSTR(Utf8ToCString(m_server.FileAddress(path)).View());
    }

    // Waits for the worker to end; the detect state it ended with.
    SHORT AwaitSearch() const
    {
        // 3600 polls of 50 milliseconds allow three minutes. If they run out, the state read below
        // is that of a search still under way, and the caller's comparison fails.
        for (int i = 0; i < kSearchPolls && m_object->IsSearching(); ++i)
            std::this_thread::sleep_for(50ms);
        SHORT state = -1;
        EXPECT_EQ(m_object->GetDetectState(&state), S_OK);
        return state;
    }

    // Runs one whole search and returns its final state. It suits only addresses that load, since
    // Init must answer S_OK here.
    SHORT Search(const std::string& path, const char16_t* referrer = u"http://127.0.0.1/page.htm")
    {
        EXPECT_EQ(m_object->Init(Address(path), CComBSTR(referrer)), S_OK);
        return AwaitSearch();
    }

    std::string Token(LONG index) const
    {
        CComBSTR token;
        EXPECT_EQ(m_object->GetTokenByFaceIndex(index, token.Receive()), S_OK);
        return Text(token);
    }
    std::string Sid() const
    {
        CComBSTR sid;
        EXPECT_EQ(m_object->GetSID(sid.Receive()), S_OK);
        return Text(sid);
    }
    std::string FaceId(LONG index) const
    {
        CComBSTR id;
        EXPECT_EQ(m_object->GetFacePicIdByFaceIndex(index, id.Receive()), S_OK);
        return Text(id);
    }

    // Destroyed in reverse order, the object goes first, while its cache folder and the temporary
    // registry still exist.
    mlt::test::CTempRegistry m_registry;
    CTempFolder m_cache;
    mlt::test::CServiceDouble& m_server = mlt::test::FreshPictureServer();
    CComPtr<CComObject<CMltFaceDetect>> m_object;
};

TEST_F(FaceSearchTest, TheRequestCarriesEachCompleteFaceByteForByte)
{
    // The two times enclose the search, whose id depends on the second it began in.
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(Search("/astronaut.jpg", u""), static_cast<SHORT>(DetectState::Answered));
    const std::time_t after = std::time(nullptr);

    // The same picture searched here gives what the request must carry.
    const std::string address = m_server.FileAddress("/astronaut.jpg");
    // Uses the object's own cache folder, so the picture comes from the same file and its path can
    // be compared with the one sent.
    CFacePicture picture(kModelFolder, CUrlCache(m_cache.Path()), "127.0.0.1");
    ASSERT_EQ(picture.LoadPicture(Utf8ToCString(address)), 1);
    const std::atomic<bool> noStop{false};
    picture.DetectFaces(noStop);
    ASSERT_GE(picture.GetFaceCount(), 1);
    // Faces without a crop or a record are left out and leave no gap.
    std::string elements;
    std::vector<int> sent;
    for (int i = 0; i < picture.GetFaceCount(); ++i) {
        const FaceFeatureSlot& feature = picture.GetFeatureSlots()[i];
        const FaceCropSlot& crop = picture.GetCropSlots()[i];
        if (feature.length == 0 || crop.length == 0)
            continue;
        const RECT box = picture.GetFaceBoxes()[i];
        // Members stand in alphabetical order, as in the outer struct below, and the comparison is
        // byte for byte, so the order counts. The point sent is the upper left corner of the box
        // only.
        elements += Struct(Member("face", Base64Value(crop.data, crop.length))
            + Member("md5", Str(CMltFaceDetect::Md5HexString(feature.data, 10250)))
            + Member("point1", Str(WideToUtf8(picture.FormatPointPermyriad(box.left, box.top))))
            + Member("vector", Base64Value(feature.data, feature.length)));
        sent.push_back(i);
    }
    ASSERT_FALSE(sent.empty());
    // A face's token is the digest that was sent as its md5, so it ties an entry of the answer to
    // its face.
    const std::string token = CMltFaceDetect::Md5HexString(picture.GetFeatureSlots()[sent[0]].data, 10250);

    const std::vector<mlt::test::CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& raw = requests[0].raw;
    // The search id is the machine's and the second's, whichever second the search began in.
    const std::string idTag = "<name>searchid</name><value><string>";
    const std::size_t idAt = raw.find(idTag);
    ASSERT_NE(idAt, std::string::npos);
    const std::string searchId = raw.substr(idAt + idTag.size(), 32);
    bool knownId = false;
    // Tries each second from before to after, since the search may have begun in any of them.
    for (std::time_t t = before; t <= after; ++t)
        knownId = knownId || searchId == CMltFaceDetect::MakeSearchId(GetAdapterAddress(), t);
    EXPECT_TRUE(knownId) << searchId;

    const RECT box = picture.GetFaceBoxes()[sent[0]];
    // The empty referrer given to Init appears as the text (null) in htmlurl, whereas mlturl is
    // sent empty.
    const std::string xml = "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>mirelto.bar.search</methodName>\r\n"
                            "<params><param>"
        + Struct(Member("htmlurl", Str("(null)")) + Member("imgpath", Str(WideToUtf8(picture.GetPicturePath())))
            + Member("imgurl", Str(address)) + Member("mlturl", Str("")) + Member("searchid", Str(searchId))
            + Member("vectors", "<value><array><data>" + elements + "</data></array></value>"))
        + "</param></params></methodCall>\r\n";
    // The request line names the host without its port, while the Host line has it. The content
    // length covers the XML with its closing line break.
    EXPECT_EQ(raw,
        "POST http://127.0.0.1/ HTTP/1.1\r\nUser-Agent: XMLRPC++ 0.7\r\nHost: 127.0.0.1:"
            + std::to_string(m_double.Port())
            + "\r\nContent-Type: text/xml\r\nContent-length: " + std::to_string(xml.size()) + "\r\n\r\n" + xml);

    // The answer as the page reads it.
    EXPECT_EQ(Sid().front(), 'S');
    LONG count = 0;
    ASSERT_EQ(m_object->GetFaceCount(&count), S_OK);
    ASSERT_EQ(count, static_cast<LONG>(sent.size()));
    EXPECT_EQ(Token(0), token);
    CComBSTR points;
    ASSERT_EQ(m_object->GetPointsByFaceIndex(0, points.Receive()), S_OK);
    // The page gets both corners in ten-thousandths of the picture, which is 416 pixels each way,
    // rounded down by integer division: 104 pixels would give 2500.
    EXPECT_EQ(Text(points),
        std::to_string(box.left * 10000 / 416) + "," + std::to_string(box.top * 10000 / 416) + "_"
            + std::to_string(box.right * 10000 / 416) + "," + std::to_string(box.bottom * 10000 / 416));
    const std::string faceId = FaceId(0);
    EXPECT_EQ(faceId.find_first_not_of("0123456789"), std::string::npos) << faceId;
    CComBSTR valid;
    ASSERT_EQ(m_object->GetValidFace(valid.Receive()), S_OK);
    // Takes the first line with its line break, the 2 being the length of \r\n; further faces
    // would follow on lines of their own.
    EXPECT_EQ(Text(valid).substr(0, Text(valid).find("\r\n") + 2),
        "TOKEN = " + token + " POINTS = " + Text(points) + " PIC ID = " + faceId + "\r\n");
    // The nearest indexes outside the list, one below the first face and one past the last.
    for (const LONG outside : {LONG{-1}, count}) {
        EXPECT_EQ(Token(outside), "<none>");
        EXPECT_EQ(FaceId(outside), "<none>");
        ASSERT_EQ(m_object->GetPointsByFaceIndex(outside, points.Receive()), S_OK);
        // The variable held the points of face 0 before the loop, so null shows that the call left
        // no old string in it.
        EXPECT_EQ(points.m_str, nullptr);
    }

    // Searched again, the service knows the face and gives it the same id.
    ASSERT_EQ(Search("/astronaut.jpg"), static_cast<SHORT>(DetectState::Answered));
    EXPECT_EQ(FaceId(0), faceId);
}

TEST_F(FaceSearchTest, TheAnswerDecidesTheStateTheSidAndTheIds)
{
    // Fetches the token first, because the answers below have to name it to match the face.
    ASSERT_EQ(Search("/astronaut.jpg"), static_cast<SHORT>(DetectState::Answered));
    const std::string token = Token(0);
    // Reads the id from the newest request, as each search makes its own.
    const auto searchIdOfLastRequest = [this] {
        const std::string raw = m_double.Requests().back().raw;
        const std::string idTag = "<name>searchid</name><value><string>";
        return raw.substr(raw.find(idTag) + idTag.size(), 32);
    };
    // With two entries for one token the first counts, so the id is 5, not 6. An empty or absent
    // sid is replaced by the search id. An empty list is still an answer, while a missing list,
    // one of the wrong type or an id that is no number makes the search fail, with the sid kept.
    const struct {
        std::string answer; // a Python literal; empty: a fault
        DetectState state;
        std::string sid; // "searchid": the request's search id
        std::string faceId;
    } cases[] = {
        {"{'sid': 'S7', 'vecid': [{'md5': '" + token + "', 'new': 1, 'id': 5}, {'md5': '" + token
                + "', 'new': 0, 'id': 6}]}",
            DetectState::Answered, "S7", "5"},
        {"{'sid': '', 'vecid': [{'md5': '" + token + "', 'id': 9}]}", DetectState::Answered, "searchid", "9"},
        {"{'vecid': []}", DetectState::Answered, "searchid", "<none>"},
        {"{'sid': 'S8'}", DetectState::Failed, "S8", "<none>"},
        {"{'sid': 'S9', 'vecid': 'none'}", DetectState::Failed, "S9", "<none>"},
        {"{'sid': 'S10', 'vecid': [{'md5': '" + token + "', 'id': 'x'}]}", DetectState::Failed, "S10", "<none>"},
        {"", DetectState::Failed, "<none>", "<none>"},
    };
    for (const auto& c : cases) {
        if (c.answer.empty())
            m_double.AnswerFault("mirelto.bar.search", 10120, "no search");
        else
            m_double.AnswerValue("mirelto.bar.search", c.answer);
        // The same object runs every case, so a value left over shows up: after S10, the fault
        // must leave no sid at all.
        EXPECT_EQ(Search("/astronaut.jpg"), static_cast<SHORT>(c.state)) << c.answer;
        EXPECT_EQ(Sid(), c.sid == "searchid" ? searchIdOfLastRequest() : c.sid) << c.answer;
        EXPECT_EQ(FaceId(0), c.faceId) << c.answer;
        // The token is worked out from the picture and not taken from the answer, so it is there
        // even when the search failed.
        EXPECT_EQ(Token(0), token) << c.answer;
    }
}

TEST_F(FaceSearchTest, NothingIsSentWithoutACompleteFace)
{
    m_server.ServeFile(
        "/empty.jpg", 200, mlt::test::JpegBytes(faces_test::PortraitCanvas(300, 200, {})), mlt::test::kJpegType);
    EXPECT_EQ(Search("/empty.jpg"), static_cast<SHORT>(DetectState::NothingToSend));
    EXPECT_TRUE(m_double.Requests().empty());

    // A picture that does not load still runs the worker, which finds nothing, even right after a picture with
    // faces: the faces of the picture before are not sent again under the new address.
    for (const std::string& address : {m_server.FileAddress("/missing.jpg"), std::string("/etc/passwd"),
             "file://" + m_server.FileAddress("/astronaut.jpg").substr(7), std::string("http://")}) {
        // Puts faces into the object again before each bad address, since otherwise there would be
        // nothing left over to send by mistake.
        ASSERT_EQ(Search("/astronaut.jpg"), static_cast<SHORT>(DetectState::Answered));
        const std::size_t requests = m_double.Requests().size();
        // Init answers S_FALSE for a picture that did not load, yet the worker has started, so the
        // test has to wait for it before it reads anything.
        EXPECT_EQ(m_object->Init(CComBSTR(Utf8ToCString(address).View()), nullptr), S_FALSE) << address;
        EXPECT_EQ(AwaitSearch(), static_cast<SHORT>(DetectState::NothingToSend)) << address;
        // The count of requests is unchanged, so the failed load reached no service call.
        EXPECT_EQ(m_double.Requests().size(), requests) << address;
        EXPECT_EQ(Sid(), "<none>") << address;
        LONG count = -1;
        ASSERT_EQ(m_object->GetFaceCount(&count), S_OK);
        EXPECT_EQ(count, 0) << address;
        CComBSTR valid;
        EXPECT_EQ(m_object->GetValidFace(valid.Receive()), S_FALSE) << address;
        EXPECT_EQ(valid.m_str, nullptr);
    }

    // No address: nothing starts.
    CComPtr<CComObject<CMltFaceDetect>> fresh
        = CComObject<CMltFaceDetect>::Create(kModelFolder, CUrlCache(m_cache.Path()));
    // S_FALSE comes here without a worker, unlike above, so the return value alone does not tell
    // whether a search is running.
    EXPECT_EQ(fresh->Init(nullptr, CComBSTR(u"x")), S_FALSE);
    EXPECT_FALSE(fresh->IsSearching());
    EXPECT_EQ(fresh->GetState(), DetectState::Detecting);
}

TEST_F(FaceSearchTest, ASecondInitWhileSearchingIsRefusedAndTheReleaseCutsTheCallOff)
{
    // Held, the call ends only by the release of the object (or of the hold): never by its silence limit.
    m_double.Hold("mirelto.bar.search");
    ASSERT_EQ(m_object->Init(Address("/astronaut.jpg"), nullptr), S_OK);
    // Waits until the call has reached the double; released earlier, the object might still be
    // loading or detecting, and no call would be cut.
    for (int i = 0; i < kSearchPolls && m_double.Requests().empty(); ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(m_double.Requests().size(), 1u);
    EXPECT_EQ(m_object->GetState(), DetectState::Searching);
    // The refusal must not disturb the running search, whose state stays Searching.
    EXPECT_EQ(m_object->Init(Address("/astronaut.jpg"), nullptr), S_FALSE);
    EXPECT_EQ(m_object->GetState(), DetectState::Searching);

    // The release runs on a thread of its own so that the test can limit the wait. The future of
    // std::async waits for its task when destroyed, which is why a stuck release has to be freed
    // before the test gives up.
    auto release = std::async(std::launch::async, [this] { m_object.Release(); });
    const bool released = mlt::test::EndsWithinPatience(release);
    if (!released)
        m_double.Release("mirelto.bar.search"); // else the test would wait for the call on its way out
    ASSERT_TRUE(released) << "the object waits for the call's answer";
    // The double must see the one connection closed from the other side, which shows that the call
    // was ended and not just left behind.
    EXPECT_TRUE(WaitUntil([this] { return m_double.Held("mirelto.bar.search").hungUp == 1; }, mlt::test::kWaitPatience))
        << "the release cut the call";
}

TEST(FaceSearchIdentity, TheSearchIdIsTheDigestOfTheMachineAndTheTime)
{
    // Pins the time zone, so that a digest built from local time comes out the same on every
    // machine; tzset makes the C library take up the change. The time given is 03:04:05 in UTC.
    const CScopedEnvironment utc("TZ", "UTC");
    tzset();
    EXPECT_EQ(CMltFaceDetect::MakeSearchId(u"AA-BB-CC-DD-EE-FF", 1704164645), "517384465da4bc1a2d540743e74b9987");
    // The well-known MD5 of no input, which shows that an empty range is accepted and that the
    // digits are written in lower case.
    EXPECT_EQ(CMltFaceDetect::Md5HexString("", 0), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(FaceSearchSafety, OnlyTheDispatchInterfaceIsSafeForUntrustedCallers)
{
    const mlt::test::CTempRegistry registry;
    const CTempFolder cache;
    CComPtr<CComObject<CMltFaceDetect>> object
        = CComObject<CMltFaceDetect>::Create(kModelFolder, CUrlCache(cache.Path()));
    // Starts from a value that neither call should give, so that the comparisons prove both were
    // written.
    DWORD supported = 9;
    DWORD enabled = 9;
    EXPECT_EQ(object->SetInterfaceSafetyOptions(
                  IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER, INTERFACESAFE_FOR_UNTRUSTED_CALLER),
        S_OK);
    EXPECT_EQ(object->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, INTERFACESAFE_FOR_UNTRUSTED_CALLER);
    EXPECT_EQ(enabled, INTERFACESAFE_FOR_UNTRUSTED_CALLER);
    // Safety for untrusted data is not offered: asking for it on the supported interface fails
    // with E_FAIL, not with E_NOINTERFACE.
    EXPECT_EQ(object->SetInterfaceSafetyOptions(
                  IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_DATA, INTERFACESAFE_FOR_UNTRUSTED_DATA),
        E_FAIL);
    // Even the object's own dual interface is refused; the options are tied to IDispatch by its
    // exact id.
    for (const IID* other : {&IID_IMltFaceDetect, &IID_IUnknown, &IID_IOleObject}) {
        EXPECT_EQ(object->SetInterfaceSafetyOptions(
                      *other, INTERFACESAFE_FOR_UNTRUSTED_CALLER, INTERFACESAFE_FOR_UNTRUSTED_CALLER),
            E_NOINTERFACE);
        EXPECT_EQ(object->GetInterfaceSafetyOptions(*other, &supported, &enabled), E_NOINTERFACE);
    }
}

} // namespace
