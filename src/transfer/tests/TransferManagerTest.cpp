// The transfer manager's runs: when a kind starts, runs again or stays idle, and what the stops do.

#include "TransferFixture.h"

namespace mlt::test {
namespace {

// These tests drive the transfer manager through its starts and stops and read the result from the
// recorded messages and boxes. Work is queued first and Start is called after it, because a kind
// with an empty queue stays idle. Slowed or stalled answers of the service double hold a run open
// while the test queues more, starts again or stops. FinishRuns destroys the manager, so it comes
// last, and the recorders are read after it.
class TransferManagerTest : public TransferFixture {
protected:
    int AddPicture(const char16_t* name) { return TransferFixture::AddPicture(name, 40, 30); }
};

TEST_F(TransferManagerTest, StartingUploadsWithNothingQueuedStartsNothing)
{
    // The result does not tell whether a worker runs: it is 1 here although the queue is empty.
    EXPECT_EQ(1, manager->Start(KindUpload));
    EXPECT_FALSE(manager->IsRunning(KindUpload));
    EXPECT_TRUE(messenger.Messages().empty());

    // A stop reports an early end only when there is a run to end.
    manager->StopUploads();
    EXPECT_TRUE(messenger.Messages().empty()) << "no run, no early end";
}

TEST_F(TransferManagerTest, JobsQueuedDuringARunGoInTheNextRunOfTheSeries)
{
    // The slow reading keeps the run of a.jpg going until b.jpg and c.jpg are queued behind it.
    Double().ReadSlowly(20000);
    manager->QueueUploads({UploadJobOf(AddPicture(u"a.jpg"))}, true);
    manager->Start(KindUpload);
    ASSERT_TRUE(manager->IsRunning(KindUpload));
    manager->QueueUploads({UploadJobOf(AddPicture(u"b.jpg")), UploadJobOf(AddPicture(u"c.jpg"))}, true);
    manager->Start(KindUpload);
    Double().ReadSlowly(0);

    // The owner answers the restart message as the left panel does.
    ASSERT_TRUE(messenger.WaitFor(WM_RESTART_UPLOADS));
    EXPECT_TRUE(transferWindows.BoxIds().empty()) << "the series goes on";
    ASSERT_TRUE(WaitUntil([&] { return !manager->IsRunning(KindUpload); }, kWaitPatience));
    // The recording messenger only notes the restart message and nobody acts on it, so the test
    // starts the second run itself, once the first worker has ended.
    manager->Start(KindUpload);
    FinishRuns(KindUpload);

    const std::vector<CTransferMessage> counts = messenger.Messages(WM_UPLOAD_COUNTS);
    ASSERT_GE(counts.size(), 3u);
    EXPECT_EQ((CTransferMessage{kTransferMainWindow, WM_UPLOAD_COUNTS, 1, 1}), counts.front()) << "the first run";
    // One job in the first run and two in the second make 3: the count is carried over from run to
    // run.
    EXPECT_EQ((CTransferMessage{kTransferMainWindow, WM_UPLOAD_COUNTS, 3, 0}), counts.back()) << "counts add up";
    EXPECT_EQ((std::vector<UINT>{61241}), transferWindows.BoxIds());
    EXPECT_EQ(3u, transferWindows.uploaded.size());
}

TEST_F(TransferManagerTest, RecognitionStartsResetTheEmptyPollsUnlessTheyContinue)
{
    // The started run's poll is held by the service: an answer would let the run count an empty poll of its own
    // while the starts are checked.
    Double().Stall("mirelto.client.getrecog");
    g_recognitionEmptyPolls = 5;
    manager->Start(KindRecognitionContinue);
    EXPECT_EQ(5, g_recognitionEmptyPolls);
    manager->Start(KindRecognition);
    EXPECT_EQ(0, g_recognitionEmptyPolls);
    // The poll is still stalled, so FinishRuns would wait in vain for the worker without this
    // stop.
    manager->StopAll();
    FinishRuns(KindRecognition);
}

TEST_F(TransferManagerTest, UploadsNeedAnUploadServer)
{
    g_uploadAvailable = 0;
    manager->QueueUploads({UploadJobOf(AddPicture(u"a.jpg"))}, false);
    manager->Start(KindUpload);
    EXPECT_FALSE(manager->IsRunning(KindUpload));
    EXPECT_EQ((std::vector<UINT>{42401}), transferWindows.BoxIds());
    EXPECT_TRUE(messenger.Messages().empty());

    g_uploadAvailable = 1;
    transferWindows.choices.reset();
    manager->QueueUploads({UploadJobOf(AddPicture(u"b.jpg"))}, false);
    manager->Start(KindUpload);
    EXPECT_TRUE(messenger.Messages().empty()) << "the options were cancelled";
}

TEST_F(TransferManagerTest, StopAllEndsTheRunningTransfersAndDropsWhatIsQueued)
{
    Double().Stall("mirelto.client.getuploadcapacity");
    Double().Stall("mirelto.client.picdownload");
    manager->QueueUploads({UploadJobOf(AddPicture(u"a.jpg"))}, true);
    manager->QueueDownloads({DownloadJob{.webId = u"W1"}}, true);
    manager->Start(KindUpload);
    manager->Start(KindDownload);
    // Two requests mean that both workers are inside a stalled call when the stop comes.
    ASSERT_TRUE(WaitUntil([&] { return Double().Requests().size() == 2; }, kWaitPatience));
    // The upload run has already begun, so this job is only in the queue and shows what the stop
    // does there.
    manager->QueueUploads({UploadJobOf(AddPicture(u"b.jpg"))}, true);

    manager->StopAll();
    // Checked without waiting: the workers must have ended by the time StopAll returns.
    EXPECT_FALSE(manager->IsRunning(KindUpload));
    EXPECT_FALSE(manager->IsRunning(KindDownload));
    EXPECT_EQ((std::vector<CTransferMessage>{{kTransferMainWindow, WM_TRANSFER_STOPPED, 0, kUploadsCancelled},
                  {kTransferMainWindow, WM_TRANSFER_STOPPED, 1, kDownloadsCancelled}}),
        messenger.Messages(WM_TRANSFER_STOPPED));
    messenger.Clear();
    manager->Start(KindUpload);
    EXPECT_FALSE(manager->IsRunning(KindUpload)) << "the queued jobs went with the stop";
    EXPECT_TRUE(transferWindows.BoxIds().empty());
}

} // namespace
} // namespace mlt::test
