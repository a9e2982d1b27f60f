// The small face windows: the face name box (layout, the name it gives a face in the catalogue, its drop
// button), the face action popup (where it opens, which requests it allows and hands on) and the face folder
// settings (the folders and pictures the choices keep for the face search, what OK and Cancel publish).

#include "FaceWindowsFixture.h"

#include "AppState.h"
#include "CatalogCaches.h"
#include "CatalogWindows.h"
#include "FaceActionPopupDlg.h"
#include "FaceFolderSettingsDlg.h"
#include "FaceNameBoxDlg.h"
#include "GuiTestSupport.h"
#include "PictureCatalog.h"
#include "ProgramCommandIds.h"
#include "StandInFolderSource.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "WinApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace {

using mlt::test::CDialogDriver;
using mlt::test::CStandInFolderSource;

// The application's main window as the small face windows see it: it records what they send. Not of the dialog
// class: a dialog driver acts on the first top-level window of that class.
class CRecordingMainWindow : public CWnd {
public:
    // One message as it arrived. The visibility is sampled at that moment, because a sender may
    // hide or show itself right afterwards.
    struct Request {
        UINT message;
        WPARAM wParam;
        BOOL senderVisible;
    };

    // Created without WS_VISIBLE, so it stays hidden until a test needs it shown. Its client area
    // is 400 by 300 pixels, with the corner at (40, 40) on the screen.
    BOOL Create() { return CreateEx(0, nullptr, u"", WS_POPUP, CRect(40, 40, 440, 340), nullptr, 0); }
    // The window whose visibility a request is noted with.
    CWnd* m_sender = nullptr;
    std::vector<Request> m_requests;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Keeps commands and the program's own messages, which start at WM_USER, and leaves out
        // the system's paint, size and mouse traffic. Tests can therefore count requests exactly.
        // Without a sender the visibility is noted as FALSE.
        if (message == WM_COMMAND || message >= WM_USER)
            m_requests.push_back({message, wParam, m_sender && m_sender->IsWindowVisible()});
        // Recorded messages still get their normal handling; the recorder only listens.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class FaceSmallWindowsTest : public FaceWindowsTest {
protected:
    void SetUp() override
    {
        FaceWindowsTest::SetUp();
        mlt::test::SetUpProgramLook();
        ASSERT_TRUE(m_mainWindow.Create());
        // Set only after the window exists, so code that asks the application for its main window
        // finds one with a handle.
        m_application.m_pMainWnd = &m_mainWindow;
    }
    void TearDown() override
    {
        // Cleared before the window goes, so nothing reached during the teardown can find a
        // destroyed main window through the application.
        m_application.m_pMainWnd = nullptr;
        m_mainWindow.DestroyWindow();
        FaceWindowsTest::TearDown();
    }

    CWinApp m_application;
    CRecordingMainWindow m_mainWindow;
};

// --- The face name box.

class FaceNameBoxTest : public FaceSmallWindowsTest {
protected:
    void SetUp() override
    {
        FaceSmallWindowsTest::SetUp();
        // The box is a child: it shows only inside a shown main window.
        m_mainWindow.ShowWindow(SW_SHOW);
        // The box gets the recording window as its parent, which is also where its drop request is
        // expected to arrive.
        ASSERT_TRUE(m_box.Create(CFaceNameBoxDlg::IDD, &m_mainWindow));
        m_mainWindow.m_sender = &m_box;
    }
    void TearDown() override
    {
        // The child goes first, while its parent still exists; the base class then destroys the
        // main window.
        m_box.DestroyWindow();
        FaceSmallWindowsTest::TearDown();
    }
    void Type(const CString& name)
    {
        // Replaces the whole text at once, then pumps messages for a moment so that whatever the
        // change queued is handled before the caller commits.
        m_box.NameEdit().SetWindowText(name);
        mlt::test::PumpFor(10);
    }

    CFaceNameBoxDlg m_box;
};

TEST_F(FaceNameBoxTest, TheButtonKeepsItsWidthAtTheRightEndAndTheNameTakesTheRest)
{
    struct Case {
        int width;
        int editWidth;
    };
    // The button is 16 pixels wide: a box of 120 leaves 120 - 16 = 104 for the name, and one of 16
    // leaves nothing. At 10 the button keeps its width and starts at -6, outside the box on the
    // left.
    for (const Case c : {Case{120, 104}, Case{16, 0}, Case{10, 0}}) {
        m_box.MoveWindow(0, 0, c.width, 16);
        CRect button;
        m_box.DropButton().GetWindowRect(&button);
        m_box.ScreenToClient(&button);
        EXPECT_EQ(CRect(c.width - 16, 0, c.width, 16), button) << c.width;
        CRect edit;
        m_box.NameEdit().GetWindowRect(&edit);
        // A negative width is taken as 0, so the narrow boxes pass whether the edit is given an
        // empty or an inverted rectangle.
        EXPECT_EQ(c.editWidth, std::max(0, static_cast<int>(edit.Width()))) << c.width;
        EXPECT_EQ(16, edit.Height()) << c.width;
    }
}

TEST_F(FaceNameBoxTest, OpensOverTheLabelWithTheNameAndTakesNoMoreThan63Characters)
{
    // The rectangle is in the main window's client coordinates, which is why the box's screen
    // rectangle is converted back before the comparison. Face 7 need not exist, since nothing is
    // committed here.
    m_box.Open(CRect(30, 50, 150, 66), 7, u"Anna");
    EXPECT_TRUE(m_box.IsWindowVisible());
    CRect place;
    m_box.GetWindowRect(&place);
    m_mainWindow.ScreenToClient(&place);
    EXPECT_EQ(CRect(30, 50, 150, 66), place);
    EXPECT_EQ(CString(u"Anna"), mlt::test::ControlText(m_box, CFaceNameBoxDlg::kNameEditId));
    int start = 0;
    int end = 0;
    // Start and end both at 4 mean the caret stands behind "Anna" with nothing selected, so typing
    // adds to the name instead of replacing it.
    m_box.NameEdit().GetSel(start, end);
    EXPECT_EQ(4, start);
    EXPECT_EQ(4, end);
    mlt::test::SaveScreenshot(m_box.GetSafeHwnd(), "face_name_box");

    // Emptied first, so the 70 characters meet the limit from zero and exactly 63 remain. They are
    // sent as typing because an edit control's text limit applies to what the user enters, not to
    // text set by the program.
    m_box.NameEdit().SetWindowText(u"");
    mlt::test::TypeText(m_box.NameEdit().GetSafeHwnd(), std::u16string(70, u'x'));
    EXPECT_EQ(CFaceNameBoxDlg::kMaxNameLength, mlt::test::ControlText(m_box, CFaceNameBoxDlg::kNameEditId).GetLength());
}

TEST_F(FaceNameBoxTest, CommitGivesTheFaceAChangedValidNameAndMakesThePersonOnlyWhenNeeded)
{
    const std::vector<int> faces = StoreFaces(1);
    const int face = faces[0];
    // Bob exists before any name is typed, which lets the test tell an existing person being
    // reused from a new one being made.
    const int bob = AddPerson(u"Bob");
    // Looks the person up when called, not when defined, so it also finds one that the commit has
    // just created. Persons are the FOLDER_INFO rows with F_KIND 3.
    const auto personNamed = [](const char16_t* name) {
        return g_mainCatalog->TableInt(
            u"select F_ID from FOLDER_INFO where F_KIND = 3 and F_NAME = ?", {CString(name)});
    };
    struct Case {
        const char16_t* opened;
        const char16_t* typed;
        BOOL committed;
        const char16_t* personAfter; // null: the face keeps its person
    };
    // The rows run in order on the same face, and later ones build on earlier ones. The first
    // three leave it without a person, the fourth creates Anna and the sixth moves the face to
    // Bob. The last shows that an emptied edit does not take Bob away. Reordering them changes
    // what they test.
    const Case cases[] = {
        {u"", u"", FALSE, nullptr},
        {u"", u"a/b", FALSE, nullptr},
        {u"", u"Anna?", FALSE, nullptr},
        {u"", u"Anna", TRUE, u"Anna"},
        {u"Anna", u"Anna", FALSE, nullptr},
        {u"Anna", u"Bob", TRUE, u"Bob"},
        {u"Bob", u"", FALSE, nullptr},
    };
    for (const Case& c : cases) {
        // Read before the box opens, as the person the face must still have when the row expects
        // no change.
        const int before = PersonOfFace(face);
        m_box.Open(CRect(0, 0, 100, 16), face, c.opened);
        Type(c.typed);
        EXPECT_EQ(c.committed, m_box.CommitName(*g_mainCatalog)) << WideToUtf8(c.typed);
        EXPECT_EQ(c.personAfter ? personNamed(c.personAfter) : before, PersonOfFace(face)) << WideToUtf8(c.typed);
    }
    EXPECT_EQ(bob, PersonOfFace(face)) << "an existing person is given the face, not made again";
    // The id check alone would miss a second Bob row that was created but not given to the face.
    EXPECT_EQ(1, g_mainCatalog->TableInt(u"select count(*) from FOLDER_INFO where F_KIND = 3 and F_NAME = 'Bob'"));
}

// A name the full disk refuses to store is not taken for given: the face keeps its person, no person is left
// behind, and the name typed commits once there is room again.
TEST_F(FaceNameBoxTest, ANameAFullDiskRefusesIsNotCommittedAndCommitsOnceThereIsRoom)
{
    // The small disk has to be mounted, which needs rights that some machines refuse; the test is
    // then skipped, not failed.
    CCatalogueOnSmallDisk disk;
    if (!disk.Open())
        GTEST_SKIP() << "mounting is not allowed here";
    // The face and Bob are stored while there is still room; after the fill these writes would
    // fail too.
    const int face = StoreFaces(1)[0];
    const int bob = AddPerson(u"Bob");
    disk.Fill();
    // This flag is global and outlives the test, so it is set back to false at the end. The checks
    // in between are EXPECTs, which do not leave the function early, so the reset is reached.
    g_catalogueNotWritableTold = true;
    // The two names fail at different needs: Cara needs a new person as well as a change to the
    // face, while Bob exists and needs only the change to the face.
    for (const char16_t* typed : {u"Cara", u"Bob"}) {
        m_box.Open(CRect(0, 0, 100, 16), face, u"");
        Type(typed);
        EXPECT_FALSE(m_box.CommitName(*g_mainCatalog)) << WideToUtf8(typed);
        EXPECT_EQ(0, PersonOfFace(face)) << WideToUtf8(typed);
    }
    // A person made for Cara before the face refused the change would show up here as a leftover
    // row.
    EXPECT_EQ(0, g_mainCatalog->TableInt(u"select count(*) from FOLDER_INFO where F_KIND = 3 and F_NAME = 'Cara'"));

    // The loop ended with Bob typed, and the failed commit left the text and the face in the box.
    // Committing again without a new Open therefore gives the face to Bob.
    disk.Free();
    EXPECT_TRUE(m_box.CommitName(*g_mainCatalog)) << "the box still holds the name to commit";
    EXPECT_EQ(bob, PersonOfFace(face));
    g_catalogueNotWritableTold = false;
}

TEST_F(FaceNameBoxTest, TheDropButtonAsksTheMainWindowToDropTheFaceWhileTheBoxShows)
{
    m_box.Open(CRect(0, 0, 100, 16), 3, u"");
    // (8, 8) is the middle of the 16 pixel square button. A click takes both the press and the
    // release on it.
    mlt::test::SendMouse(m_box.DropButton().GetSafeHwnd(), mlt::test::Mouse::LeftDown, CPoint(8, 8));
    mlt::test::SendMouse(m_box.DropButton().GetSafeHwnd(), mlt::test::Mouse::LeftUp, CPoint(8, 8));
    // Stops the test when the count is wrong, as the next lines read the first request and would
    // index an empty vector.
    ASSERT_EQ(1u, m_mainWindow.m_requests.size());
    EXPECT_EQ(CFaceNameBoxDlg::kDropFaceMessage, m_mainWindow.m_requests[0].message);
    EXPECT_TRUE(m_mainWindow.m_requests[0].senderVisible) << "the main window checks the box is still shown";
}

// --- The face action popup.

class FaceActionPopupTest : public FaceSmallWindowsTest {
protected:
    void SetUp() override
    {
        FaceSmallWindowsTest::SetUp();
        // Hidden after creation, whatever visibility the template gives it, so a popup seen later
        // was shown by Open.
        ASSERT_TRUE(m_popup.Create(CFaceActionPopupDlg::IDD, &m_mainWindow));
        m_popup.ShowWindow(SW_HIDE);
        m_mainWindow.m_sender = &m_popup;
    }
    void TearDown() override
    {
        m_popup.DestroyWindow();
        FaceSmallWindowsTest::TearDown();
    }
    BOOL Enabled(int id) { return m_popup.GetDlgItem(id)->IsWindowEnabled(); }

    CFaceActionPopupDlg m_popup;
};

TEST_F(FaceActionPopupTest, OpensWithItsCornerAtThePointInTheSizeOfItsStrips)
{
    // The expected size comes from the bitmap, not from fixed numbers. One strip holds four frames
    // side by side, so a button is a quarter of its width; three buttons are stacked, so the popup
    // is three strips high.
    const CWindowImage pixels = mlt::test::BitmapPixels(813);
    const CSize strip(pixels.Width(), pixels.Height());
    const CSize size(strip.cx / 4, 3 * strip.cy);
    // At the toolbar's corner, and near the screen's edges: the corner goes where it is asked, the size stays.
    for (const CPoint corner : {CPoint(300, 80), CPoint(0, 0), CPoint(1900, 1060)}) {
        // Empty counts will do here, since the place and the size do not depend on which buttons
        // are enabled.
        m_popup.Open(corner, {});
        CRect shown;
        m_popup.GetWindowRect(&shown);
        EXPECT_EQ(CRect(corner, size), shown) << corner.x << "," << corner.y;
        EXPECT_TRUE(m_popup.IsWindowVisible());
    }
    // The three rows fill the popup, one strip frame high each, in the order search, naming, confirm.
    int top = 0;
    // Each row must start where the one before ended, so a gap, an overlap or a swapped order
    // fails the comparison.
    for (const int id : {CFaceActionPopupDlg::kSearchButtonId, CFaceActionPopupDlg::kNamingButtonId,
             CFaceActionPopupDlg::kConfirmButtonId}) {
        CRect row;
        m_popup.GetDlgItem(id)->GetWindowRect(&row);
        m_popup.ScreenToClient(&row);
        EXPECT_EQ(CRect(0, top, size.cx, top + strip.cy), row) << id;
        top += strip.cy;
    }
}

TEST_F(FaceActionPopupTest, NamingNeedsFacesAndConfirmingNeedsRecognisedOrTrainableFaces)
{
    struct Case {
        CFaceActionPopupDlg::FaceCounts counts;
        BOOL naming;
        BOOL confirming;
    };
    // The counts are faces, recognised, unnamed and to train. Naming needs at least one face.
    // Confirming needs a recognised face, or unnamed faces together with faces to train: 3 unnamed
    // alone or 4 to train alone is not enough, but 3 and 4 together are.
    const Case cases[] = {
        {{0, 0, 0, 0}, FALSE, FALSE},
        {{5, 0, 0, 0}, TRUE, FALSE},
        {{5, 2, 0, 0}, TRUE, TRUE},
        {{5, 0, 3, 0}, TRUE, FALSE},
        {{5, 0, 0, 4}, TRUE, FALSE},
        {{5, 0, 3, 4}, TRUE, TRUE},
    };
    for (const Case& c : cases) {
        // The same popup is reopened for each row, so a button enabled by one row must be disabled
        // again by the next where its counts ask for it, and the other way round.
        m_popup.Open(CPoint(100, 100), c.counts);
        EXPECT_EQ(c.naming, Enabled(CFaceActionPopupDlg::kNamingButtonId)) << c.counts.faces;
        EXPECT_EQ(c.confirming, Enabled(CFaceActionPopupDlg::kConfirmButtonId))
            << c.counts.recognised << " " << c.counts.unnamed << " " << c.counts.toTrain;
        EXPECT_TRUE(Enabled(CFaceActionPopupDlg::kSearchButtonId));
    }
    m_popup.Open(CPoint(100, 100), {5, 0, 0, 0});
    mlt::test::SaveScreenshot(m_popup.GetSafeHwnd(), "face_action_popup");
}

TEST_F(FaceActionPopupTest, EachButtonHidesThePopupBeforeHandingItsRequestToTheMainWindow)
{
    struct Case {
        int button;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        {CFaceActionPopupDlg::kSearchButtonId, WM_COMMAND, command_ids::kFindFacesCommand},
        {CFaceActionPopupDlg::kNamingButtonId, CFaceActionPopupDlg::kNameFacesMessage, 0},
        {CFaceActionPopupDlg::kConfirmButtonId, CFaceActionPopupDlg::kConfirmFacesMessage, 0},
    };
    for (const Case& c : cases) {
        // Reopened on every round because the button before has hidden the popup. One face,
        // recognised, is enough to enable all three buttons.
        m_popup.Open(CPoint(100, 100), {1, 1, 0, 0});
        // Cleared after Open, so the count of one below covers the button's request and nothing
        // that opening may have sent.
        m_mainWindow.m_requests.clear();
        // Sends the notification a click would produce. No messages are pumped afterwards, so the
        // request must have reached the main window by the time this call returns.
        m_popup.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c.button), BN_CLICKED),
            reinterpret_cast<LPARAM>(m_popup.GetDlgItem(c.button)->GetSafeHwnd()));
        ASSERT_EQ(1u, m_mainWindow.m_requests.size()) << c.button;
        EXPECT_EQ(c.message, m_mainWindow.m_requests[0].message);
        EXPECT_EQ(c.wParam, m_mainWindow.m_requests[0].wParam);
        // The popup has to be gone when the request arrives, so the main window can open another
        // dialog without the popup lying over it.
        EXPECT_FALSE(m_mainWindow.m_requests[0].senderVisible);
    }
}

// --- The face folder settings.

class FaceFolderSettingsTest : public FaceSmallWindowsTest {
protected:
    void SetUp() override
    {
        FaceSmallWindowsTest::SetUp();
        m_source->drives = {u"/"};
        for (const char16_t* path : {u"/A/B/C", u"/Photo", u"/Photos", u"/music"})
            m_source->AddFolder(path);
        // Held to the end of the set-up, as the caches filled below are shared with worker
        // threads.
        std::unique_lock hold(g_catalogCacheLock);
        int folderId = 1;
        // Folder keys end with a separator here, unlike the paths given to the folder source
        // above. /music gets no id, so it is a folder of the disk that the catalogue does not
        // know.
        for (const char16_t* folder : {u"/A/B/C/", u"/Photo/", u"/Photos/"})
            g_folderIdByPath[folder] = folderId++;
        struct Picture {
            const char16_t* path;
            int searched;
        };
        int pictureId = 1;
        // The pictures get the ids 1 to 6 in this order, and the expectations below use those
        // numbers. Number 6 is already searched, so it must not turn up among the pictures to
        // search.
        for (const Picture p : {Picture{u"/A/x.jpg", 0}, Picture{u"/A/B/y.jpg", 0}, Picture{u"/A/B/C/z.jpg", 0},
                 Picture{u"/Photo/p.jpg", 0}, Picture{u"/Photos/q.jpg", 0}, Picture{u"/A/B/done.jpg", 1}}) {
            PictureRecord record;
            record.pictureId = pictureId;
            record.faceSearchFlag = p.searched;
            // The cache stores the position that insert returns for the new record, so the record
            // must be in the list before the cache can refer to it.
            g_pictureInfoCache[pictureId] = g_pictureRecords.insert(g_pictureRecords.end(), record);
            // The id is raised only here, after the record, the cache and this map have used the
            // same value.
            g_pictureIdByPath[p.path] = pictureId++;
        }
        // Starts at 0 so that a change to 1 after OK can be noticed, and its absence after Cancel.
        g_showFaceBoxes = 0;
    }
    void TearDown() override
    {
        // The worker must be finished before the globals are reset, or it could write its results
        // into the next test's state.
        CFaceFolderSettingsDlg::WaitForWorker();
        g_showFaceBoxes = 1;
        g_faceSearchFolders.SetChoices({});
        FaceSmallWindowsTest::TearDown();
    }

    INT_PTR Run(const std::function<void(CFaceFolderSettingsDlg&)>& inspect, UINT endButton)
    {
        CFaceFolderSettingsDlg dialog(nullptr, m_source);
        // The driver must exist before DoModal, which does not return until the dialog ends. It
        // lets the test inspect the open dialog and then clicks the given button, whose id comes
        // back as the result.
        const CDialogDriver driver({mlt::test::ClickOf(static_cast<int>(endButton))}, [&](CWnd&) { inspect(dialog); });
        return dialog.DoModal();
    }
    // The tree item of the path, opening its parents as the user does.
    static HTREEITEM Reveal(CCheckFolderTreeCtrl& tree, const CString& path)
    {
        // Starts at 1 to step over the leading slash, for which the root item stands. For "/A/B"
        // the first round takes "A" and moves on to 3, the second takes "B" and reaches the
        // length, 4. The path "/" skips the loop and gives the root.
        HTREEITEM item = tree.GetRootItem();
        int start = 1;
        while (item && start < path.GetLength()) {
            const int slash = path.Find(u'/', start);
            const CString name = path.Mid(start, slash < 0 ? path.GetLength() - start : slash - start);
            tree.Expand(item, TVE_EXPAND);
            HTREEITEM child = nullptr;
            // Children may be added some time after the expansion, so messages are pumped until
            // the wanted one appears. If it never does, the check fails and the item becomes null,
            // which ends the outer loop.
            EXPECT_TRUE(mlt::test::PumpUntil([&] {
                for (child = tree.GetChildItem(item); child && tree.GetItemText(child) != name;)
                    child = tree.GetNextSiblingItem(child);
                return child != nullptr;
            })) << WideToUtf8(path);
            item = child;
            start = slash < 0 ? path.GetLength() : slash + 1;
        }
        return item;
    }
    static void Choose(CFaceFolderSettingsDlg& dialog, const CString& path, int button)
    {
        // The folder is selected first, because the radio buttons act on the selected one.
        dialog.Tree().SelectItem(Reveal(dialog.Tree(), path));
        const HWND radio = dialog.GetDlgItem(button)->GetSafeHwnd();
        mlt::test::SendMouse(radio, mlt::test::Mouse::LeftDown, CPoint(4, 4));
        mlt::test::SendMouse(radio, mlt::test::Mouse::LeftUp, CPoint(4, 4));
    }
    static std::vector<int> MapIds()
    {
        std::vector<int> ids;
        for (const auto& [path, id] : g_faceSearchPictureMap)
            ids.push_back(id);
        // Sorted so that the comparison does not depend on the order in which the map yields its
        // entries.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::shared_ptr<CStandInFolderSource> m_source = std::make_shared<CStandInFolderSource>();
};

constexpr int kDetect = CFaceFolderSettingsDlg::kDetectButtonId;
constexpr int kDoNotDetect = CFaceFolderSettingsDlg::kDoNotDetectButtonId;

TEST_F(FaceFolderSettingsTest, ChoicesSetTheListedFoldersAndThePicturesKeptForTheFaceSearch)
{
    struct Step {
        const char16_t* folder;
        int button;
        std::vector<CString> listed;
        std::vector<int> pictures;
    };
    // The steps build on one another, starting from all five pictures. Refusing /A drops 1, 2 and
    // 3; choosing /A/B brings back 2 and 3 but not 1, which lies beside it. Choosing it twice must
    // add nothing twice.
    const std::vector<Step> steps = {
        {u"/A", kDoNotDetect, {u"/"}, {4, 5}},
        // A sub-folder chosen again takes its pictures back, not those beside it.
        {u"/A/B", kDetect, {u"/", u"/A/B"}, {2, 3, 4, 5}},
        {u"/A/B", kDetect, {u"/", u"/A/B"}, {2, 3, 4, 5}},
        // The prefix ends at a separator: /Photo keeps out of /Photos.
        {u"/Photo", kDoNotDetect, {u"/", u"/A/B"}, {2, 3, 5}},
        // The drive leaves the list; what was listed under it stays.
        {u"/", kDoNotDetect, {u"/A/B"}, {}},
        {u"/Photos", kDetect, {u"/A/B", u"/Photos"}, {5}},
    };
    const INT_PTR result = Run(
        [&](CFaceFolderSettingsDlg& dialog) {
            EXPECT_EQ(std::vector<CString>{u"/"}, dialog.ListedPaths());
            // Picture 6 was searched before, so only five of the six are offered.
            EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), MapIds()) << "every picture not searched yet";
            for (const Step& step : steps) {
                Choose(dialog, step.folder, step.button);
                EXPECT_EQ(step.listed, dialog.ListedPaths()) << WideToUtf8(step.folder);
                EXPECT_EQ(step.pictures, MapIds()) << WideToUtf8(step.folder);
            }
            // Selecting a folder checks the button of its choice; the drive's choice reached its sub-folders, the
            // listed /A/B too.
            for (const auto& [folder, button] : std::map<CString, int>{{u"/A", kDoNotDetect}, {u"/A/B", kDoNotDetect},
                     {u"/Photo", kDoNotDetect}, {u"/Photos", kDetect}}) {
                dialog.Tree().SelectItem(Reveal(dialog.Tree(), folder));
                EXPECT_EQ(button, dialog.GetCheckedRadioButton(kDetect, kDoNotDetect)) << WideToUtf8(folder);
            }
            // Brings picture 3 back beside picture 5, although /A/B above it stays refused. These
            // two are what OK must publish.
            Choose(dialog, u"/A/B/C", kDetect);
            mlt::test::SaveScreenshot(dialog.GetSafeHwnd(), "face_folder_settings");
        },
        IDOK);
    EXPECT_EQ(IDOK, result);
    // The path list is read only once the worker has finished; before that it may be incomplete.
    CFaceFolderSettingsDlg::WaitForWorker();
    EXPECT_EQ((std::vector<CString>{u"/A/B/C/z.jpg", u"/Photos/q.jpg"}), g_faceDetectionPathList);
    // Waits with the message pump running, as the switch may arrive after the dialog has closed.
    EXPECT_TRUE(mlt::test::PumpUntil([] { return g_showFaceBoxes == 1; })) << "OK switches the face boxes on";
    // Every later face search keeps to the same pictures, and to the folders as chosen for those still to come.
    for (const char16_t* picture : {u"/A/x.jpg", u"/A/B/y.jpg", u"/A/B/C/z.jpg", u"/Photo/p.jpg", u"/Photos/q.jpg",
             u"/A/B/C/new.jpg", u"/music/new.jpg"}) {
        // A picture is expected to pass if it was published, or if it is the new one under the
        // chosen /A/B/C. /music/new.jpg falls under the refused drive and must not pass.
        const bool kept = std::count(g_faceDetectionPathList.begin(), g_faceDetectionPathList.end(), picture) != 0
            || CString(picture) == u"/A/B/C/new.jpg";
        EXPECT_EQ(kept, g_faceSearchFolders.AllowsPicture(picture)) << WideToUtf8(picture);
    }
}

TEST_F(FaceFolderSettingsTest, CancelPublishesNothingAndANewOpeningStartsAfresh)
{
    // An old entry is planted so that the empty list after Cancel shows that opening the dialog
    // discards the earlier result and Cancel does not bring it back.
    g_faceDetectionPathList = {u"/old.jpg"};
    // These stand for choices confirmed earlier: /A is refused, and nothing is said about other
    // folders.
    g_faceSearchFolders.SetChoices({{u"/A", false}});
    EXPECT_EQ(IDCANCEL, Run([&](CFaceFolderSettingsDlg& dialog) { Choose(dialog, u"/", kDoNotDetect); }, IDCANCEL));
    EXPECT_TRUE(g_faceDetectionPathList.empty());
    EXPECT_TRUE(g_faceSearchPictureMap.empty()) << "the map stays as the user left it";
    EXPECT_EQ(0, g_showFaceBoxes);
    EXPECT_FALSE(g_faceSearchFolders.AllowsPicture(u"/A/x.jpg")) << "the choices confirmed before still hold";
    // Cancelling after refusing the whole drive must not reach the confirmed choices. They do not
    // mention /Photo, so its pictures are still allowed.
    EXPECT_TRUE(g_faceSearchFolders.AllowsPicture(u"/Photo/p.jpg"));
    // The map was left empty by the first run, so five entries here mean that the dialog filled it
    // again on opening.
    EXPECT_EQ(IDCANCEL, Run([&](CFaceFolderSettingsDlg&) { EXPECT_EQ(5u, g_faceSearchPictureMap.size()); }, IDCANCEL));
}

} // namespace
