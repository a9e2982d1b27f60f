// The upload commands and drops of the main window: the jobs built for the grid's selection and for the left
// page's node, the web album they name, and what reaches the transfer manager while signed out and signed in.

#include "CommandsFrameFixture.h"

#include "CatalogWindows.h"
#include "PaneTabCtrl.h"
#include "SignInState.h"
#include "UploadOptionsDlg.h"

#include <functional>
#include <optional>
#include <string>

namespace {

using mlt::test::Mouse;

constexpr UINT kUploadSelectionNoAlbum = 32794;
constexpr UINT kUploadSelectionToAlbum = 41901;
constexpr UINT kUploadNodeNoAlbum = 32800;
constexpr UINT kUploadNodeToAlbum = 41900;

// The web panel as the main window sees it: the albums it answers and the jobs it is given.
class CRecordingWebUploads final : public IWebUploads {
public:
    struct Queued {
        std::optional<CString> album; // set for QueueUploadsToAlbum
        std::vector<UploadJob> jobs;
    };

    int QueueUploads(std::vector<UploadJob> jobs) override
    {
        queued.push_back({std::nullopt, std::move(jobs)});
        return 1;
    }
    int QueueUploadsToAlbum(std::vector<UploadJob> jobs, const CString& album) override
    {
        queued.push_back({album, std::move(jobs)});
        return 1;
    }
    CString GetHoverAlbumId() override { return hoverAlbum; }
    CString ChooseAlbum(const CString& proposedName) override
    {
        proposals.push_back(WideToUtf8(proposedName));
        return chosenAlbum;
    }
    DropTarget DropTargetAt(CPoint) override { return dropTarget; }

    CString hoverAlbum;
    CString chosenAlbum;
    DropTarget dropTarget = kNoWebPage;
    std::vector<std::string> proposals;
    std::vector<Queued> queued;
};

class MainFrameUploads : public CommandsFrameFixture {
protected:
    void SetUp() override
    {
        CommandsFrameFixture::SetUp();
        Open();
    }
    void TearDown() override
    {
        g_uploadAvailable = 0;
        g_showUploadOptions = 1;
        CommandsFrameFixture::TearDown();
    }

    // Signed in: the menus offer the upload commands.
    void UseRecorder()
    {
        m_frame->m_webCommands.UseWebUploads(&m_web);
        m_frame->m_leftPanel.SetSignedIn(true);
    }

    // The folder of three pictures shown and catalogued: their ids in id order.
    std::vector<int> ShowTrip()
    {
        const CString folder = MakeFolder(u"trip", {u"a.jpg", u"b.jpg", u"c.jpg"});
        EXPECT_TRUE(ShowFolder(folder));
        std::vector<int> ids;
        for (const auto& [pictureId, name] : CataloguedNames(folder))
            ids.push_back(pictureId);
        EXPECT_EQ(3u, ids.size());
        return ids;
    }

    CRecordingWebUploads m_web;
};

// Every job as the main window fills it: the picture, the first of a batch forgetting the answer about
// pictures already on the service and the later ones keeping it, and the album cut to the record's room.
void ExpectJobs(const std::vector<UploadJob>& jobs, const std::vector<int>& pictureIds, const CString& album)
{
    ASSERT_EQ(pictureIds.size(), jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pictureIds[i], jobs[i].pictureId);
        EXPECT_EQ(1, jobs[i].sizeOption);
        EXPECT_EQ(i == 0 ? 0 : 1, jobs[i].keepAnswer);
        EXPECT_EQ(WideToUtf8(album), WideToUtf8(jobs[i].albumId));
        EXPECT_EQ(0, jobs[i].category);
        EXPECT_EQ(8, jobs[i].shareMode);
        EXPECT_TRUE(jobs[i].tag.IsEmpty());
    }
}

TEST_F(MainFrameUploads, TheSelectionGoesWithoutAnAlbumOrIntoTheChosenOneCutToTwentyCharacters)
{
    UseRecorder();
    const std::vector<int> ids = ShowTrip();
    g_thumbnailPanel.SelectAll();

    Command(kUploadSelectionNoAlbum);
    ASSERT_EQ(1u, m_web.queued.size());
    EXPECT_FALSE(m_web.queued[0].album);
    ExpectJobs(m_web.queued[0].jobs, ids, {});
    EXPECT_TRUE(m_web.proposals.empty());

    m_web.chosenAlbum = u"A0123456789012345678xyz";
    Command(kUploadSelectionToAlbum);
    ASSERT_EQ(2u, m_web.queued.size());
    EXPECT_EQ("A0123456789012345678xyz", WideToUtf8(m_web.queued[1].album.value_or(u"-")));
    ExpectJobs(m_web.queued[1].jobs, ids, u"A0123456789012345678");
    // Pictures propose no name.
    EXPECT_EQ(std::vector<std::string>{""}, m_web.proposals);

    // The chooser cancelled, or nothing selected: nothing goes.
    m_web.chosenAlbum.Empty();
    Command(kUploadSelectionToAlbum);
    g_thumbnailPanel.ClearSelection();
    m_web.chosenAlbum = u"A1";
    Command(kUploadSelectionToAlbum);
    Command(kUploadSelectionNoAlbum);
    EXPECT_EQ(2u, m_web.queued.size());
}

TEST_F(MainFrameUploads, AFolderCellStandsForItsCataloguedPicturesAndProposesItsName)
{
    UseRecorder();
    const std::vector<int> ids = ShowTrip();
    ASSERT_TRUE(ShowFolder(m_pictures.Path()));
    g_thumbnailPanel.SelectAll();
    ASSERT_EQ(1u, g_selectedItems.size());
    ASSERT_EQ(CThumbnailCell::kFolderKind, g_selectedItems.begin()->second);

    m_web.chosenAlbum = u"A7";
    Command(kUploadSelectionToAlbum);
    EXPECT_EQ(std::vector<std::string>{"trip"}, m_web.proposals);
    ASSERT_EQ(1u, m_web.queued.size());
    ExpectJobs(m_web.queued[0].jobs, ids, u"A7");
}

struct DropCase {
    friend void PrintTo(const DropCase& c, std::ostream* out) { *out << c.what; }

    const char* what;
    IWebUploads::DropTarget target;
    const char16_t* hoverAlbum;
    const char16_t* chosenAlbum;
    // Expected: whether the chooser opened, and the album the jobs went to (null: none queued, "" no album).
    bool chooserOpened;
    const char16_t* album;
};

TEST_F(MainFrameUploads, PicturesDroppedOnTheWebPagesAreUploaded)
{
    const DropCase cases[] = {
        {"on the space page", IWebUploads::kWebSpacePage, u"A1", u"A2", false, u""},
        {"on an album", IWebUploads::kWebAlbumPage, u"A1", u"A2", false, u"A1"},
        {"on the album page, no album under the pointer", IWebUploads::kWebAlbumPage, u"", u"A2", true, u"A2"},
        {"the same, the chooser cancelled", IWebUploads::kWebAlbumPage, u"", u"", true, nullptr},
        {"elsewhere", IWebUploads::kNoWebPage, u"A1", u"A2", false, nullptr},
    };
    UseRecorder();
    const std::vector<int> ids = ShowTrip();
    m_frame->Invalidate(FALSE);
    m_frame->UpdateWindow();
    CRect cell;
    for (const TestControlItem& item : m_frame->GetTestControlItems(false)) {
        if (WideToUtf8(item.text) == "a.jpg")
            cell = item.rect;
    }
    ASSERT_FALSE(cell.IsRectEmpty());
    CRect grid;
    m_frame->GetThumbnailRect(&grid);
    const HWND window = m_frame->GetSafeHwnd();
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_web = {};
        m_web.dropTarget = c.target;
        m_web.hoverAlbum = c.hoverAlbum;
        m_web.chosenAlbum = c.chosenAlbum;
        // Dragged out of the grid, which would take the drop itself, to where no window of the main window takes
        // pictures: only the web panel's answer counts.
        const CPoint press = cell.CenterPoint();
        const CPoint release(press.x, grid.top - 4);
        mlt::test::SendMouse(window, Mouse::LeftDown, press);
        mlt::test::SendMouse(window, Mouse::Move, CPoint(press.x, (press.y + release.y) / 2));
        mlt::test::SendMouse(window, Mouse::Move, release);
        mlt::test::SendMouse(window, Mouse::LeftUp, release);
        EXPECT_EQ(c.chooserOpened, !m_web.proposals.empty());
        if (!c.album) {
            EXPECT_TRUE(m_web.queued.empty());
            continue;
        }
        ASSERT_EQ(1u, m_web.queued.size());
        EXPECT_EQ(*c.album != u'\0', m_web.queued[0].album.has_value());
        ExpectJobs(m_web.queued[0].jobs, {ids[0]}, c.album);
    }
}

// The information bar's album menu offers the web space only while signed in: its greyed item takes no choice.
// Signed in, it uploads the mosaic's pictures into the web album the user chooses, proposing none.
TEST_F(MainFrameUploads, TheInfoBarsWebSpaceItemUploadsTheMosaicIntoTheChosenAlbumWhileSignedIn)
{
    m_frame->m_webCommands.UseWebUploads(&m_web);
    const std::vector<int> ids = ShowTrip();
    g_thumbnailPanel.SelectAll();
    m_frame->UpdateInfoBar();
    m_frame->m_infoBar.UpdateWindow();
    ASSERT_TRUE(m_frame->m_infoBar.HasMosaic());
    m_web.chosenAlbum = u"A3";
    CPictureInfoBar& bar = m_frame->m_infoBar;
    // The menu's last item, chosen with Return; a greyed item leaves the menu open, to be closed with Escape.
    const auto chooseWebSpace = [&bar](const char* screenshot, bool greyed) {
        std::vector<std::function<void(HWND)>> keys{[](HWND popup) { mlt::test::SendKey(popup, VK_END); },
            [&bar, screenshot](HWND popup) {
                mlt::test::SaveScreenshot({bar.GetSafeHwnd(), popup}, screenshot);
            },
            [](HWND popup) { mlt::test::SendKey(popup, VK_RETURN); }};
        if (greyed)
            keys.push_back([](HWND popup) { mlt::test::SendKey(popup, VK_ESCAPE); });
        mlt::test::WhileMenuTracking(std::move(keys));
        bar.SendMessage(WM_COMMAND, MAKEWPARAM(info_bar::kAddButtonId, BN_CLICKED),
            reinterpret_cast<LPARAM>(bar.GetDlgItem(info_bar::kAddButtonId)->GetSafeHwnd()));
    };

    chooseWebSpace("info_bar_web_space_signed_out", true);
    EXPECT_TRUE(m_web.proposals.empty());
    EXPECT_TRUE(m_web.queued.empty());

    m_frame->m_leftPanel.SetSignedIn(true);
    chooseWebSpace("info_bar_web_space_signed_in", false);
    EXPECT_EQ(std::vector<std::string>{""}, m_web.proposals);
    ASSERT_EQ(1u, m_web.queued.size());
    EXPECT_EQ("A3", WideToUtf8(m_web.queued[0].album.value_or(u"-")));
    ExpectJobs(m_web.queued[0].jobs, ids, u"A3");
}

TEST_F(MainFrameUploads, TheNodesPicturesGoWithTheAlbumChosenForTheNodesName)
{
    UseRecorder();
    const std::vector<int> ids = ShowTrip();

    // The disk page: the folder selected in the folder tree.
    Command(kUploadNodeNoAlbum);
    m_web.chosenAlbum = u"A0123456789012345678xyz";
    Command(kUploadNodeToAlbum);
    EXPECT_EQ(std::vector<std::string>{"trip"}, m_web.proposals);
    ASSERT_EQ(2u, m_web.queued.size());
    ExpectJobs(m_web.queued[0].jobs, ids, {});
    // The album travels in the jobs only.
    EXPECT_FALSE(m_web.queued[1].album);
    ExpectJobs(m_web.queued[1].jobs, ids, u"A0123456789012345678");

    // The album page: the selected album's pictures. The catalogue announces the album through the panel.
    SetCatalogThumbnailPanel(&g_thumbnailPanel.CatalogPanel());
    AlbumRecord holiday;
    holiday.name = u"holiday";
    ASSERT_LT(0, g_mainCatalog->CreateAlbum(holiday));
    std::vector<DropItem> items;
    for (const int id : ids)
        items.push_back({id, 0, DropItem::kPicture, {}});
    ASSERT_EQ(1, g_mainCatalog->AddPicturesToAlbum(items, u"holiday", 0));
    SetCatalogThumbnailPanel(nullptr);
    ShowPage(kAlbumPage);
    CTreeCtrl& tree = m_frame->m_albumPane.GetTree();
    const HTREEITEM album = tree.GetRootItem();
    ASSERT_NE(nullptr, album);
    ASSERT_EQ("holiday<3>", WideToUtf8(tree.GetItemText(album)));
    ASSERT_TRUE(tree.SelectItem(album));
    m_web = {};
    m_web.chosenAlbum = u"A3";
    Command(kUploadNodeToAlbum);
    EXPECT_EQ(std::vector<std::string>{"holiday"}, m_web.proposals);
    ASSERT_EQ(1u, m_web.queued.size());
    ExpectJobs(m_web.queued[0].jobs, ids, u"A3");

    // The chooser cancelled: nothing goes.
    m_web.chosenAlbum.Empty();
    Command(kUploadNodeToAlbum);
    EXPECT_EQ(1u, m_web.queued.size());
}

TEST_F(MainFrameUploads, OnlyASignedInUserHasUploadsQueued)
{
    g_uploadAvailable = 1;
    g_showUploadOptions = 0;
    ShowTrip();
    g_thumbnailPanel.SelectAll();
    CTransferDlg& transfers = m_frame->m_webCommands.Transfers().TransferWindow();

    Command(kUploadSelectionNoAlbum);
    mlt::test::PumpFor(50);
    EXPECT_EQ(0, transfers.GetUploadList().GetItemCount());
    EXPECT_FALSE(transfers.IsWindowVisible());

    m_frame->m_leftPanel.SetSignedIn(true);
    Command(kUploadSelectionNoAlbum);
    mlt::test::PumpFor(50);
    EXPECT_EQ(3, transfers.GetUploadList().GetItemCount());
    EXPECT_TRUE(transfers.IsWindowVisible());
    m_frame->m_leftPanel.SetSignedIn(false);
}

} // namespace
