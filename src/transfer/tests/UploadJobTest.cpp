// The upload worker against the service double: what each picture is sent as, what is recorded for it, when
// the catalogue marks it uploaded, and how the run ends on faults, dropped connections and a cancel.

#include "TransferFixture.h"

#include <thread>

namespace mlt::test {
namespace {

// These tests run the upload worker to its end and compare what it leaves behind: the requests the
// service double received, the status records, the mark in the catalogue, and the messages and
// boxes. Upload does the usual round of setting the options, queueing, starting and finishing;
// tests that need other steps in between do it by hand. The manager is gone after a round, so a
// further one in the same test needs NewSignedInManager, which also empties the double and the
// recorders but leaves the catalogue as it is.
class UploadJobs : public TransferFixture {
protected:
    // Queues the jobs with these options, runs them to the end of the series.
    void Upload(std::vector<UploadJob> jobs, int sizeOption = 1)
    {
        // The options are asked for while the jobs are being queued, so the answer has to be in
        // place before QueueUploads.
        transferWindows.choices = UploadChoices{.sizeOption = sizeOption};
        manager->QueueUploads(std::move(jobs), true);
        manager->Start(KindUpload);
        FinishRuns(KindUpload);
    }

    std::vector<CServiceRequest> Uploads()
    {
        // The double also records the other calls of a run, such as the capacity query, so only
        // the picture uploads are picked out.
        std::vector<CServiceRequest> found;
        for (const CServiceRequest& request : Double().Requests())
            if (request.method == "mirelto.client.picupload")
                found.push_back(request);
        return found;
    }

    // "progress,code" of each status record, in order.
    std::vector<std::string> Statuses(int pictureId)
    {
        std::vector<std::string> found;
        for (const UploadStatus& status : m_statuses)
            if (status.pictureId == pictureId)
                found.push_back(std::to_string(status.progress) + "," + std::to_string(status.code));
        return found;
    }

    bool IsMarkedUploaded(int pictureId)
    {
        // Two values of Bak1 count as uploaded, 1 and 3.
        const std::string mark = Text("select Bak1 from PICTURE_INFO where PIC_ID = ?", {pictureId});
        return mark == "1" || mark == "3";
    }

    // Hides the fixture's version to save the status records. They belong to the manager, which
    // the fixture's version destroys, and they are complete only when the worker has ended; hence
    // wait, take, then hand over.
    void FinishRuns(int kind)
    {
        EXPECT_TRUE(WaitUntil([&] { return !manager->IsRunning(kind); }, kWaitPatience));
        m_statuses = manager->TakeUploadStatus();
        TransferFixture::FinishRuns(kind);
    }

    std::vector<UploadStatus> m_statuses;
};

// One picture and what the service should get for it. When sentAsFile is set, the sent size equals
// the size of the file; otherwise it is the size after scaling and re-encoding.
struct SentPictureCase {
    const char16_t* file;
    int width;
    int height;
    int sizeOption;
    const char* sentExtension;
    bool sentAsFile; // the file's own bytes
    int sentWidth;
    int sentHeight;
    DWORD sentType;
};

TEST_F(UploadJobs, EachPictureIsSentAsItsFileOrReencodedAsItsSizeAndFormatAsk)
{
    // With size option 1 the longer side is brought down to 1024 and the other side is cut to a
    // whole number: 1500 x 1000 gives 1000 * 1024 / 1500 = 682.67, so 682, and 600 x 1300 gives
    // 472. Option 0 keeps wide.png at 1500. The TIFF would fit as it is but still goes out as a
    // JPEG, and "jpeg" is sent as the three letters "jpe".
    const SentPictureCase cases[] = {
        {u"small.jpg", 800, 600, 1, "jpg", true, 800, 600, kImageTypeJpg},
        {u"wide.jpg", 1500, 1000, 1, "jpg", false, 1024, 682, kImageTypeJpg},
        {u"wide.png", 1500, 1000, 0, "png", true, 1500, 1000, kImageTypePng},
        {u"tall.png", 600, 1300, 1, "png", false, 472, 1024, kImageTypePng},
        {u"small.tif", 300, 200, 1, "jpg", false, 300, 200, kImageTypeJpg},
        {u"small.jpeg", 300, 200, 1, "jpe", true, 300, 200, kImageTypeJpg},
        {u"wide.gif", 1500, 1000, 1, "gif", false, 1024, 682, kImageTypeGif},
    };
    std::vector<UploadJob> jobs;
    for (const SentPictureCase& c : cases)
        jobs.push_back(UploadJobOf(AddPicture(c.file, c.width, c.height), c.sizeOption));
    // Each job keeps its own size option: queue them one by one.
    for (size_t i = 0; i < jobs.size(); ++i) {
        transferWindows.choices = UploadChoices{.sizeOption = cases[i].sizeOption};
        manager->QueueUploads({jobs[i]}, true);
    }
    manager->Start(KindUpload);
    FinishRuns(KindUpload);

    const std::vector<CServiceRequest> sent = Uploads();
    // Has to stop the test on a mismatch, since the loop below pairs requests, cases and jobs by
    // index. That pairing also relies on the pictures going out in the order they were queued.
    ASSERT_EQ(std::size(cases), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        const SentPictureCase& c = cases[i];
        SCOPED_TRACE(WideToUtf8(c.file));
        EXPECT_NE(std::string::npos, sent[i].params.find(std::string("'pic_ext': '") + c.sentExtension + "'"));
        if (c.sentAsFile) {
            // Size and type alone could not tell the file from a re-encoded copy with the same
            // dimensions; only the bytes can.
            EXPECT_EQ(ReadFileBytes(Folder() + u"/" + c.file), sent[i].payload);
        }
        CxImage picture;
        ASSERT_TRUE(picture.Decode(reinterpret_cast<const BYTE*>(sent[i].payload.data()),
            static_cast<DWORD>(sent[i].payload.size()), c.sentType));
        EXPECT_EQ(c.sentType, picture.GetType());
        EXPECT_EQ(c.sentWidth, static_cast<int>(picture.GetWidth()));
        EXPECT_EQ(c.sentHeight, static_cast<int>(picture.GetHeight()));
        EXPECT_EQ((std::vector<std::string>{"0,0", "100,0"}), Statuses(jobs[i].pictureId));
        EXPECT_TRUE(IsMarkedUploaded(jobs[i].pictureId));
    }
    EXPECT_EQ((std::vector<UINT>{61241}), transferWindows.BoxIds()) << "one end of the series";
    const std::vector<CTransferMessage> counts = messenger.Messages(WM_UPLOAD_COUNTS);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ((CTransferMessage{kTransferMainWindow, WM_UPLOAD_COUNTS, std::size(cases), 0}), counts.back());
}

TEST_F(UploadJobs, UnusableFilesAreRecordedAndTheRunGoesOn)
{
    const int missing = AddPicture(u"gone.jpg", 40, 30);
    // The file goes only after the import, which needs it to catalogue the picture.
    std::filesystem::remove(ToFsPath(Folder() + u"/gone.jpg"));
    // Without a known extension the picture is written as a JPEG, so only the name is at fault
    // here, not the content.
    const int noExtension = AddPicture(u"plain", 40, 30);
    const int broken = AddPicture(u"broken.tif", 40, 30);
    // A TIFF has to be decoded to be sent as a JPEG, so the run meets the damaged content.
    WriteFileBytes(Folder() + u"/broken.tif", "not a picture");
    const int good = AddPicture(u"good.jpg", 40, 30);

    // The good picture is last, so it arrives only if none of the three failures ended the run.
    Upload({UploadJobOf(missing), UploadJobOf(noExtension), UploadJobOf(broken), UploadJobOf(good)});

    // There is no "0,0" before the failure: these pictures fail before their upload is recorded as
    // begun.
    EXPECT_EQ((std::vector<std::string>{"-1,1100"}), Statuses(missing));
    EXPECT_EQ((std::vector<std::string>{"-1,1101"}), Statuses(noExtension));
    EXPECT_EQ((std::vector<std::string>{"-1,1101"}), Statuses(broken));
    EXPECT_EQ((std::vector<std::string>{"0,0", "100,0"}), Statuses(good));
    EXPECT_EQ(1u, Uploads().size());
    EXPECT_FALSE(IsMarkedUploaded(missing) || IsMarkedUploaded(noExtension) || IsMarkedUploaded(broken));
}

// The script prepares the double's answer to the capacity query; the reason is the lParam expected
// in the stop message.
struct RunEndCase {
    const char* name;
    std::function<void(CServiceDouble&)> script;
    LPARAM reason;
};

TEST_F(UploadJobs, AFailedCapacityQueryEndsTheRunBeforeAnyPicture)
{
    const RunEndCase cases[] = {
        {"fault", [](CServiceDouble& d) { d.AnswerFault("mirelto.client.getuploadcapacity", 10006, "busy"); },
            kTransferServiceFault},
        {"dropped connection",
            [](CServiceDouble& d) {
                // An empty reply followed by a close: the client loses the connection without
                // having read an answer.
                d.AnswerRaw("mirelto.client.getuploadcapacity", "", CServiceDouble::AfterReply::Close);
            },
            kTransferTransportFailed},
        {"no capacity", [](CServiceDouble& d) { d.AnswerValue("mirelto.client.getuploadcapacity", "0"); },
            kUploadCapacityUsedUp},
    };
    // Catalogued once for all cases, which is possible because no case marks it as uploaded.
    const int pictureId = AddPicture(u"a.jpg", 40, 30);
    for (const RunEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the script, as it resets the double. It also clears the messenger, so
        // each case sees just its own stop message.
        NewSignedInManager();
        c.script(Double());
        Upload({UploadJobOf(pictureId)});
        EXPECT_TRUE(Uploads().empty());
        // Not even a failure is recorded, because the run ended before it reached the picture.
        EXPECT_TRUE(Statuses(pictureId).empty());
        EXPECT_FALSE(IsMarkedUploaded(pictureId));
        EXPECT_EQ((std::vector<CTransferMessage>{{kTransferMainWindow, WM_TRANSFER_STOPPED, 0, c.reason}}),
            messenger.Messages(WM_TRANSFER_STOPPED));
    }
}

TEST_F(UploadJobs, APictureTheServiceRefusesIsNotMarkedAndTheNextOneGoes)
{
    const int refused = AddPicture(u"a.jpg", 40, 30);
    const int accepted = AddPicture(u"b.jpg", 40, 30);
    // The first upload meets a fault, the second the service itself.
    Double().AnswerFault("mirelto.client.picupload", 10134, "no upload right");
    transferWindows.choices = UploadChoices{};
    manager->QueueUploads({UploadJobOf(refused)}, true);
    manager->Start(KindUpload);
    FinishRuns(KindUpload);
    // The "0,0" shows that the upload had begun and that the refusal came from the service, unlike
    // the unusable files, which have the failure alone.
    EXPECT_EQ((std::vector<std::string>{"0,0", "-1,1304"}), Statuses(refused));
    EXPECT_FALSE(IsMarkedUploaded(refused));

    // The first manager went with FinishRuns, so the accepted picture goes in a run of a new one.
    NewSignedInManager();
    Upload({UploadJobOf(accepted)});
    EXPECT_EQ((std::vector<std::string>{"0,0", "100,0"}), Statuses(accepted));
    EXPECT_TRUE(IsMarkedUploaded(accepted));
    EXPECT_EQ((std::vector<std::int32_t>{accepted}), transferWindows.uploaded);
}

TEST_F(UploadJobs, APictureLargerThanTheCapacityLeftEndsTheRunWithABox)
{
    const int pictureId = AddPicture(u"a.jpg", 400, 300);
    // Not zero, so the run gets past the query that ends the "no capacity" case and stops at the
    // first picture instead.
    Double().AnswerValue("mirelto.client.getuploadcapacity", "100");
    Upload({UploadJobOf(pictureId), UploadJobOf(AddPicture(u"b.jpg", 40, 30))});
    EXPECT_TRUE(Uploads().empty());
    EXPECT_FALSE(IsMarkedUploaded(pictureId));
    // The box about the capacity comes first, then the one that closes the series; only a
    // cancelled series goes without the latter.
    EXPECT_EQ((std::vector<UINT>{41306, 61241}), transferWindows.BoxIds());
    EXPECT_EQ((std::vector<CTransferMessage>{{kTransferMainWindow, WM_TRANSFER_STOPPED, 0, kUploadCapacityUsedUp}}),
        messenger.Messages(WM_TRANSFER_STOPPED));
}

TEST_F(UploadJobs, PicturesOnTheServiceAreAskedAboutOnceAndGoToTheirAlbumWhenNotSentAgain)
{
    // The double answers with a quoted Python string, so the first and last characters are cut
    // off: 'A1' in quotes has four characters, and substr(1, 2) leaves A1.
    const std::string album = Double().Service("add_album", "{'owner': 'ann', 'name': 'trip'}");
    const CString albumId = Utf8ToCString(album.substr(1, album.size() - 2));
    std::vector<UploadJob> jobs;
    for (const char16_t* name : {u"a.jpg", u"b.jpg"}) {
        UploadJob job = UploadJobOf(AddPicture(name, 40, 30));
        job.albumId = albumId;
        WebPictureRecord record;
        ASSERT_EQ(0, Catalog().GetPictureUploadInfo(job.pictureId, record));
        const std::string webId
            = Double().Service("add_picture", "{'owner': 'ann', 'gid': " + std::to_string(record.webId) + "}");
        transferWindows.webIdOfGid[record.webId] = Utf8ToCString(webId.substr(1, webId.size() - 2));
        jobs.push_back(job);
    }
    transferWindows.answer = IDNO;
    Upload(jobs);

    // Two pictures but one question: the answer given for a.jpg holds for b.jpg too.
    EXPECT_EQ((std::vector<UINT>{41236, 61241}), transferWindows.BoxIds());
    EXPECT_TRUE(Uploads().empty());
    for (const UploadJob& job : jobs) {
        EXPECT_EQ((std::vector<std::string>{"-1,1301"}), Statuses(job.pictureId));
        EXPECT_FALSE(IsMarkedUploaded(job.pictureId));
    }
    const std::string albums = Double().Service("state", "{'what': 'albums'}");
    // The pictures were not sent, yet their web ids must show up in the albums: the existing web
    // pictures were added to the album.
    for (const auto& [gid, webId] : transferWindows.webIdOfGid)
        EXPECT_NE(std::string::npos, albums.find(WideToUtf8(webId))) << albums;
    // One reload for each of the two pictures.
    EXPECT_EQ(2u, messenger.Messages(WM_RELOAD_WEB_ALBUMS).size());
}

TEST_F(UploadJobs, ACancelMidwayLeavesNoPartialPictureAndNoMark)
{
    const int pictureId = AddPicture(u"big.bmp", 1000, 1000);
    Double().ReadSlowly(200000);
    transferWindows.choices = UploadChoices{.sizeOption = 0};
    manager->QueueUploads({UploadJobOf(pictureId, 0)}, true);
    // A second job that has not begun, so the stop has to drop it as well as cut the running one.
    manager->QueueUploads({UploadJobOf(AddPicture(u"next.jpg", 40, 30), 0)}, true);
    manager->Start(KindUpload);
    // The picture is under way: its request has begun to leave.
    ASSERT_TRUE(WaitUntil([&] { return manager->GetUploadRate() > 0.0; }, kWaitPatience));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A stop that waited for the upload instead of cutting it would let the picture reach the service whole.
    manager->StopUploads();
    // Checked without waiting: StopUploads returns only when the worker has ended.
    EXPECT_FALSE(manager->IsRunning(KindUpload));
    // Back to full speed, so that the double soon comes to the end of what reached it.
    Double().ReadSlowly(0);
    m_statuses = manager->TakeUploadStatus();
    manager.reset();

    // The whole request fits into the loopback socket buffers long before the double has read it: had the stop
    // ended the connection, the double would now read it to its end and store the picture.
    const auto pictureRequests = [&] {
        std::vector<CServiceRequest> found;
        // Picked by port, as the other calls of the run go to the double's other port.
        for (const CServiceRequest& request : Double().Requests())
            if (request.port == Double().UploadPort())
                found.push_back(request);
        return found;
    };
    // The double may still be reading after the manager is gone, so its record of the request has
    // to be waited for.
    ASSERT_TRUE(WaitUntil([&] { return !pictureRequests().empty(); }, kWaitPatience));
    const std::string unread = pictureRequests().at(0).error;
    // Both halves matter: the body fell short, and a reset cut it off.
    EXPECT_TRUE(unread.starts_with("incomplete body") && unread.ends_with("connection reset")) << unread;
    // An empty Python list: the double stored no picture, neither the cut one nor the one queued
    // behind it.
    EXPECT_EQ("[]", Double().Service("state", "{'what': 'pictures'}"));
    EXPECT_FALSE(IsMarkedUploaded(pictureId));
    EXPECT_TRUE(transferWindows.uploaded.empty());
    EXPECT_EQ((std::vector<CTransferMessage>{{kTransferMainWindow, WM_TRANSFER_STOPPED, 0, kUploadsCancelled}}),
        messenger.Messages(WM_TRANSFER_STOPPED));
    EXPECT_TRUE(transferWindows.BoxIds().empty()) << "a cancelled series does not say it is done";
}

} // namespace
} // namespace mlt::test
