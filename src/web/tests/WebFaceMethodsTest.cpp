// The face data methods against the service double, which recognises a face whose features equal those of a
// named one, one queued face per poll.

#include "Md5.h"
#include "Unicode.h"
#include "WebServiceClient.h"
#include "WebServiceTestSupport.h"

using namespace mlt::test;

namespace {

// Copies the characters only, without a terminating zero, so "ABC" gives three bytes.
std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// The face id and the change time are derived from gid, so a test can work out what to expect: gid
// 3 gives face id 30 and change time 1190000003. Features are plain text here because the double
// compares them for equality.
FaceVectorItem Face(int gid, int x1, int y1, int x2, int y2, const std::string& features)
{
    FaceVectorItem item;
    item.faceId = gid * 10;
    item.gid = gid;
    item.x1 = x1;
    item.y1 = y1;
    item.x2 = x2;
    item.y2 = y2;
    item.changeTime = 1190000000 + gid;
    item.features = Bytes(features);
    return item;
}

// Faces go through the service in steps: an upload returns a vector id for each stored face, and
// that id is what training, confirming, cropping and deleting refer to afterwards. Each test signs
// ann in first and then checks both the records returned and the XML sent. The sign-in outlives a
// single client, so Upload can use one of its own and the test another, both with the same token.
class WebFaceMethodsTest : public WebServiceTest {
protected:
    WebFaceMethodsTest() : m_token(SignIn()) {}

    // A helper that returns a value cannot use ASSERT, so a failed upload is noted and the test
    // goes on; callers that index the result rely on the upload having worked. The call counts
    // among the recorded requests.
    std::vector<FaceVectorIdRecord> Upload(const std::vector<FaceVectorItem>& items)
    {
        CWebServiceClient client(true);
        std::vector<FaceVectorIdRecord> ids;
        EXPECT_EQ(kCallDone, client.UploadFaceVectors(items, ids));
        return ids;
    }

    std::string m_token;
};

TEST_F(WebFaceMethodsTest, UploadFaceVectorsSkipsFlatBoxes)
{
    // The global decides the trainflg member, sent as true here. EmptyListsMakeNoCall leaves it
    // alone and expects false.
    g_trainFlag = 1;
    const std::vector<FaceVectorIdRecord> ids = Upload(
        {Face(1, 100, 200, 300, 400, "ABC"), Face(2, 500, 200, 500, 400, "flat"), Face(3, 10, 20, 30, 40, "DEFG")});
    // The second face has x1 and x2 both at 500 and so no width; it is dropped before sending. The
    // records that come back are therefore to be matched by gid, not by index: ids[1] belongs to
    // gid 3.
    ASSERT_EQ(2u, ids.size());
    EXPECT_EQ(1, ids[0].gid);
    EXPECT_EQ(100, ids[0].x1);
    EXPECT_EQ(200, ids[0].y1);
    EXPECT_EQ(1190000001, ids[0].changeTime);
    EXPECT_EQ(3, ids[1].gid);
    EXPECT_FALSE(ids[0].vectorId.IsEmpty());
    EXPECT_NE(ids[0].vectorId, ids[1].vectorId);

    // Builds the expected entry with its members in alphabetical order, xpos2 before ypos, and
    // with the same change time formula as Face().
    const auto vector = [](int gid, int x1, int y1, int x2, int y2, const std::string& base64) {
        return Struct(Member("gid", Int(gid)) + Member("piclastchangetime", Int(1190000000 + gid))
            + Member("vector", Base64(base64)) + Member("xpos", Int(x1)) + Member("xpos2", Int(x2))
            + Member("ypos", Int(y1)) + Member("ypos2", Int(y2)));
    };
    // Three bytes "ABC" encode to QUJD without padding, while the four of "DEFG" need two padding
    // signs, so both endings of the encoder are covered.
    EXPECT_EQ(CallXml("uploadpvector",
                  Struct(Auth(m_token) + Member("trainflg", Bool(true))
                      + Member("vectors",
                          Array(vector(1, 100, 200, 300, 400, "QUJD") + vector(3, 10, 20, 30, 40, "REVGRw==")))
                      + Ver())),
        OnlyRequest().xml);
}

TEST_F(WebFaceMethodsTest, FeatureRecordsTravelWhole)
{
    // Letters only, so that the double's account of the bytes it decoded is the record itself.
    std::string record(1000, 'A');
    // The factor 7 shares no divisor with 26, so all letters appear before the pattern repeats: A,
    // H, O, V, C and so on. Neighbouring bytes differ, which makes a lost or swapped byte visible.
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<char>('A' + i * 7 % 26);
    Upload({Face(1, 1, 1, 9, 9, record)});
    const CServiceRequest request = OnlyRequest();
    // The closing quote is part of the searched text, so a record that is cut short or runs on is
    // not found.
    EXPECT_NE(std::string::npos, request.params.find("'vector': b'" + record + "'"));
}

TEST_F(WebFaceMethodsTest, EmptyListsMakeNoCall)
{
    CWebServiceClient client(true);
    std::vector<FaceVectorIdRecord> ids;
    std::vector<PersonIdRecord> persons;
    EXPECT_EQ(kCallDone, client.UploadFaceVectors({}, ids));
    EXPECT_EQ(kCallDone, client.TrainFaceVectors({}, persons));
    EXPECT_EQ(kCallDone, client.ConfirmRecognition({}));
    EXPECT_EQ(kCallDone, client.UploadFaceImages({}));
    EXPECT_EQ(kCallDone, client.DeleteVectors({}));
    // A person id of 0 is treated like an empty list: nothing to delete, and success without a
    // call.
    EXPECT_EQ(kCallDone, client.DeleteFaceName(0));
    EXPECT_TRUE(m_double.Requests().empty());

    // Only flat boxes: the call is made all the same, without vectors.
    EXPECT_EQ(kCallDone, client.UploadFaceVectors({Face(4, 5, 5, 5, 9, "x")}, ids));
    // The box is 4 high, but its x1 and x2 are both 5; no width is enough to count as flat.
    EXPECT_TRUE(ids.empty());
    // OnlyRequest() also confirms that none of the six calls above reached the service.
    EXPECT_EQ(
        CallXml("uploadpvector", Struct(Auth(m_token) + Member("trainflg", Bool(false)) + Ver())), OnlyRequest().xml);
}

TEST_F(WebFaceMethodsTest, NamedFacesAreRecognisedPollByPoll)
{
    const std::vector<FaceVectorIdRecord> named = Upload({Face(1, 1, 1, 9, 9, "anna"), Face(2, 1, 1, 9, 9, "ben")});
    CWebServiceClient client(true);
    std::vector<PersonIdRecord> persons;
    // The persons come back in the order of the names given, which the checks on persons[0] and
    // persons[1] use.
    ASSERT_EQ(kCallDone, client.TrainFaceVectors({{named[0].vectorId, u"安娜"}, {named[1].vectorId, u"Ben"}}, persons));
    ASSERT_EQ(2u, persons.size());
    EXPECT_EQ(CString(u"安娜"), persons[0].personName);
    EXPECT_NE(0, persons[0].personId);
    EXPECT_NE(persons[0].personId, persons[1].personId);

    // Gid 3 has the same features as the named "ben" and must be recognised; "eve" matches nobody
    // and must give no result.
    const std::vector<FaceVectorIdRecord> unknown = Upload({Face(3, 1, 1, 9, 9, "ben"), Face(4, 1, 1, 9, 9, "eve")});
    // The service works through its queue one face per poll: the two named, then the two new ones.
    std::vector<RecognitionResult> results;
    // The return value is 1 while the service still has faces queued and 0 once it is through. The
    // first two polls use up the faces that were named, so they bring no result.
    EXPECT_EQ(1, client.GetRecognition(false, results));
    EXPECT_EQ(1, client.GetRecognition(false, results));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(1, client.GetRecognition(false, results));
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(unknown[0].vectorId, results[0].vectorId);
    EXPECT_EQ(persons[1].personId, results[0].personId);
    EXPECT_EQ(CString(u"Ben"), results[0].personName);
    // The fourth poll takes "eve" off the queue: no match, and nothing left to do.
    EXPECT_EQ(0, client.GetRecognition(false, results));
    // Nothing new, unless all results are asked for again (after a sign-in).
    EXPECT_EQ(0, client.GetRecognition(false, results));
    EXPECT_EQ(1u, results.size());
    EXPECT_EQ(0, client.GetRecognition(true, results));
    // Results are added to the list, never replaced: the match for "ben" is delivered again beside
    // the one already held, 1 and 1.
    EXPECT_EQ(2u, results.size());

    const std::vector<CServiceRequest> requests = m_double.Requests();
    // Request 0 is the first upload, 1 the training, 2 the second upload and 3 the first poll. The
    // Chinese name is written as its six UTF-8 bytes, the form in which it has to travel.
    EXPECT_EQ(
        CallXml("trainpvector",
            Struct(Auth(m_token)
                + Member("trains",
                    Array(Struct(Member("personname", Str("\xe5\xae\x89\xe5\xa8\x9c"))
                              + Member("vid", Str(WideToUtf8(named[0].vectorId))))
                        + Struct(Member("personname", Str("Ben")) + Member("vid", Str(WideToUtf8(named[1].vectorId))))))
                + Ver())),
        requests.at(1).xml);
    EXPECT_EQ(CallXml("getrecog", Struct(Auth(m_token) + Member("getall", Bool(false)) + Ver())), requests.at(3).xml);
    EXPECT_EQ(CallXml("getrecog", Struct(Auth(m_token) + Member("getall", Bool(true)) + Ver())), requests.back().xml);
}

TEST_F(WebFaceMethodsTest, RecognitionAnswersOfAnotherShape)
{
    struct Case {
        std::string answer;
        int result;
        std::size_t count;
    };
    // A missing running member reads as finished, but a number in its place is a fault, and so is
    // a missing resultlist. Where the second entry is bad, the first has already been added and
    // stays, hence the count of 1.
    const Case cases[] = {
        {"{'resultlist': [], 'running': True}", 1, 0},
        {"{'resultlist': [], 'running': False}", 0, 0},
        {"{'resultlist': [{'vid': 'V1', 'personid': 4, 'personname': '" + std::string(30, 'p') + "'}]}", 0, 1},
        {"{'running': True}", kCallFault, 0},
        {"{'resultlist': [{'vid': 'V1'}, {'vid': 2}], 'running': True}", kCallFault, 1},
        {"{'resultlist': [], 'running': 1}", kCallFault, 0},
        {"[]", kCallFault, 0},
    };
    for (const Case& c : cases) {
        m_double.AnswerValue("mirelto.client.getrecog", c.answer);
        CWebServiceClient client(true);
        std::vector<RecognitionResult> results;
        EXPECT_EQ(c.result, client.GetRecognition(true, results)) << c.answer;
        EXPECT_EQ(c.count, results.size()) << c.answer;
    }
    // The loop compares only return values and counts. The long name is answered once more to see
    // its 30 characters cut to 20.
    m_double.AnswerValue("mirelto.client.getrecog",
        "{'resultlist': [{'vid': 'V1', 'personid': 4, 'personname': '" + std::string(30, 'p') + "'}]}");
    CWebServiceClient client(true);
    std::vector<RecognitionResult> results;
    client.GetRecognition(true, results);
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(CString(std::u16string(20, u'p')), results[0].personName);
    EXPECT_EQ(4, results[0].personId);
}

TEST_F(WebFaceMethodsTest, IsTraining)
{
    CWebServiceClient client(true);
    // A value the call never yields, so the 0 below must have been written by it.
    std::int32_t training = 7;
    ASSERT_EQ(kCallDone, client.IsTraining(training));
    EXPECT_EQ(0, training);
    m_double.Service("set_account", "{'name': 'ann', 'training': True}");
    ASSERT_EQ(kCallDone, client.IsTraining(training));
    EXPECT_EQ(1, training);
    EXPECT_EQ(CallXml("istrain", Struct(Auth(m_token) + Ver())), m_double.Requests().at(0).xml);

    m_double.AnswerValue("mirelto.client.istrain", "{'training': True}");
    training = 7;
    EXPECT_EQ(kCallFault, client.IsTraining(training));
    // On a fault the output keeps what the caller had in it.
    EXPECT_EQ(7, training);
}

TEST_F(WebFaceMethodsTest, ConfirmUploadCropsAndDelete)
{
    const std::vector<FaceVectorIdRecord> ids = Upload({Face(1, 1, 1, 9, 9, "a"), Face(2, 1, 1, 9, 9, "b")});
    const std::string first = WideToUtf8(ids[0].vectorId);
    const std::string second = WideToUtf8(ids[1].vectorId);
    CWebServiceClient client(true);
    std::vector<PersonIdRecord> persons;
    // Only the first face gets a name. The second stays unnamed and takes the rejected
    // confirmation and the crop, so the two can be told apart in the state.
    ASSERT_EQ(kCallDone, client.TrainFaceVectors({{ids[0].vectorId, u"Ann"}}, persons));
    ASSERT_EQ(kCallDone, client.ConfirmRecognition({{ids[0].vectorId, true}, {ids[1].vectorId, false}}));
    FaceImageItem crop;
    crop.vectorId = ids[1].vectorId;
    crop.image = Bytes("JPEG");
    ASSERT_EQ(kCallDone, client.UploadFaceImages({crop}));
    const std::string state = m_double.Service("state", "{'what': 'vectors'}");
    // All three values must stand side by side in one entry: the crop was stored with the very
    // face whose recognition was denied.
    EXPECT_NE(std::string::npos, state.find("'face': b'JPEG', 'train': False, 'confirmed': False"));
    EXPECT_NE(std::string::npos, state.find("'confirmed': True"));
    // The name has to be deleted while the person still exists; the same call after it is the one
    // expected to fail.
    ASSERT_EQ(kCallDone, client.DeleteFaceName(persons[0].personId));
    ASSERT_EQ(kCallDone, client.DeleteVectors({ids[0].vectorId, ids[1].vectorId}));
    EXPECT_EQ("{}", m_double.Service("state", "{'what': 'vectors'}"));
    // The person is gone: deleting it again is the service's fault, only logged.
    EXPECT_EQ(kCallFault, client.DeleteFaceName(persons[0].personId));
    EXPECT_TRUE(Shown().empty());

    const std::vector<CServiceRequest> requests = m_double.Requests();
    // Upload and training come first, so the confirmation is request 2; the refused second
    // DeleteFaceName is the seventh.
    ASSERT_EQ(7u, requests.size());
    EXPECT_EQ(CallXml("confirmrecog",
                  Struct(Auth(m_token) + Ver()
                      + Member("vids",
                          Array(Struct(Member("check", Bool(true)) + Member("vid", Str(first)))
                              + Struct(Member("check", Bool(false)) + Member("vid", Str(second))))))),
        requests[2].xml);
    EXPECT_EQ(
        CallXml("uploadface",
            Struct(Auth(m_token)
                + Member("faces", Array(Struct(Member("faceimage", Base64("SlBFRw==")) + Member("vid", Str(second)))))
                + Ver())),
        requests[3].xml);
    EXPECT_EQ(CallXml("deletefacename", Struct(Auth(m_token) + Member("id", Int(persons[0].personId)) + Ver())),
        requests[4].xml);
    EXPECT_EQ(CallXml("delvector", Struct(Auth(m_token) + Ver() + Member("vids", Array(Str(first) + Str(second))))),
        requests[5].xml);
}

TEST_F(WebFaceMethodsTest, AnswersOfAnotherShape)
{
    CWebServiceClient client(true);
    // The prepared answer does not depend on the request: two entries come back for one face. The
    // second has text for its gid, which ends the reading with the first entry kept.
    m_double.AnswerValue("mirelto.client.uploadpvector", "[{'vid': 'V1', 'gid': 1}, {'vid': 'V2', 'gid': 'two'}]");
    std::vector<FaceVectorIdRecord> ids;
    EXPECT_EQ(kCallFault, client.UploadFaceVectors({Face(1, 1, 1, 9, 9, "a")}, ids));
    EXPECT_EQ(1u, ids.size());
    // A single struct is not accepted in place of a list, so no person is added.
    m_double.AnswerValue("mirelto.client.trainpvector", "{'personid': 1}");
    std::vector<PersonIdRecord> persons;
    EXPECT_EQ(kCallFault, client.TrainFaceVectors({{u"V1", u"Ann"}}, persons));
    EXPECT_TRUE(persons.empty());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(WebFaceMethodsTest, StarSearchSendsTheFacesWithFeaturesAndCrops)
{
    StarSearchRequest request;
    request.searchId = "0123456789abcdef0123456789abcdef";
    request.picturePath = u"/home/ann/图片/a.jpg";
    // Only faces with both features and a crop are sent, which leaves the first and the last. An
    // empty position is no reason to drop one.
    request.faces = {{u"0100,0200", Bytes("FEAT"), Bytes("JPEG")}, {u"0300,0400", {}, Bytes("crop only")},
        {u"", Bytes("features only"), {}}, {u"", Bytes("NEXT"), Bytes("CROP")}};
    std::string session;
    ASSERT_EQ(kCallDone, CWebServiceClient(true).SearchStars(request, session));
    EXPECT_FALSE(session.empty());

    const CServiceRequest sent = OnlyRequest();
    EXPECT_EQ("mirelto.bar.search", sent.method);
    // The token covers the record's head as if the rest of its slot were zeros.
    std::vector<unsigned char> slot(10250, 0);
    std::copy_n("FEAT", 4, slot.begin());
    const std::string token = Md5Digest().hexDigest(slot.data(), slot.size());
    const std::string path = "'/home/ann/图片/a.jpg'";
    // The comparison stops right after the opening quote of the second md5, 26 characters from
    // where that face begins, so the second token itself is not compared. The path goes out
    // unencoded and three times over, and the struct starts with it: no sign-in token is sent with
    // a search.
    EXPECT_EQ("[{'htmlurl': " + path + ", 'imgpath': " + path + ", 'imgurl': " + path
            + ", 'searchid': '0123456789abcdef0123456789abcdef', 'vectors': [{'face': b'JPEG', 'md5': '" + token
            + "', 'point1': '0100,0200', 'vector': b'FEAT'}, {'face': b'CROP', 'md5': '",
        sent.params.substr(0, sent.params.find("{'face': b'CROP', 'md5': '") + 26));
    // The closing brackets are searched for too, so no further face may follow the last one.
    EXPECT_NE(std::string::npos, sent.params.find("'point1': '', 'vector': b'NEXT'}]}]"));
}

TEST_F(WebFaceMethodsTest, StarSearchAnswers)
{
    StarSearchRequest request;
    request.searchId = "0123456789abcdef0123456789abcdef";
    request.faces = {{u"0000,0000", Bytes("F"), Bytes("C")}};
    struct Case {
        const char* answer; // empty: a fault
        int result;
        std::string session;
    };
    // An empty sid is still a success and overwrites the session. A number in its place, or a
    // fault, leaves "before" untouched.
    for (const Case& c : {Case{"{'sid': 'S77', 'vecid': []}", kCallDone, "S77"}, Case{"{'sid': ''}", kCallDone, ""},
             Case{"{'sid': 5}", kCallFault, "before"}, Case{"", kCallFault, "before"}}) {
        SCOPED_TRACE(c.answer);
        if (*c.answer)
            m_double.AnswerValue("mirelto.bar.search", c.answer);
        else
            m_double.AnswerFault("mirelto.bar.search", 10120, "no search");
        std::string session = "before";
        EXPECT_EQ(c.result, CWebServiceClient(true).SearchStars(request, session));
        EXPECT_EQ(c.session, session);
    }
    EXPECT_TRUE(Shown().empty());

    // Nothing to send: no call.
    m_double.Reset();
    request.faces = {{u"", {}, Bytes("C")}};
    std::string session;
    // A crop without features leaves no face to send. The result is kCallFailed rather than
    // kCallFault, since no service answered.
    EXPECT_EQ(kCallFailed, CWebServiceClient(true).SearchStars(request, session));
    // The loop above made calls; Reset() comes before this part so that they do not count here.
    EXPECT_TRUE(m_double.Requests().empty());
}

} // namespace
