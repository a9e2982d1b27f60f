// The batch rename through its dialog over folders of catalogued pictures: the names it makes, the checks that
// keep every file untouched when one new name cannot be had, and a run that fails on the way, after which disk
// and catalogue agree for every picture.

#include "CommandsFrameFixture.h"

#include "BatchRenameDlg.h"
#include "BatchRenameNames.h"
#include "CatalogLookups.h"
#include "ComboBox.h"
#include "MainWindowLinks.h"
#include "ProgramCommandIds.h"
#include "WindowSystem.h"

#include <functional>

#include <sys/stat.h>

namespace {

constexpr int kDialogTemplateBoxId = 1600;
constexpr int kDialogLetterCounterId = 1250;
constexpr int kDialogCaseListId = 1577;
constexpr int kDialogPreviewListId = 1638;
constexpr int kDialogStartButtonId = 1583;

// --- The names, without a window.

TEST(BatchRenameNames, TheTemplateCounterAndCaseMakeEachName)
{
    // Names share one base and alternate their extensions, so a result shows which item it came
    // from: named(3, u"p") gives p.png, p.JPG, p.png.
    const auto named = [](int count, const char16_t* base) {
        std::vector<CString> names;
        for (int index = 0; index < count; ++index)
            names.push_back(CString(base) + (index % 2 ? u".JPG" : u".png"));
        return names;
    };
    struct Case {
        const char* what;
        std::vector<CString> current;
        // Filled in order with the pattern, the counter's start as text, the counter's kind, the
        // case change and the item count, which need not equal the number of names.
        BatchRenameTemplate form;
        std::vector<CString> expected; // the first names (all when as many)
        CString last;
    };
    // The counter's width comes from the item count: 12 items need two digits, so 1 becomes 01,
    // while 5 items need one and 8 runs on to 9 and 10 unpadded. Twenty nines must carry into a
    // one with twenty zeros, which no built-in integer type here could be relied on to hold.
    // Without a dot the base is empty, so * adds nothing and README stays whole behind the 3.
    const Case cases[] = {
        {"digits padded to the item count's width", named(12, u"p"), {u"#", u"1", kCounterDigits, kCaseKept, 12},
            {u"01.png", u"02.JPG"}, u"12.JPG"},
        {"digits wider than the count", named(5, u"p"), {u"#", u"8", kCounterDigits, kCaseKept, 5},
            {u"8.png", u"9.JPG", u"10.png", u"11.JPG", u"12.png"}, u"12.png"},
        {"a start too long for any integer", named(2, u"p"), {u"#", u"99999999999999999999", kCounterDigits, 0, 2},
            {u"99999999999999999999.png", u"100000000000000000000.JPG"}, u"100000000000000000000.JPG"},
        {"letters carry from Z", named(4, u"p"), {u"#", u"Y", kCounterLetters, kCaseKept, 4},
            {u"Y.png", u"Z.JPG", u"BA.png", u"BB.JPG"}, u"BB.JPG"},
        {"an empty start removes every #", named(2, u"p"), {u"a#b#", u"", kCounterDigits, kCaseKept, 2},
            {u"ab.png", u"ab.JPG"}, u"ab.JPG"},
        {"* is the old base name, then the case", {u"IMG.JPG"}, {u"*_#", u"1", kCounterDigits, kCaseLowerBase, 9},
            {u"img_1.JPG"}, u"img_1.JPG"},
        {"a name without a dot is all extension", {u"README"}, {u"x*#", u"3", kCounterDigits, kCaseKept, 1},
            {u"x3README"}, u"x3README"},
        {"the extension upper-cased", {u"a.b.jpg"}, {u"*", u"", kCounterDigits, kCaseUpperExtension, 1}, {u"a.b.JPG"},
            u"a.b.JPG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CString> names = MakeBatchRenameNames(c.current, c.form);
        ASSERT_EQ(c.current.size(), names.size());
        EXPECT_EQ(c.expected, std::vector<CString>(names.begin(), names.begin() + c.expected.size()));
        EXPECT_EQ(c.last, names.back());
    }
}

// IncrementLetters works like addition in base 26 with A as zero, so a carry out of the first
// letter puts B in front: Z is followed by BA, not AA, and ZZ by BAA. ApplyNameCase treats the
// base and the extension separately.
TEST(BatchRenameNames, LettersCountAndCaseChangesOnlyTouchLatinLetters)
{
    for (const auto& [from, to] : std::vector<std::pair<CString, CString>>{
             {u"A", u"B"}, {u"AZ", u"BA"}, {u"Z", u"BA"}, {u"ZZ", u"BAA"}, {u"BZZ", u"CAA"}})
        EXPECT_EQ(to, IncrementLetters(from)) << WideToUtf8(from);
    EXPECT_EQ(CString(u"ÄBC.jpg"), ApplyNameCase(u"Äbc.jpg", kCaseUpperBase));
    EXPECT_EQ(CString(u"äbc.JPG"), ApplyNameCase(u"äbc.jpg", kCaseUpperExtension));
    EXPECT_EQ(CString(u"ab.jpg"), ApplyNameCase(u"AB.JPG", kCaseLowerBoth));
    EXPECT_EQ(CString(u"AB.jpg"), ApplyNameCase(u"AB.JPG", kCaseLowerExtension));
    EXPECT_EQ(CString(u"Ab.Jpg"), ApplyNameCase(u"Ab.Jpg", kCaseKept));
}

// --- The checks.

class BatchRenameChecks : public ::testing::Test {
protected:
    CString In(const CString& name) const { return m_folder.Path() + u"/" + name; }
    mlt::test::CTempFolder m_folder;
};

// CheckBatchRename takes the whole plan and returns one problem with the new path it concerns. The
// cases share the files written here, so they depend on the check leaving the disk as it is.
TEST_F(BatchRenameChecks, EveryNewPathIsCheckedBeforeAnyFileIsTouched)
{
    mlt::test::WriteFileBytes(In(u"a.jpg"), "a");
    mlt::test::WriteFileBytes(In(u"b.jpg"), "b");
    mlt::test::WriteFileBytes(In(u"taken.jpg"), "t");
    const CString other = m_folder.Path() + u"/other/a.jpg";
    mlt::test::WriteFileBytes(other, "o");
    // 252 letters and .jpg make 256 bytes, one over the limit. The too-long case puts é in front,
    // two bytes in UTF-8, for 258; the passing case drops one letter with Mid(1) and has exactly
    // 255.
    const CString longName(std::u16string(252, u'n') + u".jpg");
    struct Case {
        const char* what;
        std::vector<PlannedRename> plan;
        BatchRenameProblem problem;
        CString path;
    };
    // A target that exists counts as taken even when the picture holding it is renamed in the same
    // batch: a.jpg to b.jpg is refused although b.jpg would become c.jpg. A picture whose new path
    // equals its present one passes. Equal names clash within one folder but not across two,
    // because whole paths are compared.
    const Case cases[] = {
        {"two pictures of one folder on one name", {{1, In(u"a.jpg"), In(u"x.jpg")}, {2, In(u"b.jpg"), In(u"x.jpg")}},
            BatchRenameProblem::SamePath, In(u"x.jpg")},
        {"one name in two folders", {{1, In(u"a.jpg"), In(u"x.jpg")}, {3, other, m_folder.Path() + u"/other/x.jpg"}},
            BatchRenameProblem::None, {}},
        {"a name with a separator", {{1, In(u"a.jpg"), In(u"sub/x.jpg")}}, BatchRenameProblem::InvalidName,
            In(u"sub/x.jpg")},
        {"a step up", {{1, In(u"a.jpg"), In(u"..")}}, BatchRenameProblem::InvalidName, In(u"..")},
        {"a name longer than 255 bytes", {{1, In(u"a.jpg"), In(u"é" + longName)}}, BatchRenameProblem::TooLong,
            In(u"é" + longName)},
        {"255 bytes are taken", {{1, In(u"a.jpg"), In(longName.Mid(1))}}, BatchRenameProblem::None, {}},
        {"a file already there", {{1, In(u"a.jpg"), In(u"c.jpg")}, {2, In(u"b.jpg"), In(u"taken.jpg")}},
            BatchRenameProblem::ExistsOnDisk, In(u"taken.jpg")},
        {"a picture keeping its name", {{1, In(u"a.jpg"), In(u"a.jpg")}}, BatchRenameProblem::None, {}},
        {"another picture of the batch is there now",
            {{1, In(u"a.jpg"), In(u"b.jpg")}, {2, In(u"b.jpg"), In(u"c.jpg")}}, BatchRenameProblem::ExistsOnDisk,
            In(u"b.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BatchRenameCheck check = CheckBatchRename(c.plan);
        EXPECT_EQ(c.problem, check.problem);
        EXPECT_EQ(c.path, check.path);
    }
}

// --- The dialog and the run, in the main window.

class MainFrameBatchRename : public CommandsFrameFixture {
public:
    void SetUp() override
    {
        // Message boxes are logged before the window opens, so that none waits for an answer, and
        // the links come last because they take the frame.
        CommandsFrameFixture::SetUp();
        LogMessageBoxes();
        Open();
        // The catalogue tells of each file it could not rename, and has the cells follow, through the links.
        MainWindowLinks().Install(m_frame);
    }
    void TearDown() override
    {
        // The links go before the base class takes the frame down, so that they do not keep
        // pointing to a window that is gone.
        MainWindowLinks().Install(nullptr);
        CommandsFrameFixture::TearDown();
    }

    // Catalogues the folders in their order, so that their pictures' ids rise from one folder to the next.
    void Catalogue(const std::vector<CString>& folders)
    {
        for (const CString& folder : folders)
            ASSERT_TRUE(ShowFolder(folder));
    }

    // Fills the selection directly, without the grid, which lets it span folders. Entries are
    // keyed by picture id, so the order of the paths given here does not decide the numbering.
    void SelectPictures(const std::vector<CString>& paths)
    {
        g_selectedItems.clear();
        for (const CString& path : paths) {
            const int pictureId = g_mainCatalog->GetPictureIdByPath(path);
            ASSERT_GT(pictureId, 0) << WideToUtf8(path);
            g_selectedItems[pictureId] = 0;
        }
    }

    // Runs the command; the steps act on the dialog while it is up (each returns whether the dialog is still up).
    void WithDialog(const std::function<void(CBatchRenameDlg&)>& steps)
    {
        bool ran = false;
        std::function<void()> act;
        // The action queues itself again until the dialog on show is the batch rename's; the cast
        // gives null for a dialog of another class.
        act = [&] {
            HWND shown = mlt::test::ShownDialog();
            auto* dialog = shown ? dynamic_cast<CBatchRenameDlg*>(CWnd::FromHandle(shown)) : nullptr;
            if (!dialog) {
                mlt::gui::PostToUiThread(act);
                return;
            }
            ran = true;
            steps(*dialog);
        };
        // Queued before the command, because Command does not return while the dialog is up; the
        // dialog's own message loop runs the action. The steps therefore have to end by closing
        // the dialog, with the start button or IDOK.
        mlt::gui::PostToUiThread(act);
        Command(command_ids::kBatchRenameCommand);
        EXPECT_TRUE(ran);
    }

    static std::vector<std::string> Preview(CBatchRenameDlg& dialog, int column)
    {
        auto* list = static_cast<CListCtrl*>(dialog.GetDlgItem(kDialogPreviewListId));
        std::vector<std::string> texts;
        for (int row = 0; row < list->GetItemCount(); ++row)
            texts.push_back(WideToUtf8(list->GetItemText(row, column)));
        return texts;
    }

    static void SetTemplate(CBatchRenameDlg& dialog, const CString& text)
    {
        dialog.GetDlgItem(kDialogTemplateBoxId)->SetWindowText(text);
        dialog.UpdatePreview();
    }

    static void Click(CBatchRenameDlg& dialog, int id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }

    // Every catalogued picture of the folder has a file of its catalogued name, and no other file is there.
    void ExpectDiskAndCatalogueAgree(const CString& folder)
    {
        std::vector<std::string> onDisk;
        for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(folder)))
            onDisk.push_back(entry.path().filename().string());
        // A directory is read in no fixed order, so both lists are sorted before they are
        // compared.
        std::sort(onDisk.begin(), onDisk.end());
        std::vector<std::string> catalogued;
        for (const auto& [pictureId, name] : CataloguedNames(folder)) {
            catalogued.push_back(name);
            EXPECT_EQ(folder + u"/" + Utf8ToCString(name), GetPicturePath(pictureId)) << "the caches follow";
        }
        std::sort(catalogued.begin(), catalogued.end());
        EXPECT_EQ(onDisk, catalogued) << WideToUtf8(folder);
    }
};

// Follows one successful run from the first preview to the grid. With letters, "Trip *_#" turns
// beach.jpg into Trip beach_A.jpg, and the upper case then covers the template's own text too:
// TRIP BEACH_A.JPG.
TEST_F(MainFrameBatchRename, ThreePicturesTakeNumberedNamesOnDiskAndInTheCatalogue)
{
    const CString folder = MakeFolder(u"trip", {u"beach.jpg", u"dunes.jpg", u"harbour.jpg"});
    Catalogue({folder});
    g_thumbnailPanel.SelectAll();
    const auto before = CataloguedNames(folder);
    WithDialog([&](CBatchRenameDlg& dialog) {
        EXPECT_EQ((std::vector<std::string>{"beach.jpg", "dunes.jpg", "harbour.jpg"}), Preview(dialog, 0));
        EXPECT_EQ((std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg"}), Preview(dialog, 1)) << "the first preview";
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(kDialogLetterCounterId, BN_CLICKED), 0);
        EXPECT_EQ((std::vector<std::string>{"A.jpg", "B.jpg", "C.jpg"}), Preview(dialog, 1));
        SetTemplate(dialog, u"Trip *_#");
        auto* caseList = static_cast<CComboBox*>(dialog.GetDlgItem(kDialogCaseListId));
        // Setting the selection from code sends no CBN_SELCHANGE, so the notice a user's choice
        // would cause is sent by hand.
        caseList->SetCurSel(kCaseUpperBoth);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(kDialogCaseListId, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(caseList->GetSafeHwnd()));
        EXPECT_EQ((std::vector<std::string>{"TRIP BEACH_A.JPG", "TRIP DUNES_B.JPG", "TRIP HARBOUR_C.JPG"}),
            Preview(dialog, 1));
        mlt::test::SaveScreenshot(dialog.GetSafeHwnd(), "batch_rename_dialog");
        Click(dialog, kDialogStartButtonId);
    });
    EXPECT_TRUE(LoggedMessages().empty()) << ::testing::PrintToString(LoggedMessages());
    const auto after = CataloguedNames(folder);
    // The grid's cells may follow after the command has returned, so messages are pumped until the
    // last picture's cell has lost its old path.
    ASSERT_TRUE(mlt::test::PumpUntil(
        [&] { return g_thumbnailPanel.GetPicturePath(after.back().first) != folder + u"/harbour.jpg"; }));
    ASSERT_EQ(3u, after.size());
    const char* expected[] = {"TRIP BEACH_A.JPG", "TRIP DUNES_B.JPG", "TRIP HARBOUR_C.JPG"};
    for (size_t index = 0; index < after.size(); ++index) {
        EXPECT_EQ(before[index].first, after[index].first) << "the same picture, renamed";
        EXPECT_EQ(expected[index], after[index].second);
        EXPECT_EQ(folder + u"/" + Utf8ToCString(expected[index]), g_thumbnailPanel.GetPicturePath(after[index].first))
            << "the cell follows";
    }
    ExpectDiskAndCatalogueAgree(folder);
}

// One dialog stays open through four refused templates and is then closed with a good one. The
// numbers run across both folders: 1 and 2 in trip, 3 in elsewhere.
TEST_F(MainFrameBatchRename, ANameThatCannotBeHadLeavesEveryFileAsItWasAndTheDialogOpen)
{
    const CString folder = MakeFolder(u"trip", {u"beach.jpg", u"dunes.jpg"});
    const CString elsewhere = MakeFolder(u"elsewhere", {u"beach.jpg"});
    Catalogue({folder, elsewhere});
    // Written after the folder was catalogued, so the catalogue does not know it; it stands in the
    // way of the second picture when the template is #.
    mlt::test::WriteFileBytes(folder + u"/2.jpg", "not a picture of the batch");
    struct Case {
        const char* what;
        CString pattern;
        std::string message; // the start of the text the user is shown
    };
    const std::string folderText = WideToUtf8(folder);
    // The first template clashes because two of the three pictures lie in trip. In the too-long
    // case 260 letters, the number and .jpg make 265 bytes, and the expected text stops after a
    // few of them.
    const Case cases[] = {
        {"no * or #: one name for the folder's pictures", u"same", "新名中存在两个相同的文件名"},
        {"a separator pasted in", u"a/#", folderText + "/a/1.jpg\n文件名无效"},
        {"too long", CString(std::u16string(260, u'x').c_str()) + u"#", folderText + "/xxxx"},
        {"a file already there", u"#", folderText + "/2.jpg\n新文件名存在!"},
    };
    SelectPictures({folder + u"/beach.jpg", folder + u"/dunes.jpg", elsewhere + u"/beach.jpg"});
    const auto catalogued = CataloguedNames(folder);
    WithDialog([&](CBatchRenameDlg& dialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ForgetMessages();
            SetTemplate(dialog, c.pattern);
            Click(dialog, kDialogStartButtonId);
            ASSERT_EQ(1u, LoggedMessages().size());
            EXPECT_EQ(0u, LoggedMessages().front().rfind(c.message, 0)) << LoggedMessages().front();
            EXPECT_TRUE(dialog.IsWindowVisible()) << "the user corrects the template";
        }
        // This template would pass the checks, so unchanged names afterwards show that Enter does
        // not start the run. IDOK still closes the dialog, which ends the command.
        SetTemplate(dialog, u"renamed #");
        dialog.SendMessage(WM_COMMAND, IDOK, 0); // Enter
    });
    EXPECT_EQ(catalogued, CataloguedNames(folder)) << "Enter renames nothing";
    // The extra file has to go before the comparison, which counts each file in the folder; that
    // it can be deleted also shows it was still there.
    ASSERT_TRUE(DeleteFile(folder + u"/2.jpg"));
    EXPECT_TRUE(PathExists(folder + u"/beach.jpg"));
    EXPECT_TRUE(PathExists(elsewhere + u"/beach.jpg"));
    ExpectDiskAndCatalogueAgree(folder);
}

// The four pictures get the numbers 1 to 4 in the order of their ids. The second cannot be renamed
// because its folder is read-only, the fourth because its file is gone, and the run has to go on
// past the first failure.
TEST_F(MainFrameBatchRename, AFailureOnTheWayIsToldAndDiskAndCatalogueAgreeForEveryPicture)
{
    const CString first = MakeFolder(u"first", {u"a.jpg"});
    const CString locked = MakeFolder(u"locked", {u"b.jpg"});
    const CString last = MakeFolder(u"last", {u"c.jpg", u"d.jpg"});
    Catalogue({first, locked, last});
    const CString vanishing = last + u"/d.jpg";
    SelectPictures({first + u"/a.jpg", locked + u"/b.jpg", last + u"/c.jpg", vanishing});
    // Deleted after cataloguing, so the catalogue still lists it. The mode set next takes write
    // permission from the locked folder, which a rename inside it needs.
    ASSERT_TRUE(DeleteFile(vanishing));
    ::chmod(WideToUtf8(locked).c_str(), 0555);
    {
        // The rename's worker starts from this thread and so is bound by the folder's permissions too.
        const mlt::test::CPermissionsEnforcedScope enforced;
        WithDialog([&](CBatchRenameDlg& dialog) {
            SetTemplate(dialog, u"new #");
            Click(dialog, kDialogStartButtonId);
        });
    }
    ::chmod(WideToUtf8(locked).c_str(), 0755);
    const auto messages = LoggedMessages();
    // One message for each failure, in the order of the pictures, then a summary of both outcomes.
    ASSERT_EQ(3u, messages.size()) << ::testing::PrintToString(messages);
    EXPECT_EQ("无法重命名" + WideToUtf8(locked) + "/b.jpg\n原因：没有权限。", messages[0]);
    EXPECT_EQ("硬盘文件" + WideToUtf8(vanishing) + "已经不存在", messages[1]);
    EXPECT_EQ(
        "已重命名 2 个文件，以下 2 个文件保持原来的名称：\n" + WideToUtf8(locked) + "/b.jpg\n" + WideToUtf8(vanishing),
        messages[2]);
    EXPECT_TRUE(PathExists(first + u"/new 1.jpg"));
    EXPECT_TRUE(PathExists(locked + u"/b.jpg"));
    // Numbers are not closed up after a failure: c.jpg keeps the 3 it was given, though b.jpg
    // never took the 2.
    EXPECT_TRUE(PathExists(last + u"/new 3.jpg"));
    EXPECT_FALSE(PathExists(last + u"/new 4.jpg"));
    // The folder last is left out, since its d.jpg is catalogued without a file; its names are
    // compared on their own below.
    for (const CString& folder : {first, locked})
        ExpectDiskAndCatalogueAgree(folder);
    EXPECT_EQ((std::vector<std::string>{"new 3.jpg", "d.jpg"}), [&] {
        std::vector<std::string> names;
        for (const auto& [id, name] : CataloguedNames(last))
            names.push_back(name);
        return names;
    }()) << "the vanished picture keeps its catalogued name";
}

} // namespace
