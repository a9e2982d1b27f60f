// The main window's face commands over a folder that holds the astronaut photograph: the search of a chosen
// folder or of the selection stores the faces and shows its progress window while it runs; a second search finds
// nothing left to do; the command stops a running search; the results command opens the naming dialog in its
// confirming mode or says why it cannot; and the items' enabled states follow the catalogue's faces.

#include "PortraitFolderFixture.h"

#include "CmdUI.h"
#include "FaceGraphModel.h"
#include "FaceList.h"
#include "FaceNamingDlg.h"
#include "FaceSearchProgressDlg.h"
#include "FaceSearchState.h"
#include "MainWindowLinks.h"
#include "PictureScanner.h"
#include "ProgramCommandIds.h"
#include "RecognitionRequestPacing.h"
#include "Sync.h"
#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const char kNothingToSearch[] = "选择的目录下没有图片或者\n该目录从来没有被浏览过或者\n  图片都已经查找过人脸";
const char kNoFaceModel[] = "初始化人脸数据失败,无法启用人脸识别功能!!!";
const char kNoFacesToImport[] = "人脸图像不存在,请先查找人脸!";
const char kSignInForResults[] = "\n没有历史结果.要获得最新识别结果,请登陆!";

// Presses a button of whichever window other than the main window is active, as a user answers a dialog, and
// presses it again while the dialog stays (the folder choice takes OK only once it knows the folder is one);
// stops when told to.
class CDialogAnswer {
public:
    CDialogAnswer(HWND mainWindow, int buttonId)
        : m_thread([this, mainWindow, buttonId] {
              while (!m_stop) {
                  const HWND active = ::GetActiveWindow();
                  if (active && active != mainWindow && ::IsWindowVisible(active)) {
                      ::PostMessage(active, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(buttonId), BN_CLICKED), 0);
                      m_answered = true;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          })
    {}
    CDialogAnswer(const CDialogAnswer&) = delete;
    CDialogAnswer& operator=(const CDialogAnswer&) = delete;
    ~CDialogAnswer() { Finish(); }

    // Whether a dialog was answered; stops looking for one.
    bool Finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_answered;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_answered{false};
    std::thread m_thread;
};

// Passes the search's reports on to the progress window, holding the search at its first report until the test
// has seen the window: a search of one small picture can otherwise start and end between two looks.
class CHeldFaceSearchProgress : public ICatalogFaceSearchProgress {
public:
    explicit CHeldFaceSearchProgress(ICatalogFaceSearchProgress* window) : m_window(window) {}

    void SetPictureCount(int count) override
    {
        m_window->SetPictureCount(count);
        WaitUntil([this] { return m_windowSeen.load(); }, mlt::test::kWaitPatience);
    }
    void SetFaceCount(int count) override { m_window->SetFaceCount(count); }
    void ShowFaceImage(const BYTE* data, int length) override { m_window->ShowFaceImage(data, length); }

    void WindowSeen() { m_windowSeen = true; }

private:
    ICatalogFaceSearchProgress* m_window;
    std::atomic<bool> m_windowSeen{false};
};

class MainFrameFaces : public PortraitFolderFixture {
public:
    void SetUp() override
    {
        m_savedShowFaceBoxes = g_showFaceBoxes;
        PortraitFolderFixture::SetUp();
        MainWindowLinks().Install(m_frame);
        SetCatalogFaceSearchProgress(&m_heldProgress);
    }
    void TearDown() override
    {
        g_pictureScanner.StopFaceSearch();
        SetCatalogFaceSearchProgress(&g_faceSearchProgressDlg);
        MainWindowLinks().Install(nullptr);
        g_faceModelLoaded = 1;
        g_faceSearchRunning = 0;
        g_showFaceBoxes = m_savedShowFaceBoxes;
        g_faceNamingMode = kFaceNamingMode;
        CommandsFrameFixture::TearDown();
    }

    // The command, with the dialog it opens answered by the button; whether a dialog opened.
    bool CommandAnsweredWith(UINT command, int buttonId)
    {
        CDialogAnswer answer(m_frame->GetSafeHwnd(), buttonId);
        Command(command);
        return answer.Finish();
    }

    // Waits until the search has run and the window has heard of its end; whether the progress window showed
    // meanwhile.
    bool SearchRunsToItsEnd()
    {
        bool progressShown = false;
        const bool ended = mlt::test::PumpUntil(
            [&] {
                if (!progressShown && g_faceSearchProgressDlg.IsWindowVisible()) {
                    progressShown = true;
                    m_heldProgress.WindowSeen();
                }
                return SearchedFlag() == 1 && !g_faceSearchRunning && !g_faceSearchProgressDlg.IsWindowVisible();
            },
            kPatience);
        EXPECT_TRUE(ended) << "the search to end";
        return progressShown;
    }

    int SearchedFlag() const
    {
        return g_mainCatalog->TableInt(u"select PIC_SEAR_FAC from PICTURE_INFO where PIC_ID = ?", {m_pictureId});
    }
    int StoredFaces() const
    {
        return g_mainCatalog->TableInt(u"select count(*) from PIC_PER_RELATION where PIC_ID = ?", {m_pictureId});
    }

private:
    int m_savedShowFaceBoxes = 0;
    CHeldFaceSearchProgress m_heldProgress{&g_faceSearchProgressDlg};
};

TEST_F(MainFrameFaces, TheChosenFolderIsSearchedOnceWithItsProgressShown)
{
    g_showFaceBoxes = 0;
    ASSERT_TRUE(CommandAnsweredWith(command_ids::kFindFacesCommand, IDOK)) << "the folder choice opens";
    EXPECT_TRUE(g_showFaceBoxes) << "the faces found are to be seen";
    EXPECT_TRUE(SearchRunsToItsEnd()) << "the progress window shows while the search runs";
    EXPECT_GE(StoredFaces(), 1) << "the astronaut's face";
    EXPECT_TRUE(LoggedMessages().empty());

    // Everything there was searched already.
    ASSERT_TRUE(CommandAnsweredWith(command_ids::kFindFacesCommand, IDOK));
    EXPECT_EQ(std::vector<std::string>{kNothingToSearch}, LoggedMessages());
    EXPECT_FALSE(g_faceSearchRunning);
}

TEST_F(MainFrameFaces, TheSelectedPictureIsSearchedOnce)
{
    // Nothing selected: nothing happens.
    g_selectedItems.clear();
    Command(command_ids::kFindFacesInSelectionCommand);
    EXPECT_FALSE(g_faceSearchRunning);
    EXPECT_TRUE(LoggedMessages().empty());

    g_selectedItems = {{m_pictureId, 0}};
    Command(command_ids::kFindFacesInSelectionCommand);
    SearchRunsToItsEnd();
    EXPECT_GE(StoredFaces(), 1);
    EXPECT_TRUE(LoggedMessages().empty());

    Command(command_ids::kFindFacesInSelectionCommand);
    EXPECT_EQ(std::vector<std::string>{kNothingToSearch}, LoggedMessages());
}

TEST_F(MainFrameFaces, WhileASearchRunsTheCommandStopsItAndAsksForNoFolder)
{
    g_faceSearchRunning = 1;
    g_faceSearchQueue.Append({m_pictureId, m_folder + u"/astronaut.png"});
    EXPECT_FALSE(CommandAnsweredWith(command_ids::kFindFacesCommand, IDCANCEL));
    EXPECT_FALSE(g_faceSearchRunning);
    EXPECT_EQ(0, g_faceSearchQueue.GetCount());
    EXPECT_EQ(0, SearchedFlag());
}

TEST_F(MainFrameFaces, WithoutTheFaceModelTheChosenFolderIsNotSearched)
{
    g_faceModelLoaded = 0;
    ASSERT_TRUE(CommandAnsweredWith(command_ids::kFindFacesCommand, IDOK));
    EXPECT_EQ(std::vector<std::string>{kNoFaceModel}, LoggedMessages());
    EXPECT_FALSE(g_faceSearchRunning);
    EXPECT_EQ(0, g_faceSearchQueue.GetCount());

    ForgetMessages();
    EXPECT_TRUE(CommandAnsweredWith(command_ids::kFindFacesCommand, IDCANCEL)) << "a cancelled choice";
    EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(MainFrameFaces, ResultsOpenTheConfirmingDialogOrSayThatSigningInIsNeeded)
{
    // Nobody is signed in, and the service recognised nothing yet (the face action pop-up asks so while the menu
    // item is greyed).
    m_frame->SendMessage(CFaceActionPopupDlg::kConfirmFacesMessage, 0, 0);
    EXPECT_EQ(std::vector<std::string>{kSignInForResults}, LoggedMessages());

    g_selectedItems = {{m_pictureId, 0}};
    Command(command_ids::kFindFacesInSelectionCommand);
    SearchRunsToItsEnd();
    PersonRecord ann{0, u"Ann", CString(), 0};
    ASSERT_EQ(CPictureCatalog::kNodeAdded, g_mainCatalog->AddPerson(ann));
    g_mainCatalog->Execute(u"update PIC_PER_RELATION set PER_ID = ?", {ann.personId});
    g_mainCatalog->Execute(u"update TRAIN_INFO set V_STATUS = 5");
    ForgetMessages();
    int modeWhileOpen = 0;
    {
        CDialogAnswer answer(m_frame->GetSafeHwnd(), CFaceNamingDlg::kEndConfirmingId);
        m_frame->SendMessage(WM_COMMAND, command_ids::kGetRecognitionResultsCommand, 0);
        modeWhileOpen = g_faceNamingMode;
        EXPECT_TRUE(answer.Finish()) << "the naming dialog opened";
    }
    EXPECT_EQ(kFaceConfirmingMode, modeWhileOpen);
    EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(MainFrameFaces, TheEditorsFaceImportOffersTheStoredFacesOrSaysThereAreNone)
{
    m_frame->m_editorCommands.OfferFacesForImport();
    EXPECT_EQ(std::vector<std::string>{kNoFacesToImport}, LoggedMessages());

    g_selectedItems = {{m_pictureId, 0}};
    Command(command_ids::kFindFacesInSelectionCommand);
    SearchRunsToItsEnd();
    ForgetMessages();
    {
        CDialogAnswer answer(m_frame->GetSafeHwnd(), IDCANCEL);
        m_frame->m_editorCommands.OfferFacesForImport();
        EXPECT_TRUE(answer.Finish()) << "the import faces dialog opened";
    }
    EXPECT_TRUE(LoggedMessages().empty());
    const CFaceListReadLock reading;
    EXPECT_TRUE(g_faceListCache.empty()) << "the face list is loaded for the question only";
}

TEST_F(MainFrameFaces, FaceItemsAreEnabledByTheFacesTheCatalogueHolds)
{
    g_selectedItems = {{m_pictureId, 0}};
    Command(command_ids::kFindFacesInSelectionCommand);
    SearchRunsToItsEnd();
    ASSERT_GE(StoredFaces(), 1);
    const auto faces = [](const char16_t* state) {
        g_mainCatalog->Execute(u"update PIC_PER_RELATION set PER_ID = 0");
        g_mainCatalog->Execute(u"update TRAIN_INFO set V_STATUS = 0, V_ACT = 0");
        g_mainCatalog->Execute(CString(u"update ") + state);
    };
    const struct {
        const char* what;
        std::function<void()> make;
        bool nameFaces;
        bool getResults;
    } cases[] = {
        {"unnamed faces, none to train", [&] { faces(u"TRAIN_INFO set V_STATUS = 0"); }, true, false},
        {"recognised faces", [&] { faces(u"TRAIN_INFO set V_STATUS = 5"); }, true, true},
        {"recognised but deleted", [&] { faces(u"TRAIN_INFO set V_STATUS = 5, V_ACT = 4"); }, true, false},
        {"unnamed faces marked for training", [&] { faces(u"TRAIN_INFO set V_ACT = 1"); }, true, true},
        {"trained faces, all named",
            [&] {
                faces(u"TRAIN_INFO set V_STATUS = 1");
                g_mainCatalog->Execute(u"update PIC_PER_RELATION set PER_ID = 7");
            },
            true, false},
        {"no faces",
            [&] {
                g_mainCatalog->Execute(u"delete from PIC_PER_RELATION");
                g_mainCatalog->Execute(u"delete from TRAIN_INFO");
            },
            false, false},
    };
    for (const auto& c : cases) {
        c.make();
        EXPECT_TRUE(IsCommandEnabled(*m_frame, command_ids::kFindFacesCommand)) << c.what;
        EXPECT_EQ(c.nameFaces, IsCommandEnabled(*m_frame, command_ids::kNameFacesCommand) != FALSE) << c.what;
        EXPECT_EQ(c.getResults, IsCommandEnabled(*m_frame, command_ids::kGetRecognitionResultsCommand) != FALSE)
            << c.what;
    }
}

TEST(RecognitionRequestPacing, LetsARequestThroughOnlyMoreThanFiveWholeSecondsAfterTheLast)
{
    using std::chrono::milliseconds;
    const CRecognitionRequestPacing::Clock::time_point made{};
    const struct {
        const char* what;
        milliseconds after;
        bool through;
    } cases[] = {
        {"3 s after the window was made", milliseconds(3000), false},
        {"5 s", milliseconds(5000), false},
        {"just under 6 s", milliseconds(5999), false},
        {"6 s", milliseconds(6000), true},
        {"a clock set back", milliseconds(-60000), false},
    };
    for (const auto& c : cases) {
        CRecognitionRequestPacing pacing(made);
        EXPECT_EQ(c.through, pacing.TakeRequest(made + c.after)) << c.what;
    }

    // Two requests 3 s apart once the first goes through: the second waits.
    CRecognitionRequestPacing pacing(made);
    ASSERT_TRUE(pacing.TakeRequest(made + milliseconds(10000)));
    EXPECT_FALSE(pacing.TakeRequest(made + milliseconds(13000)));
    EXPECT_TRUE(pacing.TakeRequest(made + milliseconds(16000))) << "counted from the last one let through";
}

} // namespace
