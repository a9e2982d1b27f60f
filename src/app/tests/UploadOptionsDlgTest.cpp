/*
 * Tests the upload options dialog through the globals it reads and writes. A test stores a set of
 * options in the globals, runs the dialog modally while an act plays the user and posted messages
 * end it, and then compares the globals with what should be left. Pictures put in the catalogue
 * caches give the dialog a folder to propose as a tag. The globals and caches outlive a test, so
 * the fixture resets them before and after each one. The test of the refused tag drives the dialog
 * from a second thread instead, because a message box opens on top of it.
 */
#include "UploadOptionsDlg.h"

#include "CacheEditor.h"
#include "FileSystem.h"
#include "StatusSettings.h"
#include "StringTable.h"
#include "Sync.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "VirtualKeys.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using mlt::test::CDialogDriver;
using mlt::test::ClickOf;
using mlt::test::PostedMessage;
using mlt::test::SendKey;
using mlt::test::TypeText;
using mlt::test::WindowText;

constexpr int kTagComboId = 1597;
constexpr int kAppendTagId = 1414;
constexpr int kPermissionComboId = 1595;
constexpr int kSizeComboId = 1596;
constexpr int kCategoryComboId = 1608;
constexpr int kDefaultCheckId = 1407;
const PostedMessage kEscape{0, WM_KEYDOWN, VK_ESCAPE};

// What the dialog leaves for the transfer manager.
struct Options {
    // These defaults are also the state that the fixture restores, and a row that says {} means
    // them. Rows fill the members by position: {0, 2, 0, 6, {}, {}} is show 0, category 2, size 0,
    // permission 6, no tag and no recent tags.
    int show = 1;
    int category = 0;
    int size = 1;
    int permission = 8;
    CString tag;
    std::vector<CString> recentTags;

    // Compares every member, the recent tags in their order too, so a test also notices a change
    // to an option it did not touch.
    bool operator==(const Options&) const = default;

    static Options Now()
    {
        // The order has to follow the members above; the four integers would swap without an
        // error.
        return {g_showUploadOptions, g_uploadCategoryIndex, g_uploadSizeIndex, g_uploadPermission, g_uploadTag,
            g_recentTags};
    }
    void Store() const
    {
        g_showUploadOptions = show;
        g_uploadCategoryIndex = category;
        g_uploadSizeIndex = size;
        g_uploadPermission = permission;
        g_uploadTag = tag;
        g_recentTags = recentTags;
    }
};

// GoogleTest finds this by its name and the argument's namespace, and prints the options in words
// when a comparison fails.
void PrintTo(const Options& options, std::ostream* os)
{
    *os << "show " << options.show << ", category " << options.category << ", size " << options.size << ", permission "
        << options.permission << ", tag \"" << WideToUtf8(options.tag) << "\", recent {";
    for (const CString& tag : options.recentTags)
        *os << " \"" << WideToUtf8(tag) << "\"";
    *os << " }";
}

CWnd& Control(CWnd& dialog, int id)
{
    // The control has to exist, as the pointer is dereferenced unchecked.
    return *dialog.GetDlgItem(id);
}

// A user's doing in the shown dialog, on the user-interface thread.
using Act = std::function<void(CWnd& dialog)>;

void PressKeys(CWnd& control, std::initializer_list<UINT> keys)
{
    for (const UINT key : keys)
        SendKey(control, key);
}

class UploadOptionsDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        Options().Store();
        EmptyCatalogCaches();
    }
    void TearDown() override
    {
        Options().Store();
        EmptyCatalogCaches();
    }

    // Runs the dialog: once it shows, the act, then the messages.
    INT_PTR Run(const Act& act, std::vector<PostedMessage> messages, int offerTag = 0, const CString& suggested = {})
    {
        // The driver has to be there before DoModal, which blocks until the dialog ends. The
        // messages therefore have to include one that ends it.
        const CDialogDriver driver(std::move(messages), act);
        CUploadOptionsDlg dialog;
        dialog.m_offerTag = offerTag;
        if (!suggested.IsEmpty()) {
            // The suggestion is the folder of a picture in the caches.
            CachePicture(1, u"/pictures/" + suggested + u"/a.jpg", 0);
            // The suggestion comes from picture 1, cached just before, and has to be made before
            // the dialog is shown.
            dialog.SuggestTagFromFolders({1});
        }
        return dialog.DoModal();
    }

    // A catalogued picture in the caches, with its folder.
    static void CachePicture(int pictureId, const CString& path, int tagId)
    {
        // Folder paths are keyed with a trailing slash, so it is added before the lookup.
        const CString folder = PathFolder(path) + u"/";
        CCacheEditor editor;
        // A folder seen before keeps its id and a new one takes the map's size plus one. Starting
        // from an empty map, two pictures of one folder share id 1 and a picture of a second
        // folder gets 2.
        const auto known = g_folderIdByPath.find(folder);
        const int folderId
            = known == g_folderIdByPath.end() ? static_cast<int>(g_folderIdByPath.size()) + 1 : known->second;
        FolderRecord folderRecord;
        folderRecord.folderId = folderId;
        folderRecord.path = folder;
        editor.AddFolder(folderRecord);
        PictureRecord picture;
        picture.pictureId = pictureId;
        picture.fileName = PathFileName(path);
        picture.folderId = folderId;
        picture.tagId = tagId;
        editor.AddPicture(picture, path);
    }
};

TEST_F(UploadOptionsDlg, OnlyOkStoresTheChoices)
{
    // From the defaults, two steps down take the category from 0 to 2, one step up takes the size
    // from 1 to 0 and the permission from 8 to 6, and the ticked box turns show from 1 to 0.
    const Act change = [](CWnd& dialog) {
        PressKeys(Control(dialog, kCategoryComboId), {VK_DOWN, VK_DOWN});
        PressKeys(Control(dialog, kSizeComboId), {VK_UP});
        PressKeys(Control(dialog, kPermissionComboId), {VK_UP});
        Control(dialog, kDefaultCheckId).SendMessage(BM_CLICK);
    };
    const Act none = [](CWnd&) {};
    Options stored;
    stored.permission = 1;
    stored.show = 0;
    stored.category = 7;
    // 3 matches no entry of the permission combo. OK then has to leave the stored value alone
    // instead of writing one for an empty selection.
    Options unknownPermission;
    unknownPermission.permission = 3;
    struct Case {
        const char* how;
        Options before;
        Act act;
        PostedMessage end;
        INT_PTR result;
        Options after;
    };
    const Case cases[] = {
        {"the defaults, OK", {}, none, ClickOf(IDOK), IDOK, {}},
        {"changed, OK", {}, change, ClickOf(IDOK), IDOK, {0, 2, 0, 6, {}, {}}},
        {"changed, Cancel", {}, change, ClickOf(IDCANCEL), IDCANCEL, {}},
        {"changed, Escape", {}, change, kEscape, IDCANCEL, {}},
        {"changed, the caption's close button", {}, change, ClickOf(CCaptionDlg::kCloseButtonId), IDCANCEL, {}},
        {"stored choices come back, OK", stored, none, ClickOf(IDOK), IDOK, stored},
        {"an unknown permission selects nothing and stays", unknownPermission, none, ClickOf(IDOK), IDOK,
            unknownPermission},
        {"the box cleared again, OK", stored,
            [](CWnd& dialog) { Control(dialog, kDefaultCheckId).SendMessage(BM_CLICK); }, ClickOf(IDOK), IDOK,
            {1, 7, 1, 1, {}, {}}},
    };
    for (const Case& c : cases) {
        // Stored anew for each row, as a row that ends with OK leaves its choices in the globals.
        c.before.Store();
        EXPECT_EQ(c.result, Run(c.act, {c.end})) << c.how;
        EXPECT_EQ(c.after, Options::Now()) << c.how;
    }
}

TEST_F(UploadOptionsDlg, TheAppendedTagJoinsTheRecentTags)
{
    std::vector<CString> twenty;
    twenty.reserve(20);
    for (int i = 0; i < 20; ++i)
        twenty.push_back(Utf8ToCString("tag" + std::to_string(i)));
    // The oldest tag stands at the front. With tag0 to tag19 in the list, a new tag pushes out
    // tag0 and goes to the end, which keeps the count at twenty.
    std::vector<CString> twentyAfter(twenty.begin() + 1, twenty.end());
    twentyAfter.emplace_back(u"new");
    // Set whole rather than typed. Only the tag for the upload is cut to the maximum length; the
    // recent tags take all 70 characters.
    const CString longTag(std::u16string(70, u'长').c_str());
    const auto type = [](const char16_t* text) {
        return [text](CWnd& dialog) {
            CWnd& combo = Control(dialog, kTagComboId);
            // The combo starts with the proposed folder name, which has to go first so that the
            // typed text stands alone.
            combo.SetWindowText(u"");
            TypeText(combo, text);
        };
    };
    struct Case {
        const char* how;
        std::vector<CString> recentBefore;
        Act act;
        CString tag;
        std::vector<CString> recentAfter;
    };
    const Case cases[] = {
        {"the proposed folder name", {u"sea"}, [](CWnd&) {}, u"旅行", {u"sea", u"旅行"}},
        {"typed, leading blanks dropped, trailing kept", {}, type(u"  家 "), u"家 ", {u"家 "}},
        {"a known tag is not added twice", {u"sea", u"家"}, type(u"sea"), u"sea", {u"sea", u"家"}},
        {"a new tag drops the oldest of twenty", twenty, type(u"new"), u"new", twentyAfter},
        {"the stored tag is cut to its length", {},
            [&](CWnd& dialog) { Control(dialog, kTagComboId).SetWindowText(longTag); },
            longTag.Left(kMaxUploadTagLength), {longTag}},
    };
    for (const Case& c : cases) {
        Options before;
        // An old tag is stored so that each row shows it being replaced.
        before.tag = u"old";
        before.recentTags = c.recentBefore;
        before.Store();
        EXPECT_EQ(IDOK, Run(c.act, {ClickOf(IDOK)}, 1, u"旅行")) << c.how;
        EXPECT_EQ(c.tag, g_uploadTag) << c.how;
        EXPECT_EQ(c.recentAfter, g_recentTags) << c.how;
    }
}

TEST_F(UploadOptionsDlg, WithoutTheTagBoxTheTagStaysAsItWas)
{
    struct Case {
        const char* how;
        int offerTag;
        Act act;
    };
    // An offered box starts ticked, so one click unticks it.
    const Case cases[] = {
        {"not offered", 0, [](CWnd&) {}},
        {"unticked", 1, [](CWnd& dialog) { Control(dialog, kAppendTagId).SendMessage(BM_CLICK); }},
    };
    for (const Case& c : cases) {
        Options before;
        before.tag = u"old";
        before.Store();
        bool comboEnabled = true;
        const Act act = [&](CWnd& dialog) {
            c.act(dialog);
            // Read after the act and while the dialog still exists, since the controls are gone
            // once Run returns.
            comboEnabled = Control(dialog, kTagComboId).IsWindowEnabled();
        };
        EXPECT_EQ(IDOK, Run(act, {ClickOf(IDOK)}, c.offerTag, u"旅行")) << c.how;
        // The whole set is compared, so the proposed folder name must not slip into the recent
        // tags either.
        EXPECT_EQ(before, Options::Now()) << c.how;
        if (c.offerTag) {
            EXPECT_FALSE(comboEnabled) << c.how;
        }
    }
}

TEST_F(UploadOptionsDlg, ABlankTagIsRefusedAndTheDialogStaysOpen)
{
    Options before;
    before.tag = u"old";
    before.recentTags = {u"sea"};
    before.Store();
    CString boxText;
    bool refocused = false;
    INT_PTR result = 0;
    // DoModal holds the main thread, and the message box opens inside it, so the user's part runs
    // on a thread of its own. That thread waits for each window to appear before it goes on.
    std::thread user([&] {
        HWND dialog = nullptr;
        while (!(dialog = mlt::test::ShownDialog()))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        CWnd* combo = CWnd::FromHandle(dialog)->GetDlgItem(kTagComboId);
        mlt::gui::CallOnUiThread([&] {
            combo->SetWindowText(u"");
            TypeText(*combo, u"   ");
            // The user goes on to another choice before OK.
            CWnd* category = CWnd::FromHandle(dialog)->GetDlgItem(kCategoryComboId);
            // With the focus moved away here, finding it on the tag combo later proves that the
            // refusal put it back. The changed category also gives the final Cancel something to
            // discard.
            category->SetFocus();
            PressKeys(*category, {VK_DOWN});
        });
        HWND box = nullptr;
        {
            // Finds the box that OK brings up, without answering it.
            const mlt::test::CDialogAnswer find(WM_NULL, 0, 0, 0);
            ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // OK was posted and not sent: a send would return only after the box had closed, and
            // closing it is this thread's next task.
            while (!(box = find.Dialog()))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The text has to be fetched while the box is still open.
        CWnd::FromHandle(box)->GetDlgItem(1217)->GetWindowText(boxText);
        ::PostMessage(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        while (::IsWindowVisible(box))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The desktop gives the activation back to the dialog, which finds its focus where it left it.
        ::SetForegroundWindow(dialog);
        // Activation and focus arrive through messages, so the state is polled for a limited time
        // instead of being read once.
        refocused = WaitUntil(
            [&] { return ::IsWindowVisible(dialog) && CWnd::GetFocus() == combo; }, mlt::test::kWaitPatience);
        ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    {
        CUploadOptionsDlg dialog;
        dialog.m_offerTag = 1;
        result = dialog.DoModal();
    }
    // The thread writes boxText and refocused, so they may be read only after the join.
    user.join();
    EXPECT_EQ(LoadStringResource(41842), boxText);
    EXPECT_TRUE(refocused) << "the dialog stays open with the tag combo focused";
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(before, Options::Now()) << "a Cancel after the refusal keeps every choice as it was";
}

TEST_F(UploadOptionsDlg, TypingCompletesWithARecentTag)
{
    struct Case {
        const char* how;
        std::vector<UINT> extraKeys;
        const char16_t* typed;
        CString text;
        // The start of the selection is in the low word and its end in the high word. Typing "mo"
        // gives "mountains" with 2 to 9 selected, the seven letters that were filled in.
        DWORD selection;
    };
    const Case cases[] = {
        {"the first tag that begins so", {}, u"mo", u"mountains", MAKELONG(2, 9)},
        {"without case", {}, u"SE", u"sea", MAKELONG(2, 3)},
        {"no tag begins so", {}, u"mx", u"mx", MAKELONG(2, 2)},
        {"Backspace takes the completed part away", {VK_BACK}, u"mou", u"mou", MAKELONG(3, 3)},
    };
    for (const Case& c : cases) {
        Options before;
        // The order matters: "mo" fits both "mountains" and "moon", and the earlier one wins
        // although "moon" comes first in the alphabet. In the same way "SE" finds "sea" before
        // "seaside", and takes over the tag's own case.
        before.recentTags = {u"sea", u"mountains", u"seaside", u"moon"};
        before.Store();
        CString text;
        DWORD selection = 0;
        const Act act = [&](CWnd& dialog) {
            auto& combo = static_cast<CComboBox&>(Control(dialog, kTagComboId));
            TypeText(combo, c.typed);
            // After "mou" the combo holds "mountains" with "ntains" selected. Backspace deletes
            // that selection, and the text must not be completed again.
            for (const UINT key : c.extraKeys)
                SendKey(combo, key);
            text = WindowText(combo);
            selection = combo.GetEditSel();
        };
        Run(act, {ClickOf(IDCANCEL)}, 1);
        EXPECT_EQ(c.text, text) << c.how;
        EXPECT_EQ(c.selection, selection) << c.how;
    }
}

TEST_F(UploadOptionsDlg, ProposesTheFolderOfUntaggedPicturesInOneFolder)
{
    CachePicture(1, u"/home/u/图片/旅行/a.jpg", 0);
    CachePicture(2, u"/home/u/图片/旅行/b.jpg", 0);
    CachePicture(3, u"/home/u/图片/旅行/c.jpg", 7);
    CachePicture(4, u"/home/u/图片/家/d.jpg", 0);
    CachePicture(5, u"/e.jpg", 0);
    struct Case {
        std::vector<int> pictureIds;
        CString proposed;
    };
    // A folder is proposed only if all the pictures are known, untagged and in one folder that has
    // a name. Picture 3 carries tag 7, picture 4 lies in another folder, picture 5 lies in the
    // root, and 99 was never cached.
    const Case cases[] = {
        {{1, 2}, u"旅行"},
        {{2}, u"旅行"},
        {{1, 2, 3}, u""},
        {{3, 1}, u""},
        {{1, 4}, u""},
        {{1, 99}, u""},
        {{99}, u""},
        {{5}, u""},
        {{}, u""},
    };
    CUploadOptionsDlg dialog;
    for (const Case& c : cases) {
        // Makes a proposal first, so that an empty result shows the second call clearing it and
        // not merely leaving it unset.
        dialog.SuggestTagFromFolders({1});
        dialog.SuggestTagFromFolders(c.pictureIds);
        EXPECT_EQ(c.proposed, dialog.GetSuggestedTag()) << ::testing::PrintToString(c.pictureIds);
    }
}

TEST_F(UploadOptionsDlg, ShowsTheChoicesOnTheDialogsBackground)
{
    Options before;
    before.recentTags = {u"sea"};
    before.Store();
    std::vector<CString> categories;
    CString category;
    CString permission;
    CString size;
    CString tag;
    bool tagFocused = false;
    COLORREF rule = 0;
    COLORREF besideRule = 0;
    COLORREF behindLabel = 0;
    // Copies everything into locals while the dialog is open; the checks follow after it has
    // closed.
    const Act look = [&](CWnd& dialog) {
        auto& categoryCombo = static_cast<CComboBox&>(Control(dialog, kCategoryComboId));
        for (int i = 0; i < categoryCombo.GetCount(); ++i) {
            CString item;
            categoryCombo.GetLBText(i, item);
            categories.push_back(item);
        }
        category = WindowText(categoryCombo);
        permission = WindowText(Control(dialog, kPermissionComboId));
        size = WindowText(Control(dialog, kSizeComboId));
        tag = WindowText(Control(dialog, kTagComboId));
        tagFocused = CWnd::GetFocus() == dialog.GetDlgItem(kTagComboId);
        const CWindowImage image = CaptureWindow(dialog);
        // Both points lie in the same row, one on the rule and one to the left of it, so the pair
        // shows that the rule does not reach the dialog's edge.
        rule = image.GetPixel(150, 340);
        besideRule = image.GetPixel(20, 340);
        CRect label;
        Control(dialog, 1408).GetWindowRect(&label);
        // GetWindowRect answers in screen coordinates, while the image is indexed from the
        // dialog's own corner.
        dialog.ScreenToClient(&label);
        // Right of the text.
        behindLabel = image.GetPixel(label.right - 2, label.top + 1);
        mlt::test::SaveScreenshot(dialog, "upload_options_dialog");
    };
    Run(look, {ClickOf(IDCANCEL)}, 1, u"旅行");
    std::vector<CString> expectedCategories;
    // The list does not follow the ids: 42224 comes first, as category 0, and the others follow in
    // ascending order.
    for (const UINT id : {42224, 42217, 42218, 42219, 42220, 42221, 42222, 42223})
        expectedCategories.push_back(LoadStringResource(id));
    EXPECT_EQ(expectedCategories, categories);
    EXPECT_EQ(LoadStringResource(42224), category);
    // The default permission 8 has to show as this text, and the default size 1 as the next one.
    EXPECT_EQ(LoadStringResource(42230), permission);
    EXPECT_EQ(LoadStringResource(42227), size);
    EXPECT_EQ(CString(u"旅行"), tag);
    EXPECT_TRUE(tagFocused);
    EXPECT_EQ(RGB(187, 192, 199), rule);
    EXPECT_EQ(RGB(249, 249, 249), besideRule);
    EXPECT_EQ(RGB(249, 249, 249), behindLabel) << "the labels are transparent on the dialog's background";
}

} // namespace
