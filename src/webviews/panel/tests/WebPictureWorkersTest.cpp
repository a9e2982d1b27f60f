// The user's web pictures against the service double: the load of several service pages, its stop, the
// deletion and the album addition (the list follows only what the service confirmed), the look-ups and the
// download jobs.

#include "WebPictureWorkers.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "WebAlbumDownloads.h"
#include "WebPictureList.h"
#include "WebServiceTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <future>

using namespace mlt::test;

namespace {

// Used to count the page requests, to plant a fault on them and to hold them.
constexpr char kPagesMethod[] = "mirelto.client.getwebpics";

// Counts what the workers report, and waits for it.
class CWorkerReports {
public:
    WebPictureWorkerEvents Events()
    {
        // The order is that of the event struct's fields: unreachable, albums changed, delete
        // finished. The callbacks point into this object, so it must outlive the workers that hold
        // them.
        return {[this] { Count(m_unreachable); }, [this] { Count(m_albumsChanged); }, [this] { Count(m_deletes); }};
    }
    bool WaitFor(const int& counter, int count)
    {
        // The counter comes by reference so that it is read again under the lock at each wake.
        // Counts add up over a test, so a second report is awaited with 2, not 1. The result is
        // false when the time runs out.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitPatience), [&] { return counter >= count; });
    }
    int Get(const int& counter)
    {
        // The workers' threads may be counting at the same time, so a plain read of the member
        // would race.
        const std::lock_guard lock(m_mutex);
        return counter;
    }

    // Public so that a test can name the counter it waits for. They are guarded by m_mutex and
    // should be read through Get or WaitFor.
    int m_unreachable = 0;
    int m_albumsChanged = 0;
    int m_deletes = 0;

private:
    void Count(int& counter)
    {
        const std::lock_guard lock(m_mutex);
        ++counter;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
};

class WebPictureWorkersTest : public WebServiceTest {
protected:
    WebPictureWorkersTest() { SignIn(); }

    std::vector<CString> AddPictures(int count)
    {
        std::vector<CString> webIds;
        for (int index = 0; index < count; ++index) {
            // Id numbers start at 100, so the first picture added is the one with gid 100.
            webIds.push_back(Utf8ToCString(Unquote(m_double.Service("add_picture",
                "{'owner': 'ann', 'title': 'picture " + std::to_string(index)
                    + "', 'gid': " + std::to_string(100 + index) + "}"))));
        }
        return webIds;
    }
    std::vector<std::string> PagesAsked()
    {
        // Counts each request the double received for the method, those answered with a fault
        // included. That makes repeated asks visible.
        std::vector<std::string> pages;
        for (const CServiceRequest& request : m_double.Requests()) {
            if (request.method == kPagesMethod)
                pages.push_back(request.params);
        }
        return pages;
    }
    std::vector<CString> ListedWebIds() const
    {
        std::vector<CString> webIds;
        for (const WebPictureInfo& picture : m_list->Snapshot())
            webIds.push_back(picture.webId);
        return webIds;
    }

    // The order of these members matters: the workers are built from the list and the reports, and
    // as the last member they are destroyed first, while their callbacks still have a target.
    std::shared_ptr<CWebPictureList> m_list = std::make_shared<CWebPictureList>();
    CWorkerReports m_reports;
    CWebPictureWorkers m_workers{m_list, m_reports.Events()};
};

TEST_F(WebPictureWorkersTest, LoadReadsEveryServicePageInOrder)
{
    // The cases sit on the edges of a service page of 300: 300 fit in one, 301 need a second, and
    // 650 make 300 + 300 + 50. Even with no pictures one page is asked for, as only the answer
    // tells that there are none.
    const struct {
        int pictures;
        std::size_t servicePages;
    } cases[] = {{0, 1}, {300, 1}, {301, 2}, {650, 3}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.pictures);
        m_list->Clear();
        // The double is reset before the sign-in and the sign-in comes before the pictures, which
        // need their owner. The exact count of pages below holds only if each case starts with an
        // empty record of requests.
        m_double.Reset();
        SignIn();
        const std::vector<CString> webIds = AddPictures(test.pictures);
        EXPECT_TRUE(m_workers.LoadAll());
        EXPECT_FALSE(m_list->IsLoading());
        // Comparing whole vectors checks the order and the absence of duplicates along with the
        // contents.
        EXPECT_EQ(webIds, ListedWebIds());
        EXPECT_EQ(test.pictures, m_workers.ServiceTotal());
        EXPECT_EQ(test.servicePages, PagesAsked().size());
    }
}

TEST_F(WebPictureWorkersTest, AFailedFirstPageLeavesTheListEmptyAndNotLoading)
{
    AddPictures(2);
    m_double.AnswerFault(kPagesMethod, 500, "busy");
    EXPECT_FALSE(m_workers.LoadAll()) << "a failed first page";
    EXPECT_EQ(0u, m_list->Size());
    EXPECT_FALSE(m_list->IsLoading()) << "look-ups by id number do not wait for a load that never began";
    // Gid 100 is on the service but was never listed. On a list still marked as loading this call
    // would block; here it must return nothing at once.
    EXPECT_EQ(std::nullopt, m_list->FindByGid(100));
}

// The total is only the service's word: a total far above what its pages hold would keep the list loading, and
// every look-up by id number waiting, for millions of pages, whether the pages past the last picture come empty
// or as faults.
TEST_F(WebPictureWorkersTest, ALoadEndsAtThePageThatBringsNoPicture)
{
    // The limits are upper bounds. With empty pages, one page past the pictures is enough to end
    // the load. With faults a few more may be tried: 2 pictures fill one page and leave four
    // tries, and 301 fill two and again leave four.
    const struct {
        int pictures;
        bool faultPastLastPage;
        std::size_t maxPagesAsked;
    } cases[] = {{0, false, 2}, {2, false, 2}, {2, true, 5}, {301, true, 6}};
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.pictures) + (test.faultPastLastPage ? " then faults" : " then empty"));
        m_list->Clear();
        m_double.Reset();
        SignIn();
        const std::vector<CString> webIds = AddPictures(test.pictures);
        // The claimed total still fits a signed 32-bit number. At 300 pictures a page it would
        // mean more than six million requests. The argument is written as Python literals, hence
        // "True" and "False".
        m_double.Service("set_account",
            "{'name': 'ann', 'claimed_picture_count': 2000000000, 'fault_past_last_page': "
                + std::string(test.faultPastLastPage ? "True" : "False") + "}");
        // The load runs on its own thread so that the test can give up on it. A future from
        // std::async waits in its destructor, so a load that does not end has to be stopped before
        // the ASSERT leaves the function.
        auto load = std::async(std::launch::async, [this] { return m_workers.LoadAll(); });
        const bool ended = mlt::test::EndsWithinPatience(load);
        if (!ended)
            m_workers.StopAll(); // else the test would wait for the load on its way out
        ASSERT_TRUE(ended);
        // Ending short of the claimed total still counts as success.
        EXPECT_TRUE(load.get());
        EXPECT_FALSE(m_list->IsLoading());
        EXPECT_EQ(webIds, ListedWebIds());
        EXPECT_LE(PagesAsked().size(), test.maxPagesAsked);
    }
}

TEST_F(WebPictureWorkersTest, ALoneFaultedPageIsSkipped)
{
    // Two full pages and one picture more: 601 pictures on three pages, of which the second will
    // fail.
    const std::vector<CString> webIds = AddPictures(2 * CWebPictureWorkers::kServicePageSize + 1);
    m_double.Service("set_account", "{'name': 'ann', 'faulted_pages': [2]}");
    EXPECT_TRUE(m_workers.LoadAll());
    EXPECT_FALSE(m_list->IsLoading());
    // With a page of 300, indexes 0 to 299 come from page one and index 600 from page three. The
    // 300 pictures in between are missing and the load still succeeds.
    std::vector<CString> pagesOneAndThree(webIds.begin(), webIds.begin() + CWebPictureWorkers::kServicePageSize);
    pagesOneAndThree.push_back(webIds.back());
    EXPECT_EQ(pagesOneAndThree, ListedWebIds());
    // Three requests for three pages: the faulted one is not asked for again.
    EXPECT_EQ(3u, PagesAsked().size());
}

TEST_F(WebPictureWorkersTest, StopCutsTheCallOfAWaitingLoad)
{
    AddPictures(3);
    // Held, the call ends only by the stop (or the release).
    m_double.Hold(kPagesMethod);
    auto load = std::async(std::launch::async, [this] { return m_workers.LoadAll(); });
    // Both conditions are needed: the list must be loading and the call must have reached the
    // double. A stop before that would not show that a call already waiting can be cut.
    ASSERT_TRUE(
        WaitUntil([this] { return m_list->IsLoading() && m_double.Held(kPagesMethod).waiting == 1; }, kWaitPatience));
    m_workers.StopAll();
    const bool ended = mlt::test::EndsWithinPatience(load);
    if (!ended)
        m_double.Release(kPagesMethod); // else the test would wait for the load on its way out
    ASSERT_TRUE(ended) << "the load waits for a call the stop did not cut";
    // A stopped load returns false, unlike one that ended at an empty page.
    EXPECT_FALSE(load.get());
    // The double sees the connection closed, so the stop ended the call itself and did not merely
    // ignore its answer.
    EXPECT_TRUE(WaitUntil([this] { return m_double.Held(kPagesMethod).hungUp == 1; }, kWaitPatience));
    EXPECT_FALSE(m_list->IsLoading());
}

TEST_F(WebPictureWorkersTest, DeleteChangesTheListOnlyAfterTheServiceConfirmed)
{
    const std::vector<CString> webIds = AddPictures(4);
    ASSERT_TRUE(m_workers.LoadAll());

    // A fault is still an answer. The delete is reported as finished, but the service does not
    // count as unreachable.
    m_double.AnswerFault("mirelto.client.delwebpics", 404, "no such picture");
    m_workers.Delete({webIds[1]});
    ASSERT_TRUE(m_reports.WaitFor(m_reports.m_deletes, 1));
    EXPECT_EQ(webIds, ListedWebIds()) << "a fault changes nothing";
    EXPECT_EQ(0, m_reports.Get(m_reports.m_unreachable));

    // Here the connection closes with no reply, which does count as unreachable. The delete is
    // reported as finished in this case too, so m_deletes reaches 2. The unreachable report has to
    // come before that one, since it is read without a further wait.
    m_double.AnswerRaw("mirelto.client.delwebpics", "", CServiceDouble::AfterReply::Close);
    m_workers.Delete({webIds[1]});
    ASSERT_TRUE(m_reports.WaitFor(m_reports.m_deletes, 2));
    EXPECT_EQ(webIds, ListedWebIds()) << "no answer changes nothing";
    EXPECT_EQ(1, m_reports.Get(m_reports.m_unreachable));

    // The reset takes away the planted answers. The pictures are then added anew and get ids of
    // their own, so the list is cleared and loaded again.
    m_double.Reset();
    SignIn();
    const std::vector<CString> onService = AddPictures(4);
    m_list->Clear();
    ASSERT_TRUE(m_workers.LoadAll());
    // The ids are out of order with an unknown one between them. The unknown id must not keep the
    // other two from being deleted.
    m_workers.Delete({onService[3], CString(u"not listed"), onService[0]});
    ASSERT_TRUE(m_reports.WaitFor(m_reports.m_deletes, 3));
    EXPECT_EQ((std::vector<CString>{onService[1], onService[2]}), ListedWebIds());
    // Looks at the service's side too: pictures 0 and 3 must be gone there and picture 1 still
    // present, so the list and the service agree.
    const std::string state = m_double.Service("state", "{'what': 'pictures'}");
    EXPECT_EQ(std::string::npos, state.find(WideToUtf8(onService[0])));
    EXPECT_NE(std::string::npos, state.find(WideToUtf8(onService[1])));
    EXPECT_EQ(std::string::npos, state.find(WideToUtf8(onService[3])));
}

TEST_F(WebPictureWorkersTest, AddToAlbumReachesTheService)
{
    const std::vector<CString> webIds = AddPictures(2);
    const std::string album = Unquote(m_double.Service("add_album", "{'owner': 'ann', 'name': 'trip'}"));
    m_workers.AddToAlbum(Utf8ToCString(album), webIds);
    ASSERT_TRUE(m_reports.WaitFor(m_reports.m_albumsChanged, 1));
    const std::string albums = m_double.Service("state", "{'what': 'albums'}");
    // The two ids stand side by side in the album's text, which checks their order as well.
    EXPECT_NE(std::string::npos, albums.find(WideToUtf8(webIds[0]) + "', '" + WideToUtf8(webIds[1])));

    m_double.AnswerRaw("mirelto.client.addpicstoalbum", "", CServiceDouble::AfterReply::Close);
    m_workers.AddToAlbum(Utf8ToCString(album), webIds);
    // Waits for the failure report first, and only then checks that the album counter is still at
    // 1 from the successful call.
    ASSERT_TRUE(m_reports.WaitFor(m_reports.m_unreachable, 1));
    EXPECT_EQ(1, m_reports.Get(m_reports.m_albumsChanged));
}

WebPictureInfo WebPicture(const char16_t* webId, std::int32_t gid, const char16_t* title = u"")
{
    WebPictureInfo picture;
    picture.webId = webId;
    picture.gid = gid;
    picture.title = title;
    return picture;
}

TEST(WebPictureListTest, UploadedPicturesGoToTheFrontOnceAndLookUpsFindThem)
{
    CWebPictureList list;
    // The new pictures are put in front one at a time: c gives c, a, b; the known a is skipped and
    // keeps gid 1 instead of 9; d gives d, c, a, b. Since c and d share gid 3, the look-up by
    // number finds d.
    list.Append({WebPicture(u"a", 1), WebPicture(u"b", 2)});
    list.AddToFront({WebPicture(u"c", 3), WebPicture(u"a", 9), WebPicture(u"d", 3)});
    std::vector<CString> order;
    for (const WebPictureInfo& picture : list.Snapshot())
        order.push_back(picture.webId);
    EXPECT_EQ((std::vector<CString>{u"d", u"c", u"a", u"b"}), order);
    EXPECT_EQ(1, list.FindByWebId(u"a")->gid) << "an indexed picture stays as it was";
    EXPECT_EQ(CString(u"d"), list.FindByGid(3)->webId) << "the first listed";
    EXPECT_EQ(std::nullopt, list.FindByWebId(u"x"));
    // An id that is not listed is passed over: only c goes, and three of the four remain.
    list.Remove({u"c", u"x"});
    EXPECT_EQ(3u, list.Size());
    EXPECT_EQ(std::nullopt, list.FindByWebId(u"c"));
}

TEST(WebPictureListTest, LookUpByIdNumberWaitsForTheLoad)
{
    CWebPictureList list;
    list.BeginLoading();
    auto found = std::async(std::launch::async, [&list] { return list.FindByGid(5); });
    // The timeout is the expected result: the look-up must still be waiting, as the list is
    // loading and gid 5 has not arrived.
    EXPECT_EQ(std::future_status::timeout, found.wait_for(std::chrono::milliseconds(50)));
    // Added before the loading ends, so that the waiting look-up finds it when it is let go.
    list.Append({WebPicture(u"late", 5)});
    list.EndLoading();
    EXPECT_EQ(CString(u"late"), found.get()->webId);
}

TEST(WebPictureDownloadsTest, JobsCarryTheirTargetAndTheListedTitle)
{
    CWebPictureList list;
    // The first title is longer than the twenty characters a job keeps and is cut to "a title that
    // is long". The id "gone" is left out of the list on purpose.
    list.Append({WebPicture(u"a", 1, u"a title that is longer than twenty"), WebPicture(u"b", 2, u"b")});
    const std::vector<CString> webIds{u"a", u"b", u"gone"};

    const std::vector<DownloadJob> folder
        = MakeDownloadJobs(webIds, {u"/home/ann/Pictures", {}, false}, list.TableOf(webIds));
    ASSERT_EQ(3u, folder.size());
    // Within a batch the first job carries 0 and the later ones 1.
    EXPECT_EQ((std::vector<int>{0, 1, 1}),
        (std::vector<int>{folder[0].keepAnswer, folder[1].keepAnswer, folder[2].keepAnswer}));
    EXPECT_EQ(CString(u"a title that is long"), folder[0].title);
    // A picture that is not in the list still gets its job, only without a title.
    EXPECT_EQ(CString(u""), folder[2].title);
    EXPECT_EQ(CString(u"gone"), folder[2].webId);
    for (const DownloadJob& job : folder) {
        EXPECT_EQ(CString(u"/home/ann/Pictures"), job.targetFolder);
        EXPECT_EQ(0, job.addToAlbum);
        EXPECT_EQ(0, job.costsPoints) << "the user's own pictures spend no points";
    }

    // The target is given as folder, album name and album flag. With the flag set the folder stays
    // empty, and the jobs carry the album's name instead.
    const std::vector<DownloadJob> album = MakeDownloadJobs(webIds, {{}, u"holidays", true}, list.TableOf(webIds));
    ASSERT_EQ(3u, album.size());
    for (const DownloadJob& job : album) {
        EXPECT_EQ(CString(u"holidays"), job.albumName);
        EXPECT_EQ(1, job.addToAlbum);
        EXPECT_TRUE(job.targetFolder.IsEmpty());
    }
    EXPECT_EQ(CString(u"b"), album[1].title);

    // A folder path cut short would name another folder, made anew beside the chosen one or missing.
    const CString deepFolder = u"/home/ann/" + CString(u'长', 250) + u"/旅行";
    // The path is 10 + 250 + 3 = 263 characters long, more than the 260 of the classic Windows
    // path limit. It must arrive whole, unlike the title, which is cut.
    const std::vector<DownloadJob> deep = MakeDownloadJobs({u"a"}, {deepFolder, {}, false}, list.TableOf({u"a"}));
    ASSERT_EQ(1u, deep.size());
    EXPECT_EQ(deepFolder, deep[0].targetFolder);
}

} // namespace
