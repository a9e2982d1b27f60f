// The face data jobs against the service double and a catalogue of the test's own: what each job sends, what
// it writes back, and that nothing is marked in the catalogue unless the service's answer covered it.

#include "CatalogCaches.h"
#include "FaceTestData.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "Sync.h"
#include "TestSupport.h"
#include "TransferFaceJobs.h"
#include "TransferManager.h"
#include "Unicode.h"
#include "WebServiceClient.h"
#include "WebServiceTestSupport.h"
#include "WindowMessages.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

namespace {

using mlt::test::CServiceDouble;
using AfterReply = CServiceDouble::AfterReply;

// The number and change time of the one web picture. The expected request texts and the scripted
// answers below repeat 700 and 1234 as literals, so a change here has to be made there too.
constexpr int kPictureGid = 700;
constexpr int kPictureTime = 1234;

// A catalogue of one picture of 2000 x 1000 pixels with a web id and twelve faces, and a signed-in account on
// the double.
class FaceDataSyncTest : public mlt::test::WebServiceTest {
protected:
    void SetUp() override
    {
        ::setenv("MIRELTO_DATA_DIR", WideToUtf8(m_folder.Path()).c_str(), 1);
        // Has to follow the environment variable, and to precede the catalogue, which would
        // otherwise be created in the folder worked out earlier.
        RecomputeProgramFolder();
        // The caches are global; entries left by an earlier test would mix with this test's
        // catalogue.
        EmptyCatalogCaches();
        CreateMainCatalog();
        ASSERT_EQ(1, g_mainCatalog->CreateSchemaAndOpenBlobs());
        const int picture
            = g_mainCatalog->ImportPictureFiles({u"/p/a.jpg", u"2007-10-01", u"2007-10-1 8:5:3"}, FALSE, FALSE);
        // The size is set in the cache by hand. The boxes go to the service in ten-thousandths of
        // the picture's width and height, so the expected numbers depend on these two values.
        g_pictureInfoCache.at(picture)->width = 2000;
        g_pictureInfoCache.at(picture)->height = 1000;
        std::vector<TestFace> faces;
        for (int seed = 1; seed <= 12; ++seed)
            faces.push_back(MakeTestFace(seed));
        ASSERT_EQ(1, g_mainCatalog->StoreFaces(picture, ToStore(faces)));
        // Gives the local picture its number and change time on the service, which go out with
        // every face and by which an answer is matched to it.
        g_mainCatalog->Execute(u"insert into WEB_PICTURE_INFO (PIC_GID, PIC_ID, PIC_MODYTIME) values (?, ?, ?)",
            {kPictureGid, picture, kPictureTime});
        // Reads the row ids in ascending order, so that m_faces[0] is the face of seed 1, which
        // the tests call face 1.
        for (CSQLite3Cursor row = g_mainCatalog->Query("select ID from TRAIN_INFO order by ID"); !row.AtEnd();
             row.Step())
            m_faces.push_back(row.FieldInt(0));
        SignIn();
        m_catalog = std::make_unique<CPictureCatalog>();
    }

    // Undoes SetUp from the end: the worker's catalogue object goes before the main catalogue, and
    // the caches are emptied so that nothing reaches the next test.
    void TearDown() override
    {
        m_catalog.reset();
        DestroyMainCatalog();
        EmptyCatalogCaches();
        ::unsetenv("MIRELTO_DATA_DIR");
    }

    // Runs the job on a worker's catalogue object and a client of its own; the stop is asked as the function
    // says.
    int Run(
        const std::function<int(CFaceDataSync&)>& job, std::function<bool()> stop = [] { return false; })
    {
        // The client is declared before the sync object that uses it, so it is destroyed after it.
        CWebServiceClient client(true);
        CFaceDataSync sync(*m_catalog, client, std::move(stop));
        return job(sync);
    }

    // Hands out the ids in order, as the manager's queue does.
    static CFaceDataSync::BatchSource Queue(std::vector<int> ids, int* batchesTaken = nullptr)
    {
        // Shared and not captured by value: the source may be copied as a function object, and all
        // copies must go on from the same place in the queue.
        auto position = std::make_shared<std::size_t>(0);
        return [ids = std::move(ids), position, batchesTaken](std::size_t count) {
            // Limited to the ids left: with 12 ids and a count of 10 the calls give 10, 2 and then
            // none. An empty batch tells the job that the queue is done.
            const std::size_t end = std::min(ids.size(), *position + count);
            std::vector<int> batch(
                ids.begin() + static_cast<std::ptrdiff_t>(*position), ids.begin() + static_cast<std::ptrdiff_t>(end));
            *position = end;
            // The empty batch at the end is not counted, so the number is that of batches with
            // work in them. The stop test uses it to see that the first batch has been taken.
            if (batchesTaken && !batch.empty())
                ++*batchesTaken;
            return batch;
        };
    }

    // The assignments become part of the SQL text, so pass literals only; the face id is bound as
    // a parameter.
    void SetTraining(int face, const char16_t* assignments)
    {
        g_mainCatalog->Execute(CString(u"update TRAIN_INFO set ") + assignments + u" where ID = ?", {face});
    }
    // "V_ID V_FUP V_ACT V_STATUS" of the face, or "" when its row is gone.
    std::string Training(int face)
    {
        CSQLite3Cursor row = g_mainCatalog->Query(
            "select V_ID || ' ' || V_FUP || ' ' || V_ACT || ' ' || V_STATUS from TRAIN_INFO where ID = ?", {face});
        return row.AtEnd() ? std::string() : std::string(row.FieldText(0));
    }
    // The part before the first space. For a face whose row is gone the text is empty and so is
    // the result.
    std::string VectorId(int face) { return Training(face).substr(0, Training(face).find(' ')); }
    // The double's vectors as one text in the notation of its own literals; the tests search it
    // for fragments.
    std::string VectorsOnService() { return m_double.Service("state", "{'what': 'vectors'}"); }

    // A fresh account on the double holding the vectors of the faces, whose ids the catalogue holds; every face
    // otherwise new.
    void FreshVectors(const std::vector<int>& faces)
    {
        // The reset discards the account along with the scripted answers, so a sign-in has to
        // follow. Callers script their faults after this method, otherwise the reset would drop
        // them.
        m_double.Reset();
        SignIn();
        // A face without a vector id holds the text 'NULL', not an SQL null; this is also what the
        // tests compare with.
        g_mainCatalog->Execute(u"update TRAIN_INFO set V_ID = 'NULL', V_FUP = 0, V_ACT = 0, V_STATUS = 0");
        ASSERT_EQ(kTransferCodeNone, Run([&](CFaceDataSync& sync) { return sync.UploadVectors(Queue(faces)); }));
    }

    // The catalogue object handed to the jobs, separate from the main catalogue through which the
    // tests prepare and check the data.
    std::unique_ptr<CPictureCatalog> m_catalog;
    // Row ids of the twelve faces in ascending order.
    std::vector<int> m_faces;

private:
    mlt::test::CTempFolder m_folder;
};

TEST_F(FaceDataSyncTest, VectorsGoUpWithTheirBoxAndRecordAndComeBackAsVectorIds)
{
    // Shows up in the request as 'trainflg': True.
    g_trainFlag = 1;
    // Face 2 is flat in ten-thousandths; face 3 has a record the feature file does not hold.
    g_mainCatalog->Execute(u"update PIC_PER_RELATION set PIC_PER_POSX2 = PIC_PER_POSX1 where ID = ?", {m_faces[1]});
    // An offset far past the end of the feature file, so the record cannot be read.
    g_mainCatalog->Execute(u"update PIC_PER_RELATION set PIC_CHARA_OFFSET = 99999999 where ID = ?", {m_faces[2]});
    int batches = 0;
    EXPECT_EQ(kTransferCodeNone, Run([&](CFaceDataSync& sync) {
        // All four go into one batch: the two faces that cannot be sent must neither stop the job
        // nor hold back the face after them.
        return sync.UploadVectors(Queue({m_faces[0], m_faces[1], m_faces[2], m_faces[3]}, &batches));
    }));
    EXPECT_EQ(1, batches);

    const std::vector<mlt::test::CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(1u, requests.size());
    // Face 1's box (10, 20)-(50, 70) of 2000 x 1000 pixels, face 4's (40, 20)-(80, 70).
    const std::string& params = requests[0].params;
    EXPECT_NE(std::string::npos, params.find("'trainflg': True"));
    EXPECT_NE(std::string::npos, params.find("'gid': 700, 'piclastchangetime': 1234, 'vector': b'\\xff\\xff\\xff\\xff"))
        << params.substr(0, 400);
    // Face 1 in ten-thousandths: x 10 and 50 of 2000 give 50 and 250, y 20 and 70 of 1000 give 200
    // and 700.
    EXPECT_NE(std::string::npos, params.find("'xpos': 50, 'xpos2': 250, 'ypos': 200, 'ypos2': 700"));
    // Face 4: x 40 and 80 of 2000 give 200 and 400, with the same y as face 1.
    EXPECT_NE(std::string::npos, params.find("'xpos': 200, 'xpos2': 400, 'ypos': 200, 'ypos2': 700"));
    // The left edges of the two skipped faces would be 100 for face 2 (x 20) and 150 for face 3 (x
    // 30). The comma keeps the search from matching a longer number.
    EXPECT_EQ(std::string::npos, params.find("'xpos': 100,")) << "the flat face is not sent";
    EXPECT_EQ(std::string::npos, params.find("'xpos': 150,")) << "a face without its record is not sent";

    EXPECT_EQ('V', VectorId(m_faces[0])[0]);
    EXPECT_EQ('V', VectorId(m_faces[3])[0]);
    // Each face gets an id of its own, so the answer was not written to all faces of the picture
    // alike.
    EXPECT_NE(VectorId(m_faces[0]), VectorId(m_faces[3]));
    EXPECT_EQ("NULL", VectorId(m_faces[1]));
    EXPECT_EQ("NULL", VectorId(m_faces[2]));
    EXPECT_NE(std::string::npos, VectorsOnService().find("'vector': b'\\xff\\xff\\xff\\xff"))
        << "the double holds the record's bytes";
}

// What the vector job writes back for each answer of the service.
TEST_F(FaceDataSyncTest, VectorIdsAreWrittenOnlyForFacesTheAnswerNamed)
{
    // A complete HTTP reply, with a length that fits its nine bytes, whose body cannot be read as
    // an answer. It counts as a transport failure, not as a service fault.
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n<bad xml>";
    struct Case {
        const char* name;
        std::function<void(CServiceDouble&)> script;
        int result;
        std::vector<std::string> vectorIds; // of faces 1 and 2
    };
    const std::vector<Case> cases = {
        {"answered", [](CServiceDouble&) {}, kTransferCodeNone, {"V", "V"}},
        {"fault", [](CServiceDouble& d) { d.AnswerFault("mirelto.client.uploadpvector", 10400, "busy"); },
            kTransferServiceFault, {"NULL", "NULL"}},
        {"dropped", [](CServiceDouble& d) { d.AnswerRaw("mirelto.client.uploadpvector", "", AfterReply::Close); },
            kTransferTransportFailed, {"NULL", "NULL"}},
        {"unreadable", [&](CServiceDouble& d) { d.AnswerRaw("mirelto.client.uploadpvector", reply); },
            kTransferTransportFailed, {"NULL", "NULL"}},
        {"other pictures and corners",
            [](CServiceDouble& d) {
                // Each entry misses face 1 in one value: the picture number (701), the left edge
                // (51 for 50) or the change time (1235 for 1234). Were any of the three left out
                // of the comparison, an id would be written here. The job still succeeds.
                d.AnswerValue("mirelto.client.uploadpvector",
                    "[{'vid': 'x1', 'gid': 701, 'xpos': 50, 'ypos': 200, 'piclastchangetime': 1234},"
                    " {'vid': 'x2', 'gid': 700, 'xpos': 51, 'ypos': 200, 'piclastchangetime': 1234},"
                    " {'vid': 'x3', 'gid': 700, 'xpos': 50, 'ypos': 200, 'piclastchangetime': 1235}]");
            },
            kTransferCodeNone, {"NULL", "NULL"}},
        {"second face only",
            [](CServiceDouble& d) {
                // 100 is the left edge of face 2: x 20 of 2000 pixels. Face 1 is not in the answer
                // and keeps 'NULL' although it was sent in the same batch.
                d.AnswerValue("mirelto.client.uploadpvector",
                    "[{'vid': 'only', 'gid': 700, 'xpos': 100, 'ypos': 200, 'piclastchangetime': 1234}]");
            },
            kTransferCodeNone, {"NULL", "only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before wrote; the first case gives both faces an id.
        SetTraining(m_faces[0], u"V_ID = 'NULL'");
        SetTraining(m_faces[1], u"V_ID = 'NULL'");
        m_double.Reset();
        SignIn();
        // After the reset and the sign-in, so that the script stays in place and meets only the
        // upload.
        c.script(m_double);
        EXPECT_EQ(c.result, Run([&](CFaceDataSync& sync) {
            return sync.UploadVectors(Queue({m_faces[0], m_faces[1]}));
        }));
        // Compares beginnings only: the double makes up its ids, so "V" stands for any of them,
        // while "NULL" and "only" are compared in full length.
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_EQ(c.vectorIds[i], VectorId(m_faces[i]).substr(0, c.vectorIds[i].size()));
    }
}

TEST_F(FaceDataSyncTest, AStopIsSeenBetweenBatchesAndTheBatchInFlightIsFinished)
{
    // Declared outside the call because the queue counts in it and the stop function reads it: the
    // stop is asked as soon as the first batch has been handed out.
    int batches = 0;
    EXPECT_EQ(kTransferCodeNone,
        Run([&](CFaceDataSync& sync) { return sync.UploadVectors(Queue(m_faces, &batches)); },
            [&batches] { return batches > 0; }));
    // The job asks for no second batch, and ending on a stop is no error: the result is the same
    // as for a finished queue.
    EXPECT_EQ(1, batches);
    // The first batch has its ids, the rest is untouched. The number of characters compared is 1
    // for "V" and 4 for "NULL"; its bound of 10 has to agree with kVectorBatch.
    for (std::size_t i = 0; i < m_faces.size(); ++i)
        EXPECT_EQ(i < CFaceDataSync::kVectorBatch ? "V" : "NULL", VectorId(m_faces[i]).substr(0, i < 10 ? 1 : 4)) << i;
}

TEST_F(FaceDataSyncTest, CropsAreMarkedSentOnlyWhenTheServiceTookThem)
{
    const std::vector<int> faces{m_faces[0], m_faces[1], m_faces[2]};
    // Face 3's crop range lies past the face file's end.
    g_mainCatalog->Execute(u"update PIC_PER_RELATION set PIC_FACE_OFFSET = 99999999 where ID = ?", {m_faces[2]});

    struct Case {
        const char* name;
        std::function<void(CServiceDouble&)> script;
        int result;
        const char* marks; // V_FUP of faces 1 to 3
    };
    // The answered case has to stay last, because the check after the loop reads the crops it left
    // on the double.
    const std::vector<Case> cases = {
        {"fault", [](CServiceDouble& d) { d.AnswerFault("mirelto.client.uploadface", 10400, "busy"); },
            kTransferServiceFault, "000"},
        {"dropped", [](CServiceDouble& d) { d.AnswerRaw("mirelto.client.uploadface", "", AfterReply::Close); },
            kTransferTransportFailed, "000"},
        {"answered", [](CServiceDouble&) {}, kTransferCodeNone, "110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the three faces new vectors on the service and sets V_FUP back to 0, so the marks
        // can come only from this case.
        FreshVectors(faces);
        c.script(m_double);
        // Face 3 cannot supply its crop, which is no error for the job: the others are sent and
        // the result stays that of the service call.
        EXPECT_EQ(c.result, Run([&](CFaceDataSync& sync) { return sync.UploadCrops(Queue(faces)); }));
        // One digit for each face in order: "110" means that faces 1 and 2 are marked and face 3
        // is not.
        std::string marks;
        for (int face : faces)
            marks += std::to_string(g_mainCatalog->QueryInt("select V_FUP from TRAIN_INFO where ID = ?", {face}));
        EXPECT_EQ(c.marks, marks);
    }
    EXPECT_NE(std::string::npos, VectorsOnService().find("'face': b'\\x01\\x00\\x00\\x00")) << "face 1's crop";
}

TEST_F(FaceDataSyncTest, TrainingNamesVectorsAfterTheirPersonsAndLeavesUnnamedFacesMarked)
{
    ASSERT_EQ(kTransferCodeNone, Run([&](CFaceDataSync& sync) {
        return sync.UploadVectors(Queue({m_faces[0], m_faces[1]}));
    }));
    PersonRecord ann{0, u"Ann", {}, 0};
    // AddPerson fills in the person's id, which the next statement needs.
    g_mainCatalog->AddPerson(ann);
    // Only face 1 gets a person; face 2 is marked for training as well but stays unnamed.
    g_mainCatalog->Execute(u"update PIC_PER_RELATION set PER_ID = ? where ID = ?", {ann.personId, m_faces[0]});
    SetTraining(m_faces[0], u"V_ACT = 1");
    SetTraining(m_faces[1], u"V_ACT = 1");
    // Both vectors are handed to Train, so leaving out the unnamed face is up to the job.
    const std::vector<CString> vectors{Utf8ToCString(VectorId(m_faces[0])), Utf8ToCString(VectorId(m_faces[1]))};

    m_double.AnswerFault("mirelto.client.trainpvector", 10400, "busy");
    EXPECT_EQ(kTransferServiceFault, Run([&](CFaceDataSync& sync) { return sync.Train(vectors); }));
    // What follows the vector id is V_FUP, V_ACT and V_STATUS. After the fault V_ACT is still 1,
    // so the face remains marked for a later try.
    EXPECT_EQ(" 0 1 0", Training(m_faces[0]).substr(VectorId(m_faces[0]).size()));

    m_double.Reset();
    SignIn();
    // The answer pairs the person's name with the id on the service, which the job stores in the
    // catalogue.
    m_double.AnswerValue("mirelto.client.trainpvector", "[{'personname': 'Ann', 'personid': 4711}]");
    EXPECT_EQ(kTransferCodeNone, Run([&](CFaceDataSync& sync) { return sync.Train(vectors); }));
    // The last request is the training call; it must not contain face 2's vector.
    EXPECT_EQ(std::string::npos, m_double.Requests().back().params.find(WideToUtf8(vectors[1])))
        << "a face without a person is not trained";
    // Face 1 has its mark cleared and the status set to 1; face 2 keeps its mark, so it can be
    // trained once it is named.
    EXPECT_EQ(" 0 0 1", Training(m_faces[0]).substr(VectorId(m_faces[0]).size()));
    EXPECT_EQ(" 0 1 0", Training(m_faces[1]).substr(VectorId(m_faces[1]).size()));
    EXPECT_EQ(4711, g_mainCatalog->GetPersonWebId(u"Ann"));
}

TEST_F(FaceDataSyncTest, ConfirmationsAndDeletionsChangeTheCatalogueOnlyAfterTheServiceTookThem)
{
    const std::vector<int> faces{m_faces[0], m_faces[1], m_faces[2]};
    // The action and status of faces 1 and 2 after their vector ids; whether face 3's row is there.
    const auto actions = [&] {
        // Three parts divided by bars. " 0 2 0| 0 3 0|V" means that the actions of faces 1 and 2
        // are still pending and face 3's row exists; the last part is empty when the row is gone.
        return Training(faces[0]).substr(VectorId(faces[0]).size()) + "|"
            + Training(faces[1]).substr(VectorId(faces[1]).size()) + "|" + Training(faces[2]).substr(0, 1);
    };

    struct Case {
        const char* name;
        std::function<void(CServiceDouble&)> script;
        int result;
        std::string state;
    };
    // The answered case must come last: it removes face 3's row, without which no later case could
    // start from the same state.
    const std::vector<Case> cases = {
        {"fault",
            [](CServiceDouble& d) {
                // Both calls are scripted because the case runs Confirm and Delete one after the
                // other, and each has to fail in the same way.
                d.AnswerFault("mirelto.client.confirmrecog", 10400, "busy");
                d.AnswerFault("mirelto.client.delvector", 10400, "busy");
            },
            kTransferServiceFault, " 0 2 0| 0 3 0|V"},
        {"dropped",
            [](CServiceDouble& d) {
                d.AnswerRaw("mirelto.client.confirmrecog", "", AfterReply::Close);
                d.AnswerRaw("mirelto.client.delvector", "", AfterReply::Close);
            },
            kTransferTransportFailed, " 0 2 0| 0 3 0|V"},
        {"answered", [](CServiceDouble&) {}, kTransferCodeNone, " 0 0 2| 0 0 3|"},
    };
    // Declared outside the loop, as the check after it looks for the vector deleted by the last
    // case.
    CString gone;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshVectors(faces);
        // Sets one pending action for each face. Once the service has agreed, actions 2 and 3 turn
        // into statuses 2 and 3, while action 4 ends with the row being deleted.
        SetTraining(faces[0], u"V_ACT = 2");
        SetTraining(faces[1], u"V_ACT = 3");
        SetTraining(faces[2], u"V_ACT = 4");
        // The ids are read anew in each case, since FreshVectors has just replaced them.
        const CString off = Utf8ToCString(VectorId(faces[0]));
        const CString on = Utf8ToCString(VectorId(faces[1]));
        gone = Utf8ToCString(VectorId(faces[2]));
        c.script(m_double);
        EXPECT_EQ(c.result, Run([&](CFaceDataSync& sync) { return sync.Confirm({off}, {on}); }));
        EXPECT_EQ(c.result, Run([&](CFaceDataSync& sync) { return sync.Delete({gone}); }));
        EXPECT_EQ(c.state, actions());
    }
    // Looks at the double after the answered case: the deleted vector is gone, and of the two
    // confirmed ones one is stored as True and one as False.
    EXPECT_EQ(std::string::npos, VectorsOnService().find("'" + WideToUtf8(gone) + "'"));
    EXPECT_NE(std::string::npos, VectorsOnService().find("'confirmed': True"));
    EXPECT_NE(std::string::npos, VectorsOnService().find("'confirmed': False"));
}

TEST_F(FaceDataSyncTest, RecognitionResultsNameTheirFaces)
{
    ASSERT_EQ(kTransferCodeNone, Run([&](CFaceDataSync& sync) { return sync.UploadVectors(Queue({m_faces[0]})); }));
    const std::string vector = VectorId(m_faces[0]);
    // Left open at the end on purpose: the case that uses it adds the 'running' entry and the
    // closing brace.
    const std::string result = "{'resultlist': [{'vid': '" + vector + "', 'personid': 9, 'personname': 'Bo'}], ";

    struct Case {
        const char* name;
        std::function<void(CServiceDouble&)> script;
        CFaceDataSync::RecognitionPoll poll;
        bool named;
    };
    // The failing and the empty answers come before the one with a result, so the name checked for
    // in each case cannot be there from an earlier one.
    const std::vector<Case> cases = {
        {"fault", [](CServiceDouble& d) { d.AnswerFault("mirelto.client.getrecog", 10400, "busy"); },
            {kTransferServiceFault, false, false}, false},
        {"dropped", [](CServiceDouble& d) { d.AnswerRaw("mirelto.client.getrecog", "", AfterReply::Close); },
            {kTransferTransportFailed, false, false}, false},
        {"nothing yet, running",
            [](CServiceDouble& d) { d.AnswerValue("mirelto.client.getrecog", "{'resultlist': [], 'running': True}"); },
            {kTransferCodeNone, false, true}, false},
        {"a result", [&](CServiceDouble& d) { d.AnswerValue("mirelto.client.getrecog", result + "'running': False}"); },
            {kTransferCodeNone, true, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script(m_double);
        // The client and the sync object live only inside this function; the poll's result is
        // returned by value.
        const CFaceDataSync::RecognitionPoll poll = [&] {
            CWebServiceClient client(true);
            return CFaceDataSync(*m_catalog, client, [] { return false; }).PollRecognition(true);
        }();
        EXPECT_EQ(c.poll.result, poll.result);
        EXPECT_EQ(c.poll.gotResults, poll.gotResults);
        EXPECT_EQ(c.poll.running, poll.running);
        // Joins the person to the face: 1 only when a person called "Bo" exists and face 1 is
        // assigned to it, so a person added without its face would not pass.
        EXPECT_EQ(c.named ? 1 : 0,
            g_mainCatalog->QueryInt("select count(*) from FOLDER_INFO a, PIC_PER_RELATION b where a.F_ID = b.PER_ID "
                                    "and b.ID = ? and a.F_NAME = 'Bo'",
                {m_faces[0]}));
    }
    // The vector id is unchanged, no action is pending and the status is 5.
    EXPECT_EQ(vector + " 0 0 5", Training(m_faces[0]));
}

// The left panel's part for the workers: it answers each restart message by starting the kind again.
class CRestartingOwner : public IWindowMessenger {
public:
    // Keeps a reference only, so the manager has to outlive this object while messages are
    // delivered.
    explicit CRestartingOwner(CTransferManager& manager) : m_manager(manager) {}
    BOOL Post(HWND window, UINT message, WPARAM, LPARAM) override
    {
        // Any other window counts as missing, as Exists says too.
        if (window != kOwner)
            return FALSE;
        // The other messages are accepted and have no effect.
        if (message == WM_RESTART_RECOGNITION)
            m_manager.Start(KindRecognitionContinue);
        return TRUE;
    }
    LRESULT Send(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    BOOL Exists(HWND window) override { return window == kOwner; }

    // An arbitrary value that is only compared, never used as a real window. Being static, it can
    // be passed to the manager before the owner object exists.
    static inline const HWND kOwner = reinterpret_cast<HWND>(0x503);

private:
    CTransferManager& m_manager;
};

class FaceWorkersTest : public FaceDataSyncTest {
protected:
    void SetUp() override
    {
        // First, because the workers need the catalogue and the signed-in account.
        FaceDataSyncTest::SetUp();
        SetWindowMessenger(&m_owner);
        // Shortens the pauses between the polls so that a full series fits into the test's
        // patience; the old values are kept because the variable is global.
        m_savedDelays = std::exchange(g_recognitionPollDelays, RecognitionPollDelays{1, 1});
    }
    void TearDown() override
    {
        // The workers have to be at rest before anything they use is taken away: the messenger,
        // the delays, then the catalogue in the base class.
        m_manager.StopAll();
        SetWindowMessenger(nullptr);
        g_recognitionPollDelays = m_savedDelays;
        FaceDataSyncTest::TearDown();
    }

    bool AnyFaceKindRuns()
    {
        // A snapshot only: between the end of one kind and the start of the next it can be false
        // although the work goes on.
        bool running = false;
        for (const int kind : {KindFaceVectors, KindFaceImages, KindTraining, KindRecognition, KindTrainingVectors})
            running = running || m_manager.IsRunning(kind);
        return running;
    }

    // Waits until no face kind runs for a while; false when they still run after the patience.
    bool WaitUntilFaceKindsRest()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(mlt::test::kWaitPatience);
        // Twenty quiet checks in a row, about 10 ms apart, are needed, so roughly 200 ms of rest.
        // One check that finds a kind running sets the count back to 0, which bridges the gaps
        // between the kinds.
        int quietChecks = 0;
        while (std::chrono::steady_clock::now() < end) {
            quietChecks = AnyFaceKindRuns() ? 0 : quietChecks + 1;
            if (quietChecks == 20)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::vector<std::string> RecognitionRequests()
    {
        // The parameters of the recognition polls in the order in which the service received them.
        std::vector<std::string> polls;
        for (const mlt::test::CServiceRequest& request : m_double.Requests()) {
            if (request.method == "mirelto.client.getrecog")
                polls.push_back(request.params);
        }
        return polls;
    }

    // Declared before the owner, which takes a reference to it; the manager itself needs only the
    // window value.
    CTransferManager m_manager{CRestartingOwner::kOwner};
    CRestartingOwner m_owner{m_manager};
    RecognitionPollDelays m_savedDelays;
};

// After a sign-in every face goes up with its crop, and the recognition worker polls the training service until
// ten empty answers in a row; the eleventh ends the polling.
TEST_F(FaceWorkersTest, ASignInSendsEveryFaceAndPollsUntilTheEleventhEmptyAnswer)
{
    g_trainFlag = 1;
    m_manager.StartFaceSync();
    // One kind starts the next: a pause between two is no end. The end is the eleventh empty answer, every face
    // trained and nothing running.
    const auto trained = [this](int face) { return Training(face).substr(VectorId(face).size()) == " 1 0 0"; };
    // The outcome is not checked here: after a timeout the expectations below show which of the
    // conditions was missed.
    WaitUntil(
        [&] {
            return g_recognitionEmptyPolls.load() == 11 && std::all_of(m_faces.begin(), m_faces.end(), trained)
                && !AnyFaceKindRuns();
        },
        mlt::test::kWaitPatience);
    EXPECT_FALSE(AnyFaceKindRuns());
    for (int face : m_faces)
        EXPECT_EQ(" 1 0 0", Training(face).substr(VectorId(face).size())) << face;
    // Exactly 11: polling stopped there, since a further empty answer would have raised the count.
    EXPECT_EQ(11, g_recognitionEmptyPolls.load());
    const std::vector<std::string> polls = RecognitionRequests();
    // Checked with ASSERT because front() below needs at least one entry.
    ASSERT_GE(polls.size(), 11u);
    // Only the first poll asks for all results; each later one is sent with 'getall' False.
    EXPECT_NE(std::string::npos, polls.front().find("'getall': True"));
    for (std::size_t i = 1; i < polls.size(); ++i)
        EXPECT_NE(std::string::npos, polls[i].find("'getall': False")) << i;
}

// A person the user deleted is forgotten by the service before the training of the same run: a face named again
// after the same name trains a new person, and the deleted person's faces are unnamed on the service too.
TEST_F(FaceWorkersTest, ADeletedPersonIsForgottenBeforeTheNameIsTrainedAgain)
{
    // A first full sync gives the faces their vector ids, without which there would be nothing to
    // train.
    m_manager.StartFaceSync();
    ASSERT_TRUE(WaitUntilFaceKindsRest());
    // Adds a new person record called Ann at each call, assigns the face to it and marks the face
    // for training.
    const auto nameAnn = [this](int face) {
        PersonRecord ann{0, u"Ann", {}, 0};
        g_mainCatalog->AddPerson(ann);
        g_mainCatalog->Execute(u"update PIC_PER_RELATION set PER_ID = ? where ID = ?", {ann.personId, face});
        SetTraining(face, u"V_ACT = 1");
        return ann;
    };
    const PersonRecord deleted = nameAnn(m_faces[0]);
    m_manager.Start(KindTraining);
    ASSERT_TRUE(WaitUntilFaceKindsRest());
    const int deletedOnService = g_mainCatalog->GetPersonWebId(u"Ann");
    // A positive id shows that the service knows the person; without it there would be nothing to
    // delete there.
    ASSERT_GT(deletedOnService, 0);

    // The local record goes before the name is used again, so the second Ann is a person of its
    // own and not the first one found by name.
    ASSERT_EQ(1, g_mainCatalog->DeletePerson(deleted));
    nameAnn(m_faces[1]);
    // No Start follows: queueing the deletion has to set the work going, the training of the newly
    // named face included.
    m_manager.QueuePersonDeletion(deletedOnService);
    ASSERT_TRUE(WaitUntilFaceKindsRest());

    const int trainedAgain = g_mainCatalog->GetPersonWebId(u"Ann");
    EXPECT_GT(trainedAgain, 0);
    // The same id would mean that the new face had been trained into the deleted person.
    EXPECT_NE(deletedOnService, trainedAgain);
    const std::string vectors = VectorsOnService();
    // Finds the vector's entry in the text and reads the first 'person' number after it; the 10
    // skips the characters of "'person': ". Gives -1 when the service does not hold the vector.
    const auto personOf = [&vectors](const std::string& vector) {
        const std::size_t at = vectors.find("'" + vector + "': {");
        const std::size_t person = vectors.find("'person': ", at);
        return at == std::string::npos ? -1 : std::atoi(vectors.c_str() + person + 10);
    };
    // 0 means no person: the deleted person's face keeps its vector on the service but has lost
    // the name.
    EXPECT_EQ(0, personOf(VectorId(m_faces[0])));
    EXPECT_EQ(trainedAgain, personOf(VectorId(m_faces[1])));
    // Keeps just the two kinds of call whose order matters, reduced to the part after the last
    // dot: "mirelto.client.trainpvector" becomes "trainpvector".
    std::vector<std::string> calls;
    for (const mlt::test::CServiceRequest& request : m_double.Requests()) {
        if (request.method == "mirelto.client.deletefacename" || request.method == "mirelto.client.trainpvector")
            calls.push_back(request.method.substr(request.method.rfind('.') + 1));
    }
    // The first training belongs to the first Ann. After that the deletion must come before the
    // second training; the other way round it could take the newly trained name with it.
    EXPECT_EQ((std::vector<std::string>{"trainpvector", "deletefacename", "trainpvector"}), calls);
}

// A stop at sign-out ends the call under way at once; the service never confirmed it, so no face is marked.
TEST_F(FaceWorkersTest, AStopEndsTheCallUnderWayAndMarksNothing)
{
    // Held, the faces' call ends only by the stop (or the release): never by its silence limit.
    const std::string vectors = "mirelto.client.uploadpvector";
    m_double.Hold(vectors);
    m_manager.StartFaceSync();
    // Stops only when the upload is waiting at the double, so that there really is a call to cut.
    ASSERT_TRUE(WaitUntil([&] { return m_double.Held(vectors).waiting == 1; }, mlt::test::kWaitPatience));
    // On a thread of its own, so that a stop that hangs fails the test after a limited wait.
    auto stop = std::async(std::launch::async, [this] { m_manager.StopAll(); });
    const bool stopped = mlt::test::EndsWithinPatience(stop);
    m_double.Release(vectors); // from now on a call of the faces is answered, and would mark them
    ASSERT_TRUE(stopped) << "the stop waits for the call's answer";
    // The double saw the connection close while it held the call, which proves that the stop cut
    // it and did not wait for an answer.
    EXPECT_TRUE(WaitUntil([&] { return m_double.Held(vectors).hungUp == 1; }, mlt::test::kWaitPatience))
        << "the stop cut the call";
    for (int face : m_faces)
        EXPECT_EQ("NULL", VectorId(face)) << face;
    // The hold is released by now, so an upload that did start would be answered and give the face
    // an id. A 'NULL' after the wait therefore shows that this start had no effect.
    m_manager.Start(KindFaceVectors);
    EXPECT_TRUE(WaitUntilFaceKindsRest());
    EXPECT_EQ("NULL", VectorId(m_faces[0])) << "the face kinds stay stopped until the next sign-in";
}

} // namespace
