// The test-control server: its answers about windows, controls and items as a test reads them off its socket,
// its errors, and the socket's privacy.

#include "TestControlServer.h"

#include "Button.h"
#include "Edit.h"
#include "GuiTestSupport.h"
#include "ListCtrl.h"
#include "Menu.h"
#include "Static.h"
#include "TestControlItems.h"
#include "TestSupport.h"
#include "TreeCtrl.h"
#include "Unicode.h"
#include "VirtualKeys.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr int kCheckId = 11;
constexpr int kDisabledId = 12;
constexpr int kPanelId = 20;
constexpr int kDeepId = 21;
constexpr int kListId = 31;
constexpr int kTreeId = 32;
constexpr int kReportingId = 33;

// A window that draws two items of its own, the second selected.
class CReportingWindow : public CWnd, public ITestControlItems {
public:
    // The rectangles are in the window's own client coordinates; the server's answer is expected
    // to have them moved to the screen. Only the first item is unselected, so erasing it leaves
    // the selected ones.
    std::vector<TestControlItem> GetTestControlItems(bool selectedOnly) const override
    {
        std::vector<TestControlItem> items{
            {u"first", CRect(0, 0, 10, 10), false}, {u"second", CRect(10, 0, 20, 10), true}};
        if (selectedOnly)
            items.erase(items.begin());
        return items;
    }
};

// Left, top, right, bottom in screen coordinates, the same order as the server's "rect", so that
// the arrays compare directly.
QJsonArray ScreenRect(const CWnd& window)
{
    CRect rect;
    window.GetWindowRect(&rect);
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// JSON has no pointers, so a handle travels as a 64-bit integer; requests and expected values both
// go through here and therefore agree.
qint64 HandleOf(const CWnd& window)
{
    return static_cast<qint64>(reinterpret_cast<std::uintptr_t>(window.GetSafeHwnd()));
}

class TestControlServer : public ::testing::Test {
protected:
    // Builds one window with a case for each query: a checked box, a disabled label, a button
    // nested in a panel, and a list, a tree and a self-drawn window with exactly one selected item
    // each. The nested button is a grandchild of the frame, which shows that a search goes below
    // the direct children.
    void SetUp() override
    {
        m_frame.CreateEx(0, nullptr, u"Control test", WS_POPUP | WS_VISIBLE, CRect(100, 80, 500, 380), nullptr, 0);
        m_check.Create(u"Sea", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 110, 30), &m_frame, kCheckId);
        m_check.SetCheck(BST_CHECKED);
        m_disabled.Create(
            u"Asleep", WS_CHILD | WS_VISIBLE | WS_DISABLED, CRect(10, 40, 110, 60), &m_frame, kDisabledId);
        m_panel.Create(nullptr, u"panel", WS_CHILD | WS_VISIBLE, CRect(120, 10, 390, 60), &m_frame, kPanelId);
        m_deep.Create(u"Deep", WS_CHILD | WS_VISIBLE, CRect(5, 5, 100, 25), &m_panel, kDeepId);
        m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 70, 190, 190), &m_frame, kListId);
        m_list.InsertColumn(0, u"name", LVCFMT_LEFT, 150);
        for (const char16_t* text : {u"one", u"two", u"three"})
            m_list.InsertItem(m_list.GetItemCount(), text);
        m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(200, 70, 390, 190), &m_frame, kTreeId);
        const HTREEITEM root = m_tree.InsertItem(u"root");
        const HTREEITEM leaf = m_tree.InsertItem(u"leaf", root);
        // Opened so that the leaf has a row of its own when it is selected and listed.
        m_tree.Expand(root, TVE_EXPAND);
        m_tree.SelectItem(leaf);
        m_reporting.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(10, 200, 110, 220), &m_frame, kReportingId);
    }

    // The reply to the line, asked from a worker while this (the user-interface) thread waits: its wait runs
    // the server's call for the answer.
    QJsonObject Ask(const std::string& line) const
    {
        // Stays empty if connecting, sending or receiving fails. Parsing then gives an empty
        // object, so a test sees missing keys instead of an answer.
        std::string reply;
        CWorkerThread client;
        client.Start([&] {
            const CFileDescriptor connection = mlt::local_socket::Connect(m_socketPath);
            // The newline ends the request, so the line itself must not contain one.
            if (connection.IsOpen() && mlt::local_socket::SendAll(connection.Get(), line + "\n"))
                reply = mlt::local_socket::ReceiveLine(connection.Get(), 1 << 20, 5000).value_or("");
            return DWORD{0};
        });
        // The worker writes the reply through a reference, so it may be read only after this wait.
        client.Wait(INFINITE);
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply)).object();
    }

    QJsonObject Ask(const QJsonObject& request) const
    {
        // The compact form keeps the request on one line; the indented form would be cut at its
        // first line break.
        return Ask(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString());
    }

    QJsonObject Control(const QJsonObject& keys) const
    {
        // Works on a copy of the keys and adds the frame as the window, so each search made
        // through here starts at m_frame.
        QJsonObject request = keys;
        request["query"] = "control";
        request["window"] = HandleOf(m_frame);
        return Ask(request);
    }

    std::vector<std::pair<QString, bool>> Items(const CWnd& window, bool selectedOnly) const
    {
        // Keeps the text and the selection of each item, in the order of the reply. An error reply
        // has no "items" and gives an empty vector, so tests for errors call Ask directly.
        std::vector<std::pair<QString, bool>> items;
        for (const QJsonValue item :
            Ask({{"query", "items"}, {"window", HandleOf(window)}, {"selected", selectedOnly}})["items"].toArray())
            items.emplace_back(item["text"].toString(), item["selected"].toBool());
        return items;
    }

    // The order of these members matters: the socket path is made from the folder and the server
    // from the path. Destruction runs backwards, so the windows go first, then the server, then
    // the folder.
    mlt::test::CTempFolder m_folder;
    const std::string m_socketPath = WideToUtf8(m_folder.File(u"control"));
    CTestControlServer m_server{m_socketPath};
    CWnd m_frame;
    CButton m_check;
    CStatic m_disabled;
    CWnd m_panel;
    CButton m_deep;
    CListCtrl m_list;
    CTreeCtrl m_tree;
    CReportingWindow m_reporting;
};

TEST_F(TestControlServer, FindsTopLevelWindowsByTitleAndClass)
{
    struct Case {
        QJsonObject request;
        size_t found;
    };
    // Both keys must match when both are given, and the title has to match whole: "Control" does
    // not find "Control test".
    const Case cases[] = {
        {{{"query", "windows"}, {"title", "Control test"}}, 1},
        {{{"query", "windows"}, {"title", "Control test"}, {"class", "MltWnd"}}, 1},
        {{{"query", "windows"}, {"title", "Control test"}, {"class", "#32770"}}, 0},
        {{{"query", "windows"}, {"title", "Control"}}, 0},
    };
    for (const Case& c : cases) {
        const QJsonArray windows = Ask(c.request)["windows"].toArray();
        ASSERT_EQ(c.found, static_cast<size_t>(windows.size())) << QJsonDocument(c.request).toJson().toStdString();
        if (c.found == 1) {
            EXPECT_EQ(HandleOf(m_frame), windows[0]["handle"].toInteger());
            EXPECT_EQ(ScreenRect(m_frame), windows[0]["rect"].toArray());
            EXPECT_TRUE(windows[0]["visible"].toBool());
        }
    }
    // Hidden only after the loop, whose cases expect a visible window.
    m_frame.ShowWindow(SW_HIDE);
    EXPECT_FALSE(Ask(cases[0].request)["windows"][0]["visible"].toBool()) << "hidden windows are told as hidden";
}

TEST_F(TestControlServer, DescribesControlsFoundByIdOrTextAnywhereInsideTheWindow)
{
    const QJsonObject check = Control({{"id", kCheckId}})["control"].toObject();
    EXPECT_EQ(HandleOf(m_check), check["handle"].toInteger());
    EXPECT_EQ("Button", check["class"].toString());
    EXPECT_EQ("Sea", check["text"].toString());
    EXPECT_EQ(ScreenRect(m_check), check["rect"].toArray());
    EXPECT_EQ(static_cast<int>(BST_CHECKED), check["checked"].toInt());
    EXPECT_TRUE(check["enabled"].toBool());

    const QJsonObject disabled = Control({{"id", kDisabledId}})["control"].toObject();
    EXPECT_FALSE(disabled["enabled"].toBool());
    EXPECT_FALSE(disabled.contains("checked")) << "only buttons have a check state";

    struct Case {
        QJsonObject keys;
        const CWnd* found; // null: an error
    };
    // Given together, the id and the text must belong to the same control: kDeepId with "Sea" is
    // an error although each exists by itself. No key at all is an error too.
    const Case cases[] = {
        {{{"id", kDeepId}}, &m_deep},
        {{{"text", "Deep"}}, &m_deep},
        {{{"id", kDeepId}, {"text", "Deep"}}, &m_deep},
        {{{"id", kDeepId}, {"text", "Sea"}}, nullptr},
        {{{"id", 999}}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        const QJsonObject reply = Control(c.keys);
        const std::string request = QJsonDocument(c.keys).toJson().toStdString();
        if (c.found)
            EXPECT_EQ(HandleOf(*c.found), reply["control"]["handle"].toInteger()) << request;
        else
            EXPECT_TRUE(reply.contains("error")) << request;
    }
}

TEST_F(TestControlServer, NeverGivesTheTextOfAPasswordBox)
{
    constexpr int kNameId = 40;
    constexpr int kPasswordId = 41;
    CEdit name;
    CEdit password;
    // The two boxes differ in ES_PASSWORD; the plain one shows that edit texts are normally given,
    // so the empty answer comes from the style.
    ASSERT_TRUE(name.Create(WS_CHILD | WS_VISIBLE, CRect(10, 230, 110, 250), &m_frame, kNameId));
    ASSERT_TRUE(password.Create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, CRect(120, 230, 220, 250), &m_frame, kPasswordId));
    name.SetWindowText(u"ann");
    password.SetWindowText(u"Kestrel-4711");
    EXPECT_EQ("ann", Control({{"id", kNameId}})["control"].toObject()["text"].toString());
    EXPECT_EQ("", Control({{"id", kPasswordId}})["control"].toObject()["text"].toString());
    // Searching by the text must fail as well, or a match would confirm what the description
    // withholds.
    EXPECT_TRUE(Control({{"text", "Kestrel-4711"}}).contains("error"));
}

TEST_F(TestControlServer, ListsTheItemsOfListsTreesAndWindowsThatReportTheirOwn)
{
    using Listed = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ((Listed{{"one", false}, {"two", true}, {"three", false}}), Items(m_list, false));
    EXPECT_EQ((Listed{{"two", true}}), Items(m_list, true));
    EXPECT_EQ((Listed{{"root", false}, {"leaf", true}}), Items(m_tree, false));
    EXPECT_EQ((Listed{{"leaf", true}}), Items(m_tree, true));
    EXPECT_EQ((Listed{{"first", false}, {"second", true}}), Items(m_reporting, false));
    EXPECT_EQ((Listed{{"second", true}}), Items(m_reporting, true));

    // Rectangles are on the screen, as clicks need them.
    CRect second;
    m_list.GetItemRect(1, &second, LVIR_BOUNDS);
    m_list.ClientToScreen(&second);
    const QJsonArray listItems = Ask({{"query", "items"}, {"window", HandleOf(m_list)}})["items"].toArray();
    EXPECT_EQ((QJsonArray{second.left, second.top, second.right, second.bottom}), listItems[1]["rect"].toArray());
    // The frame stands at (100, 80) without a border and the window at (10, 200) in it, so the
    // origin is (110, 280) and the second item, 10 pixels further right, is expected at (120, 280,
    // 130, 290).
    CPoint origin(0, 0);
    m_reporting.ClientToScreen(&origin);
    const QJsonArray reported = Ask({{"query", "items"}, {"window", HandleOf(m_reporting)}})["items"].toArray();
    EXPECT_EQ((QJsonArray{origin.x + 10, origin.y, origin.x + 20, origin.y + 10}), reported[1]["rect"].toArray());

    EXPECT_TRUE(Ask({{"query", "items"}, {"window", HandleOf(m_check)}}).contains("error")) << "a button has no items";
}

TEST_F(TestControlServer, ListsTheItemsOfAnOpenMenuPopupOnTheScreen)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 1, u"&Open");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | MF_GRAYED, 2, u"&Close");
    // Filled while the menu is open and compared after it has closed, since the pop-up window is
    // gone by then.
    QJsonArray items;
    QJsonArray selected;
    QJsonObject popupWindow;
    // Has to be set up before TrackPopupMenu, which does not return until the menu closes; the
    // questions are asked from inside its loop.
    mlt::test::WhileMenuTracking({[&](HWND popup) {
        // Moves the selection to the first item, so that the query for selected items has
        // something to find.
        mlt::test::SendKey(popup, VK_DOWN);
        const qint64 handle = static_cast<qint64>(reinterpret_cast<std::uintptr_t>(popup));
        items = Ask({{"query", "items"}, {"window", handle}})["items"].toArray();
        selected = Ask({{"query", "items"}, {"window", handle}, {"selected", true}})["items"].toArray();
        popupWindow = Ask({{"query", "window"}, {"window", handle}})["window"].toObject();
        // Closes the menu; without it TrackPopupMenu would go on waiting.
        mlt::test::SendKey(popup, VK_ESCAPE);
    }});
    menu.TrackPopupMenu(TPM_LEFTALIGN, 200, 150, &m_frame);

    const auto rectOf = [](const QJsonObject& described) {
        const QJsonArray rect = described["rect"].toArray();
        return CRect(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt());
    };
    ASSERT_EQ(2, items.size()) << "the separator is no item";
    const QJsonObject open = items[0].toObject();
    const QJsonObject close = items[1].toObject();
    EXPECT_EQ("&Open", open["text"].toString());
    EXPECT_TRUE(open["selected"].toBool()) << "the key chose it";
    EXPECT_EQ("&Close", close["text"].toString());
    ASSERT_EQ(1, selected.size());
    EXPECT_EQ("&Open", selected[0].toObject()["text"].toString());
    const CRect popupRect = rectOf(popupWindow);
    for (const CRect& item : {rectOf(open), rectOf(close)}) {
        EXPECT_FALSE(item.IsRectEmpty());
        // A rectangle's right and bottom edges lie outside it, so its last point is one less in
        // both directions.
        EXPECT_TRUE(popupRect.PtInRect(item.TopLeft()) && popupRect.PtInRect(CPoint(item.right - 1, item.bottom - 1)))
            << "inside the pop-up, on the screen";
    }
    EXPECT_LE(rectOf(open).bottom, rectOf(close).top) << "in the order shown";
}

TEST_F(TestControlServer, AnswersWhatItCannotAnswerWithAnError)
{
    // Taken before the window is destroyed, because afterwards the object no longer holds the
    // handle that the last request needs.
    const HWND gone = m_deep.GetSafeHwnd();
    m_deep.DestroyWindow();
    // Four ways to fail: no JSON, an unknown query, a query without its window, and the handle of
    // a destroyed window.
    for (const std::string& request : {
             std::string("not json"),
             std::string(R"({"query": "everything"})"),
             std::string(R"({"query": "window"})"),
             R"({"query": "window", "window": )" + std::to_string(reinterpret_cast<std::uintptr_t>(gone)) + "}",
         })
        EXPECT_TRUE(Ask(request).contains("error")) << request;
}

TEST_F(TestControlServer, OnlyItsUserMayConnectAndNothingListensUnlessAsked)
{
    struct stat status {};
    ASSERT_EQ(0, ::stat(m_socketPath.c_str(), &status));
    // The mask drops the file type from the mode; 0600 lets the owner read and write and nobody
    // else.
    EXPECT_EQ(0600u, status.st_mode & 0777u);

    // A precondition: with the variable set in the environment, the next check would say nothing
    // about the case where no server was asked for.
    ASSERT_EQ(nullptr, std::getenv("MIRELTO_TEST_CONTROL"));
    EXPECT_EQ(nullptr, CTestControlServer::StartIfAsked());
}

} // namespace
