/*
 * Runs upload visits of CUploadQueue against the service double and checks them from three sides:
 * the requests the double received, the outcomes the queue keeps, and the messages and texts the
 * panel window recorded. A test usually opens a visit, adds pictures, and polls IsRunning until
 * the worker is through before it reads any result. The page check and the upload server globals
 * are shared by the whole process, so the fixture sets the check and tests that need another
 * server answer clear the stored one first. The last test stands apart and covers only the mapping
 * of file extensions to image types.
 */
#include "FileSystem.h"
#include "TestSupport.h"
#include "UploadPageCheck.h"
#include "UploadQueue.h"
#include "UploadServiceTest.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using mlt::test::UploadServiceTest;

const std::string kUploaded = "{'gid': 1, 'fsid': 2, 'suffix': 'jpg', 'webid': 'w1'}";

// Processes nothing: the queue's messages are recorded by the panel, so waiting is polling.
bool WaitFor(const std::function<bool()>& done)
{
    // The steady clock keeps the limit right even if the system time is set during a test.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(mlt::test::kWaitPatience);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The condition is asked once more, so one that came true during the last sleep still counts
    // as met.
    return done();
}

// The queue of a visit against the double, with picture files of the test's own.
class QueueTest : public UploadServiceTest {
protected:
    QueueTest()
    {
        // AddItems starts no run while this check answers false, so each test begins with a page
        // that is accepted; tests about foreign pages replace the check themselves.
        SetUploadPageCheck([] { return true; });
    }
    // The check is process-wide and may be a lambda holding references into a test body, so it
    // must not outlast the test.
    ~QueueTest() override { SetUploadPageCheck({}); }

    // The bytes need not be a picture: with the original size asked for and an extension that is
    // sent as it is, the queue passes them on unread. The item gets no width or height here, which
    // matters only once the picture has to be re-encoded.
    UploadItem File(const char16_t* name, const std::string& bytes)
    {
        UploadItem item;
        item.path = m_folder.File(name);
        mlt::test::WriteFileBytes(item.path, bytes);
        item.sizeOption = kSizeOriginal;
        return item;
    }
    // A picture file of the type written by the image library, followed by the padding.
    UploadItem PictureFile(
        const char16_t* name, DWORD type, int width, int height, int sizeOption, const std::string& padding = {})
    {
        CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
        // Only one row is painted, enough for a valid picture of the wanted size. The modulo keeps
        // the colour parts within a byte: at x = 300 red is 44 and blue 211.
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, 0, RGB(x % 256, 128, 255 - x % 256));
        BYTE* buffer = nullptr;
        long size = 0;
        EXPECT_TRUE(picture.Encode(buffer, size, type));
        std::string bytes(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
        // Encode allocated the buffer, so it goes back through the library's own function, after
        // its bytes were copied.
        CxImage::FreeMemory(buffer);
        // The padding comes after the encoded picture, so it raises the file size without changing
        // what a decoder reads. That is how a 40 × 30 picture can exceed a size limit on files.
        UploadItem item = File(name, bytes + padding);
        item.width = width;
        item.height = height;
        item.sizeOption = sizeOption;
        return item;
    }

    // Runs one visit of the pictures to its end.
    std::vector<UploadOutcome> Upload(std::vector<UploadItem> items)
    {
        CUploadQueue queue(mlt::test::kPanel);
        queue.OpenVisit();
        queue.AddItems(std::move(items), TRUE);
        // EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(WaitFor([&] { return !queue.IsRunning(); }));
        return queue.Outcomes();
    }

    // Queued items carry only paths, so the folder has to stay until the queue is done; as a
    // fixture member it outlives every queue made in a test body.
    mlt::test::CTempFolder m_folder;
};

TEST_F(QueueTest, AVisitUploadsTheQueuedPicturesAndSkipsMissingOnes)
{
    CUploadQueue queue(mlt::test::kPanel);
    EXPECT_EQ(queue.OpenVisit(), 1);
    EXPECT_EQ(g_uploadAvailable, 1);
    EXPECT_EQ(g_uploadServerPort, m_double.UploadPort());
    UploadItem missing;
    // The path is never written to, so the file is missing when the worker comes to it.
    missing.path = m_folder.File(u"gone.jpg");
    missing.pictureId = 8;
    queue.AddItems({File(u"kept.jpg", "jpeg bytes as they are"), missing}, FALSE);
    ASSERT_TRUE(WaitFor([&] { return !queue.IsRunning(); }));
    queue.CloseVisit();

    const auto uploads = RequestsOf("picupload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].payload, "jpeg bytes as they are");
    EXPECT_EQ(uploads[0].port, m_double.UploadPort());
    EXPECT_NE(State("pictures").find("'title': 'kept', 'ext': 'jpg'"), std::string::npos);
    // The upload is charged by its bytes: the text is 22 characters long, which leaves 104857600 -
    // 22 = 104857578. The missing picture costs nothing.
    EXPECT_EQ(Capacity(), (100 << 20) - 22);
    EXPECT_EQ(RequestsOf("getuploadcapacity").size(), 2u) << "asked before every picture";
    const std::string notices = State("notices");
    EXPECT_LT(notices.find("'k': 0"), notices.find("'k': 1")) << notices;

    const std::vector<UploadOutcome> outcomes = queue.Outcomes();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].status, kOutcomeUploaded);
    EXPECT_EQ(outcomes[1].code, kOutcomeFileMissing);
    // The panel hears of the queued pictures once, while the worker goes on.
    std::vector<std::string> messages = m_panel.Messages();
    // The list message may fall anywhere between the progress messages. std::remove moves the
    // others forward in their order and returns the new end, so the distance to the old end counts
    // the list messages, and the rest can be compared exactly.
    const auto queued = std::remove(messages.begin(), messages.end(), "1560:0:list");
    EXPECT_EQ(messages.end() - queued, 1);
    messages.erase(queued, messages.end());
    // The progress messages carry the total and the number left: 2 of 2, then 1, then 0. The
    // missing picture is counted down like the uploaded one, and the closing 0 is sent again
    // before the finishing text.
    EXPECT_EQ(messages, (std::vector<std::string>{"1555:2:2", "1555:2:1", "1555:2:0", "1555:2:0", "1559:text:0"}));
    EXPECT_EQ(m_panel.Texts(), (std::vector<std::string>{"\n上载完毕"}));
}

TEST_F(QueueTest, ARefusedUploadIsAFailureAndTheOthersGoOn)
{
    SetAccount("'upload_right': False");
    CUploadQueue queue(mlt::test::kPanel);
    queue.OpenVisit();
    UploadItem refused = File(u"a.png", "png bytes");
    refused.pictureId = 4;
    queue.AddItems({refused}, TRUE);
    // The first run must be over before the right is given back, or the refused picture might be
    // accepted after all.
    ASSERT_TRUE(WaitFor([&] { return !queue.IsRunning(); }));
    SetAccount("'upload_right': True");
    queue.AddItems({File(u"b.png", "more png bytes")}, TRUE);
    ASSERT_TRUE(WaitFor([&] { return !queue.IsRunning(); }));

    // Outcomes gather over both runs of the queue, in the order of the pictures.
    const std::vector<UploadOutcome> outcomes = queue.Outcomes();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].pictureId, 4);
    EXPECT_EQ(outcomes[0].status, kOutcomeFailed);
    EXPECT_EQ(outcomes[0].code, kOutcomeNoServiceResult);
    EXPECT_EQ(outcomes[1].status, kOutcomeUploaded);
    // The refusal is told at once, and its run still announces its end; the last text belongs to
    // the second run.
    EXPECT_EQ(m_panel.Texts(), (std::vector<std::string>{"用户上传权限错误", "\n上载完毕", "\n上载完毕"}));
}

TEST_F(QueueTest, TheRunEndsWhenTheServiceHasNoCapacityLeft)
{
    // Enough for two of the three pictures: the third is refused before it is sent.
    SetAccount("'capacity': 25");
    CUploadQueue queue(mlt::test::kPanel);
    queue.OpenVisit();
    // Each content is 10 bytes long, so the capacity goes 25, 15, 5, and the third picture no
    // longer fits.
    queue.AddItems({File(u"a.jpg", "ten bytes!"), File(u"b.jpg", "ten bytes?"), File(u"c.jpg", "ten bytes.")}, TRUE);
    ASSERT_TRUE(WaitFor([&] { return !queue.IsRunning(); }));
    EXPECT_EQ(RequestsOf("picupload").size(), 2u);
    EXPECT_EQ(Capacity(), 5);
    // The picture that ended the run leaves no outcome, neither uploaded nor failed.
    EXPECT_EQ(queue.Outcomes().size(), 2u);
    // The third picture is never sent, yet the count still falls from 1 to 0 when the run closes.
    // The message with 1300 reports the lack of capacity.
    EXPECT_EQ(m_panel.Messages(),
        (std::vector<std::string>{
            "1555:3:3", "1555:3:2", "1555:3:1", "1559:text:0", "1558:0:1300", "1555:3:0", "1559:text:0"}));
    EXPECT_EQ(
        m_panel.Texts(), (std::vector<std::string>{"剩余流量不足,图片无法上传，可以到服务器购买流量", "\n上载完毕"}));

    // With nothing left the run ends before any picture is looked at.
    SetAccount("'capacity': 0");
    queue.AddItems({File(u"d.jpg", "one")}, TRUE);
    ASSERT_TRUE(WaitFor([&] { return !queue.IsRunning(); }));
    EXPECT_EQ(RequestsOf("picupload").size(), 2u);
    const std::vector<std::string> messages = m_panel.Messages();
    // The seven messages of the first run come before these, so only the last four are compared.
    // The count starts again at 1 of 1, because the run before had finished.
    EXPECT_EQ(std::vector<std::string>(messages.end() - 4, messages.end()),
        (std::vector<std::string>{"1555:1:1", "1558:0:1300", "1555:1:0", "1559:text:0"}));
}

TEST_F(QueueTest, StoppingCutsOffTheUploadInFlight)
{
    // Seconds of sending at the rate the service reads.
    m_double.ReadSlowly(200000);
    CUploadQueue queue(mlt::test::kPanel);
    queue.OpenVisit();
    queue.AddItems({File(u"a.jpg", std::string(5000000, 'a')), File(u"b.jpg", "more bytes")}, TRUE);
    // A speed above zero shows that bytes are moving; a stop before that would test only a queue
    // that had not begun to send.
    ASSERT_TRUE(WaitFor([&] { return queue.GetSpeed() > 0.0; })) << "the picture is on its way";

    // A stop that waited for the upload instead of cutting it would let the picture reach the service whole.
    queue.Stop();
    // This is checked without waiting: the run must be over by the time Stop returns.
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_EQ(queue.GetSpeed(), 0.0);
    // What had left reaches the service at once now; it ends before the picture's bytes do.
    m_double.ReadSlowly(0);
    // The double keeps a request that broke off, with its error text filled in, so these can be
    // told from complete ones.
    const auto cutOff = [this] {
        const std::vector<mlt::test::CServiceRequest> requests = m_double.Requests();
        return std::count_if(requests.begin(), requests.end(),
            [](const mlt::test::CServiceRequest& request) { return !request.error.empty(); });
    };
    // Waiting for the broken request comes first. Otherwise the checks below could pass merely
    // because the double had not yet finished reading.
    ASSERT_TRUE(WaitFor([&] { return cutOff() == 1; }));
    EXPECT_TRUE(RequestsOf("picupload").empty()) << "no picture reached the service whole";
    EXPECT_EQ(State("pictures"), "[]");
    EXPECT_EQ(Capacity(), 100 << 20);
    // The code 1306 tells a stop from the end for lack of capacity, which carries 1300.
    EXPECT_EQ(m_panel.Messages().back(), "1558:0:1306");
    EXPECT_TRUE(m_panel.Texts().empty()) << "a stop by the user is not announced as a finished upload";
}

TEST_F(QueueTest, PicturesAddedDuringARunFollowInTheNextRun)
{
    // The worker is slow to end, so that the panel hears of the run's end while its thread still runs.
    m_panel.afterPost = [](UINT message) {
        if (message == WM_UPLOAD_RUN_FINISHED)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    m_double.ReadSlowly(100000);
    CUploadQueue queue(mlt::test::kPanel);
    queue.OpenVisit();
    queue.AddItems({File(u"a.jpg", std::string(50000, 'a'))}, TRUE);
    // These are added while the first picture is still being read slowly, so they wait instead of
    // joining the run in progress.
    queue.AddItems({File(u"b.jpg", "b"), File(u"c.jpg", "c")}, TRUE);
    // The panel starts the next run as soon as it hears that this one is over.
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> messages = m_panel.Messages();
        return std::find(messages.begin(), messages.end(), "1531:0:0") != messages.end();
    }));
    // This start falls into the pause set above, while the old worker is still ending. It must not
    // be lost, or the two waiting pictures would never go.
    queue.Start(FALSE);
    // Three requests prove that the second run took both waiting pictures; only then does the end
    // of running mean the end of the visit.
    ASSERT_TRUE(WaitFor([&] { return RequestsOf("picupload").size() == 3; }));
    ASSERT_TRUE(WaitFor([&] { return !queue.IsRunning(); }));

    // The progress counts the whole visit.
    EXPECT_EQ(m_panel.Messages(),
        (std::vector<std::string>{
            "1555:1:1", "1555:3:2", "1531:0:0", "1555:3:2", "1555:3:1", "1555:3:0", "1555:3:0", "1559:text:0"}));
    EXPECT_EQ(m_panel.Texts(), (std::vector<std::string>{"\n上载完毕"}));
}

TEST_F(QueueTest, WithoutAnUploadServerNothingIsQueued)
{
    // The service host does not name upload servers: only the upload host does.
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Mirelto\\MltWebUpload"), ERROR_SUCCESS);
    // With the upload port set to the service's port, the question for upload servers reaches a
    // host that answers -32601, the JSON-RPC code for an unknown method. The setting must be in
    // place before the visit opens.
    key.SetDWORDValue(u"UploadPort", static_cast<DWORD>(m_double.Port()));
    CUploadQueue queue(mlt::test::kPanel);
    queue.OpenVisit();
    EXPECT_EQ(g_uploadAvailable, 0);
    queue.AddItems({File(u"a.jpg", "bytes")}, FALSE);
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_EQ(
        m_panel.Texts(), (std::vector<std::string>{"服务器返回错误号:-32601", "\n正在获取上载服务器地址，请稍候再试"}));

    // Nor for a page that is not the service's.
    SetUploadPageCheck([] { return false; });
    // Set by hand so that the missing server no longer stops the queue and only the page check can
    // refuse. This refusal is silent: the number of texts stays at two.
    g_uploadAvailable = 1;
    queue.AddItems({File(u"b.jpg", "bytes")}, FALSE);
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_EQ(m_panel.Texts().size(), 2u);
    EXPECT_TRUE(RequestsOf("picupload").empty());
}

// The page is asked again before each picture goes: once it has left the service, the pictures still queued stay
// at home, and the run does not say it has finished.
TEST_F(QueueTest, APageThatLeftTheServiceAfterQueuingGetsNoMorePictures)
{
    // The first yes is used up by AddItems. With one yes, the check before the first picture
    // already fails and nothing goes; with two, the first picture goes and the second is held
    // back.
    const struct {
        int trustedAnswers; // the queuing's own check included
        std::size_t uploaded;
    } cases[] = {{1, 0}, {2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trustedAnswers);
        // Declared before the queue, so it outlives the worker that may still ask through the
        // reference.
        std::atomic<int> asked{0};
        SetUploadPageCheck([&asked, &c] { return asked++ < c.trustedAnswers; });
        // The double and the panel serve both passes, so each pass is measured against the counts
        // before it.
        const std::size_t before = RequestsOf("picupload").size();
        const std::size_t textsBefore = m_panel.Texts().size();
        CUploadQueue queue(mlt::test::kPanel);
        queue.OpenVisit();
        queue.AddItems({File(u"a.jpg", "first"), File(u"b.jpg", "second")}, TRUE);
        ASSERT_TRUE(WaitFor([&] { return !queue.IsRunning(); }));
        EXPECT_EQ(RequestsOf("picupload").size() - before, c.uploaded);
        EXPECT_EQ(m_panel.Texts().size(), textsBefore);
        // One question on queuing, one for each picture sent, and the one that was refused: 0 + 2
        // or 1 + 2. The run ends at the first no without asking for the pictures behind it.
        EXPECT_EQ(static_cast<int>(c.uploaded) + 2, asked.load());
    }
}

TEST_F(QueueTest, UploadServersOutsideTheServicesDomainAreRefused)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Mirelto\\MltWebUpload"), ERROR_SUCCESS);
    key.SetStringValue(u"UploadDomain", u"example.com");
    // A host passes if it is the domain itself, in any case, or ends in a dot and the domain. The
    // refused ones have the domain only at the front, lack the dot before it, are a bare address,
    // or are empty.
    const struct {
        const char* host;
        bool accepted;
    } cases[] = {
        {"up1.example.com", true},
        {"EXAMPLE.COM", true},
        {"example.com.evil.net", false},
        {"evilexample.com", false},
        {"10.0.0.1", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The process keeps the first answer it was given.
        g_uploadServers.clear();
        m_double.AnswerValue("mirelto.client.getuploadservers", std::string("{'ip': '") + c.host + "', 'port': 4190}");
        CUploadQueue queue(mlt::test::kPanel);
        queue.OpenVisit();
        EXPECT_EQ(g_uploadAvailable, c.accepted ? 1 : 0) << c.host;
    }

    // Nothing is uploaded, and the user is told why.
    g_uploadServers.clear();
    m_double.AnswerValue("mirelto.client.getuploadservers", "{'ip': '127.0.0.1', 'port': 4190}");
    CUploadQueue queue(mlt::test::kPanel);
    queue.OpenVisit();
    queue.AddItems({File(u"a.jpg", "bytes")}, FALSE);
    EXPECT_FALSE(queue.IsRunning());
    // The refused hosts in the loop left no text, since opening a visit alone says nothing; this
    // one comes from AddItems.
    EXPECT_EQ(m_panel.Texts(), (std::vector<std::string>{"上载服务器地址无效，无法上传图片。"}));
    EXPECT_TRUE(RequestsOf("picupload").empty());
}

// What is sent of a picture: the file itself, or a re-encoded copy.
TEST_F(QueueTest, PicturesAreSentAsTheyAreUnlessTheyMustBeReencoded)
{
    // A file goes unchanged if its type is accepted, it is not too large, it is not turned and it
    // fits the size option. At the original size even 3000 × 1500 pixels stay as they are.
    // Reducing keeps the proportions: 3000 × 1500 becomes 1024 × 512. The padded files of over 7
    // MB are re-encoded as JPEG despite the original size option, 1600 × 1200 shrinking to 1024 ×
    // 768 and 40 × 30 keeping its size. Rotations 1 and 3 swap width and height, 2 does not.
    const struct {
        const char16_t* name;
        DWORD type; // of the file
        int width;
        int height;
        int sizeOption;
        int rotation;
        std::string padding;
        // Sent in lower case and with at most three letters, so "jpeg" goes as "jpe"; after a
        // change of format it names the new one.
        const char* extension; // sent
        DWORD sentType; // 0: the file's own bytes
        int sentWidth;
        int sentHeight;
    } cases[] = {
        {u"kept.jpg", kImageTypeJpg, 300, 200, kSizeLimit1024, 0, "", "jpg", 0, 0, 0},
        {u"kept.jpeg", kImageTypeJpg, 300, 200, kSizeLimit1024, 0, "", "jpe", 0, 0, 0},
        {u"KEPT.BMP", kImageTypeBmp, 30, 20, kSizeOriginal, 0, "", "bmp", 0, 0, 0},
        {u"kept.gif", kImageTypeGif, 30, 20, kSizeOriginal, 0, "", "gif", 0, 0, 0},
        {u"large.png", kImageTypePng, 3000, 1500, kSizeOriginal, 0, "", "png", 0, 0, 0},
        {u"reduced.png", kImageTypePng, 3000, 1500, kSizeLimit1024, 0, "", "png", kImageTypePng, 1024, 512},
        {u"huge.jpg", kImageTypeJpg, 1600, 1200, kSizeOriginal, 0, std::string(7 << 20, '\0'), "jpg", kImageTypeJpg,
            1024, 768},
        {u"huge.png", kImageTypePng, 40, 30, kSizeOriginal, 0, std::string(7 << 20, '\0'), "jpg", kImageTypeJpg, 40,
            30},
        {u"scan.tif", kImageTypeTif, 40, 30, kSizeOriginal, 0, "", "jpg", kImageTypeJpg, 40, 30},
        {u"turned.jpg", kImageTypeJpg, 40, 30, kSizeOriginal, 1, "", "jpg", kImageTypeJpg, 30, 40},
        {u"upside.png", kImageTypePng, 40, 30, kSizeOriginal, 2, "", "png", kImageTypePng, 40, 30},
        {u"turned.gif", kImageTypeGif, 40, 30, kSizeOriginal, 3, "", "gif", kImageTypeGif, 30, 40},
    };
    std::vector<UploadItem> items;
    for (const auto& c : cases) {
        items.push_back(PictureFile(c.name, c.type, c.width, c.height, c.sizeOption, c.padding));
        items.back().rotation = c.rotation;
    }
    // The items are passed as a copy, because their paths are needed below to read the files
    // again.
    Upload(items);

    const auto uploads = RequestsOf("picupload");
    ASSERT_EQ(uploads.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Pictures are sent in the order they were queued, so the upload and the case share an
        // index; the size check above keeps it in range.
        const auto& c = cases[i];
        const std::string name = WideToUtf8(c.name);
        const std::string& sent = uploads[i].payload;
        EXPECT_NE(uploads[i].params.find(std::string("'pic_ext': '") + c.extension + "'"), std::string::npos) << name;
        if (c.sentType == 0) {
            std::string file;
            ASSERT_TRUE(ReadWholeFile(items[i].path, file));
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing the binary contents.
            EXPECT_TRUE(sent == file) << name << " is sent byte for byte";
            continue;
        }
        // No type is given, so the library finds the format from the bytes, and GetType tells what
        // was really encoded whatever extension was sent.
        CxImage picture(reinterpret_cast<const BYTE*>(sent.data()), static_cast<DWORD>(sent.size()), kImageTypeNone);
        ASSERT_TRUE(picture.IsValid()) << name;
        EXPECT_EQ(picture.GetType(), c.sentType) << name;
        EXPECT_EQ(picture.GetWidth(), static_cast<DWORD>(c.sentWidth)) << name;
        EXPECT_EQ(picture.GetHeight(), static_cast<DWORD>(c.sentHeight)) << name;
    }
}

TEST_F(QueueTest, PicturesThatCannotBePreparedAreSkipped)
{
    // Unmeasured (0 × 0) pictures that need re-encoding cannot be resized; a file that is no picture cannot be
    // read; a name without an extension names no type.
    UploadItem unmeasured = PictureFile(u"scan.tif", kImageTypeTif, 40, 30, kSizeOriginal);
    unmeasured.width = 0;
    unmeasured.height = 0;
    UploadItem broken = File(u"broken.tif", "no picture");
    UploadItem nameless = File(u"picture", "bytes");
    // fine.jpg is no real JPEG and has no size set either, yet it goes, because nothing needs to
    // decode it. Placed last, it shows that three failures in a row do not end the run.
    const std::vector<UploadOutcome> outcomes = Upload({unmeasured, broken, nameless, File(u"fine.jpg", "fine")});

    ASSERT_EQ(outcomes.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(outcomes[static_cast<size_t>(i)].status, kOutcomeFailed) << i;
        EXPECT_EQ(outcomes[static_cast<size_t>(i)].code, kOutcomeCannotConvert) << i;
    }
    EXPECT_EQ(outcomes[3].status, kOutcomeUploaded);
    ASSERT_EQ(RequestsOf("picupload").size(), 1u);
    EXPECT_EQ(RequestsOf("picupload")[0].payload, "fine");
}

TEST(UploadImageTypeTest, ExtensionsMapToTheLibrarysTypes)
{
    // The extension is expected without a dot and in lower case: "JPG" gives 0 just like an
    // unknown or empty one, so callers must lower it first.
    const std::pair<const char16_t*, DWORD> types[] = {{u"bmp", 1}, {u"gif", 2}, {u"jpg", 3}, {u"jpeg", 3}, {u"png", 4},
        {u"tiff", 6}, {u"j2c", 12}, {u"ppm", 14}, {u"ras", 15}, {u"JPG", 0}, {u"webp", 0}, {u"", 0}};
    for (const auto& [extension, type] : types)
        EXPECT_EQ(UploadImageTypeFromPath(extension), type) << WideToUtf8(extension);
}

} // namespace
