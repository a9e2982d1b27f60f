// The download worker and the point check of the queueing against the service double: where each picture
// lands, what is recorded for it, and how the run ends on faults, dropped connections, missing points and a
// cancel.

#include "TransferFixture.h"

#include "FileErrorCause.h"

#include <cerrno>
#include <future>
#include <optional>
#include <thread>

namespace mlt::test {
namespace {

class DownloadJobs : public TransferFixture {
protected:
    // A job into the target folder under the test's own folder. A test that needs an album or
    // another spelling of the folder changes the returned job before queueing it.
    DownloadJob Job(const CString& webId, bool costsPoints = false)
    {
        DownloadJob job;
        job.webId = webId;
        job.targetFolder = Folder() + u"/target";
        job.keepAnswer = 1;
        job.costsPoints = costsPoints ? 1 : 0;
        return job;
    }

    // Queues first, then starts the worker, and returns only after the run has ended, so the
    // checks that follow see its final state.
    void Download(std::vector<DownloadJob> jobs)
    {
        manager->QueueDownloads(std::move(jobs), true);
        manager->Start(KindDownload);
        FinishRuns(KindDownload);
    }

    // Hides the base class's method of the same name. The records are taken after the worker has
    // ended, when it can add no more, and before the base class does its own finishing. Each call
    // replaces m_statuses, so Statuses speaks of the latest run only.
    void FinishRuns(int kind)
    {
        EXPECT_TRUE(WaitUntil([&] { return !manager->IsRunning(kind); }, kWaitPatience));
        m_statuses = manager->TakeDownloadStatus();
        TransferFixture::FinishRuns(kind);
    }

    // The records of one picture in the order they were reported, each as "progress,code":
    // progress 100 with code 1303 reads "100,1303". An empty list means that the run never
    // reported on the picture.
    std::vector<std::string> Statuses(const CString& webId)
    {
        std::vector<std::string> found;
        for (const DownloadStatus& status : m_statuses)
            if (status.webId == webId)
                found.push_back(std::to_string(status.progress) + "," + std::to_string(status.code));
        return found;
    }

    // Counts the picture requests that reached the service double, whatever their outcome; each
    // comparison adds 0 or 1.
    int Downloads()
    {
        int count = 0;
        for (const CServiceRequest& request : Double().Requests())
            count += request.method == "mirelto.client.picdownload";
        return count;
    }

    std::vector<CTransferMessage> Stops() { return messenger.Messages(WM_TRANSFER_STOPPED); }

    std::vector<DownloadStatus> m_statuses;
};

TEST_F(DownloadJobs, APictureLandsInItsFolderAndItsAlbum)
{
    AlbumRecord album;
    album.name = u"walks";
    // The album has to exist before the run, as the job refers to it by name only.
    ASSERT_GT(Catalog().CreateAlbum(album), 0);
    const CString webId = AddWebPicture();
    DownloadJob job = Job(webId);
    job.addToAlbum = 1;
    job.albumName = u"walks";

    Download({job});

    // One record when the picture begins and one when it is done.
    EXPECT_EQ((std::vector<std::string>{"0,0", "100,1303"}), Statuses(webId));
    EXPECT_EQ(ReadFileBytes(Folder() + u"/source.jpg"), ReadFileBytes(Folder() + u"/target/hill.jpg"));
    const int pictureId = Int("select PIC_ID from PICTURE_INFO where PIC_FILENAME = 'hill.jpg'");
    EXPECT_GT(pictureId, 0);
    // The album link must also be in the in-memory cache, not just in the database.
    EXPECT_EQ(1u, CachedValues(g_pictureIdToAlbumIds, pictureId).size());
    ASSERT_EQ(1u, transferWindows.intoAlbum.size());
    EXPECT_EQ(pictureId, transferWindows.intoAlbum[0].first);
    EXPECT_EQ((std::vector<UINT>{61240}), transferWindows.BoxIds());
    // Only the last counts message is compared; earlier ones of the run may differ.
    EXPECT_EQ((CTransferMessage{kTransferMainWindow, WM_DOWNLOAD_COUNTS, 1, 0}),
        messenger.Messages(WM_DOWNLOAD_COUNTS).back());
}

// A picture of the service whose image is the given bytes; its web id.
std::string AddWebPictureBytes(CServiceDouble& service, const std::string& owner, const std::string& bytes)
{
    // Each byte is written as a \x escape, so quotes, backslashes and zero bytes cannot break the
    // literal sent to the double: '<' becomes \x3c. The buffer holds those four characters and the
    // terminating zero.
    std::string image;
    for (const unsigned char byte : bytes) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", byte);
        image += hex;
    }
    const std::string webId = service.Service(
        "add_picture", "{'owner': '" + owner + "', 'title': 'sea', 'gid': 0, 'image': b'" + image + "'}");
    // The double answers with the id in quotes; the first and last characters are cut off.
    return webId.substr(1, webId.size() - 2);
}

TEST_F(DownloadJobs, APictureThatCannotBeStoredFailsItsRowAndTheMessageNamesItsFileAndWhy)
{
    enum class Fault { NotAPicture, FriendsNotAPicture, FullDisk };
    const struct {
        const char* name;
        Fault fault;
        CString cause;
    } cases[] = {
        {"a page of text in place of a picture", Fault::NotAPicture, LoadStringResource(30524)},
        {"a friend's picture that does not decode", Fault::FriendsNotAPicture, LoadStringResource(30524)},
        // The mount comes last: where mounting is refused the test ends there.
        {"a full disk", Fault::FullDisk, FileErrorCause(ENOSPC)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with a manager and a signed-in account of its own, because Download
        // finishes the manager's runs.
        NewSignedInManager();
        const CString target = Folder() + u"/target";
        // Created ahead of the run because the full disk case mounts a file system on this folder.
        ASSERT_TRUE(CreateFolder(target));
        // Stays empty except in the full disk case; declared outside the switch so that the mount
        // lasts through the download and the checks.
        std::optional<CMountGuard> mount;
        std::string webId;
        bool friends = false;
        switch (c.fault) {
        case Fault::NotAPicture:
            webId = AddWebPictureBytes(Double(), "ann", "<html>busy</html>");
            break;
        case Fault::FriendsNotAPicture:
            // Ann can fetch Bob's picture only as his friend, so the account and the friendship
            // come before the picture.
            Double().Service("add_account", "{'name': 'bob', 'password': 'pw'}");
            Double().Service("make_friends", "{'name': 'ann', 'other': 'bob'}");
            webId = AddWebPictureBytes(Double(), "bob", "<html>busy</html>");
            friends = true;
            break;
        case Fault::FullDisk: {
            // One page of room; the picture needs more.
            if (!MountSmallFileSystem(target, 4096))
                GTEST_SKIP() << "this machine cannot mount a small file system";
            // The guard takes over only after the mount has succeeded, so a refused mount leaves
            // it nothing to undo.
            mount.emplace(target);
            // The picture is written beside the mount, not in it, and its size is checked: at 4096
            // bytes or less it might fit and the case would prove nothing.
            WriteTestPicture(Folder() + u"/large.jpg", 300, 200);
            const std::string bytes = ReadFileBytes(Folder() + u"/large.jpg");
            ASSERT_GT(bytes.size(), 4096u);
            webId = AddWebPictureBytes(Double(), "ann", bytes);
            break;
        }
        }

        Download({Job(Utf8ToCString(webId), friends)});

        // The row begins like a good one and then fails with progress -1.
        EXPECT_EQ((std::vector<std::string>{"0,0", "-1,1307"}), Statuses(Utf8ToCString(webId)));
        const std::vector<CShownBox> boxes = transferWindows.Boxes();
        // The box about the failed picture comes first, the closing box of the run second.
        ASSERT_EQ(2u, boxes.size());
        EXPECT_EQ(LoadStringResource(30520) + u"\n" + target + u"/sea.jpg：" + c.cause, boxes[0].text);
        EXPECT_TRUE(boxes[0].viaMainWindow);
        EXPECT_EQ(LoadStringResource(61240), boxes[1].text);
        // A failed picture leaves neither a partial file in the folder nor, as the next check
        // shows, a row in the catalogue.
        EXPECT_TRUE(FileNamesIn(target).empty());
        EXPECT_EQ(0, Int("select count(*) from PICTURE_INFO"));
        // The mount has to go before the folder: a folder that is still a mount point cannot be
        // removed. Removing it lets the next case create it anew.
        mount.reset();
        std::filesystem::remove_all(ToFsPath(target));
    }
}

TEST_F(DownloadJobs, AFaultSkipsOnePictureAndADroppedConnectionEndsTheRun)
{
    // No picture with this id was added to the double, so the service answers the request with a
    // fault.
    const CString missing = u"W0000000000000099";
    const CString good = AddWebPicture();
    // The failing job goes first, so that the second one shows that the run carried on.
    Download({Job(missing), Job(good)});
    EXPECT_EQ((std::vector<std::string>{"0,0", "-1,1002"}), Statuses(missing));
    EXPECT_EQ((std::vector<std::string>{"0,0", "100,1303"}), Statuses(good));

    NewSignedInManager();
    const CString dropped = AddWebPicture("ann", "lake");
    const CString later = AddWebPicture("ann", "sea");
    // An empty reply followed by a close: the client sees the connection end without an answer,
    // which is no fault of the service.
    Double().AnswerRaw("mirelto.client.picdownload", "", CServiceDouble::AfterReply::Close);
    Download({Job(dropped), Job(later)});
    EXPECT_EQ((std::vector<std::string>{"0,0"}), Statuses(dropped)) << "no record after a transport failure";
    EXPECT_TRUE(Statuses(later).empty()) << "the run ended";
    // Looks through the parameters of all requests, not just the download calls: the second
    // picture must not have been mentioned to the service at all.
    for (const CServiceRequest& request : Double().Requests())
        EXPECT_EQ(std::string::npos, request.params.find(WideToUtf8(later)));
    EXPECT_FALSE(PathExists(Folder() + u"/target/lake.jpg"));
}

// One way for the point check to fail. The reason is the LPARAM of the stop message; the boxes are
// those expected before the closing box 61240.
struct PointCheckCase {
    const char* name;
    std::function<void(CServiceDouble&)> script;
    LPARAM reason;
    std::vector<UINT> boxes;
};

TEST_F(DownloadJobs, TheRunEndsAtAFriendsPictureWhenNoPointIsLeftOrThePointsCannotBeAsked)
{
    const PointCheckCase cases[] = {
        {"no points", [](CServiceDouble& d) { d.Service("set_account", "{'name': 'ann', 'points': 0}"); },
            kDownloadPointsUsedUp, {42264}},
        {"fault", [](CServiceDouble& d) { d.AnswerFault("mirelto.client.getscorenumber", 10006, "busy"); },
            kTransferServiceFault, {}},
        {"dropped connection",
            [](CServiceDouble& d) {
                d.AnswerRaw("mirelto.client.getscorenumber", "", CServiceDouble::AfterReply::Close);
            },
            kTransferTransportFailed, {}},
    };
    for (const PointCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        NewSignedInManager();
        Double().Service("add_account", "{'name': 'bob', 'password': 'pw'}");
        Double().Service("make_friends", "{'name': 'ann', 'other': 'bob'}");
        const CString own = AddWebPicture("ann", "own");
        const CString friends = AddWebPicture("bob", "friends");
        // Scripted after the sign-in and the set-up calls, immediately before the run that is to
        // meet it.
        c.script(Double());
        // The first job is the user's own: the queueing asks nothing.
        Download({Job(own), Job(friends, true)});
        // The user's own picture is complete before the check ends the run; the friend's picture
        // gets no record, not even the one for its beginning.
        EXPECT_EQ((std::vector<std::string>{"0,0", "100,1303"}), Statuses(own));
        EXPECT_TRUE(Statuses(friends).empty());
        // The points are asked before the friend's picture is requested, so the only download call
        // is that for the user's own.
        EXPECT_EQ(1, Downloads());
        EXPECT_EQ((std::vector<CTransferMessage>{{kTransferMainWindow, WM_TRANSFER_STOPPED, 1, c.reason}}), Stops());
        // With no points left the boxes are 42264 and then 61240; in the two other cases 61240
        // stands alone.
        std::vector<UINT> boxes = c.boxes;
        boxes.push_back(61240);
        EXPECT_EQ(boxes, transferWindows.BoxIds());
        // All cases use the same folder, so the file "own.jpg" of one case must not be there when
        // the next one downloads it.
        std::filesystem::remove_all(ToFsPath(Folder() + u"/target"));
    }
}

TEST_F(DownloadJobs, QueueingFriendsPicturesAsksWhenThePointsDoNotReach)
{
    Double().Service("set_account", "{'name': 'ann', 'points': 2}");
    // These web ids need not exist on the service, since the test queues the jobs but never starts
    // the worker.
    const std::vector<DownloadJob> jobs = {Job(u"W1", true), Job(u"W2", true), Job(u"W3", true)};

    transferWindows.answer = IDYES;
    manager->QueueDownloads(jobs, false);
    ASSERT_EQ(1u, transferWindows.Boxes().size());
    CString question;
    // Three jobs that cost a point against the two points of the account.
    question.Format(LoadStringResource(42265), 3, 2);
    EXPECT_EQ(question, transferWindows.Boxes()[0].text);
    EXPECT_EQ((std::vector<CTransferMessage>{{kTransferMainWindow, WM_DOWNLOADS_QUEUED, 0, 3}}),
        messenger.Messages(WM_DOWNLOADS_QUEUED));

    // The messenger keeps the messages of the earlier queueing, so a count that stays at one means
    // that nothing was queued this time.
    transferWindows.answer = IDNO;
    manager->QueueDownloads(jobs, false);
    EXPECT_EQ(1u, messenger.Messages(WM_DOWNLOADS_QUEUED).size()) << "No drops the jobs";

    // Without any point there is nothing to choose: the jobs are dropped with box 42264 in place
    // of the question.
    Double().Service("set_account", "{'name': 'ann', 'points': 0}");
    manager->QueueDownloads(jobs, false);
    EXPECT_EQ(1u, messenger.Messages(WM_DOWNLOADS_QUEUED).size());
    EXPECT_EQ(LoadStringResource(42264), transferWindows.Boxes().back().text);
}

TEST_F(DownloadJobs, PicturesAlreadyInTheTargetFolderAreAskedAboutOnce)
{
    std::vector<DownloadJob> jobs;
    // Raised before each use, so the two local pictures carry the numbers 501 and 502.
    int gid = 500;
    for (const char* title : {"a", "b"}) {
        const CString webId = AddWebPicture("ann", title);
        // Puts the picture into the catalogue as an earlier download into the same folder would
        // have: the local record holds the number, while the job holds the web id.
        DownloadImport local;
        local.record.webId = ++gid;
        local.record.extension = u"jpg";
        local.record.title = Utf8ToCString(title);
        const std::string bytes = ReadFileBytes(Folder() + u"/source.jpg");
        local.bytes.assign(bytes.begin(), bytes.end());
        int pictureId = 0;
        ASSERT_EQ(0, Catalog().ImportDownloadedPicture(Folder() + u"/target", local, pictureId));
        // Lets the recording windows translate the number into the web id, the link between the
        // local record and the job.
        transferWindows.webIdOfGid[gid] = webId;
        DownloadJob job = Job(webId);
        // The same folder, written with a trailing separator.
        job.targetFolder = Folder() + u"/target/";
        jobs.push_back(job);
    }
    transferWindows.answer = IDNO;
    Download(jobs);

    // Two pictures are already there, yet question 41237 appears once; the refusal covers both of
    // them, and neither is fetched.
    EXPECT_EQ((std::vector<UINT>{41237, 61240}), transferWindows.BoxIds());
    for (const DownloadJob& job : jobs)
        EXPECT_EQ((std::vector<std::string>{"-1,1303"}), Statuses(job.webId));
    EXPECT_EQ(0, Downloads());
}

TEST_F(DownloadJobs, ACancelDuringASlowReplyEndsTheRunAtOnce)
{
    // Held, the call ends only by the cancel (or the release): never by its silence limit.
    const std::string method = "mirelto.client.picdownload";
    // The hold is in place before the worker starts, so the first call cannot get through.
    Double().Hold(method);
    const CString webId = AddWebPicture();
    manager->QueueDownloads({Job(webId), Job(AddWebPicture("ann", "lake"))}, true);
    manager->Start(KindDownload);
    // Cancels only once the call is waiting at the double; an earlier cancel could end the run
    // before any request was made.
    ASSERT_TRUE(WaitUntil([&] { return Double().Held(method).waiting == 1; }, kWaitPatience));
    // Runs on a thread of its own so that the test can limit how long it waits. The future's
    // destructor waits for the thread, so a stuck cancel would also block the failing test on its
    // way out.
    auto stop = std::async(std::launch::async, [this] { manager->StopDownloads(); });
    const bool stopped = mlt::test::EndsWithinPatience(stop);
    if (!stopped)
        Double().Release(method); // else the test would wait for the call on its way out
    ASSERT_TRUE(stopped) << "the cancel waits for the call's answer";
    EXPECT_TRUE(WaitUntil([&] { return Double().Held(method).hungUp == 1; }, kWaitPatience)) << "the cancel cut it";
    EXPECT_FALSE(manager->IsRunning(KindDownload));
    EXPECT_EQ(1, Downloads());
    // This test does not go through FinishRuns, so it takes the records itself while the manager
    // still exists.
    m_statuses = manager->TakeDownloadStatus();
    // Destroyed before the messages and boxes are checked, so whatever the manager does on its way
    // out is included.
    manager.reset();

    // The picture had begun, and the cancel adds no failure record to it.
    EXPECT_EQ((std::vector<std::string>{"0,0"}), Statuses(webId));
    EXPECT_FALSE(PathExists(Folder() + u"/target"));
    EXPECT_EQ(
        (std::vector<CTransferMessage>{{kTransferMainWindow, WM_TRANSFER_STOPPED, 1, kDownloadsCancelled}}), Stops());
    // Unlike a run that ends by itself or on a fault, a cancelled one shows no closing box.
    EXPECT_TRUE(transferWindows.BoxIds().empty());
}

} // namespace
} // namespace mlt::test
