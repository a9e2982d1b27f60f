/*
 * Answers questions about the program's windows over a local socket, one request per connection.
 * StartIfAsked creates the listener, which hands each connection to Serve; Serve parses the line
 * and has AnswerRequest run on the user-interface thread, where the query's name picks a handler.
 * The handlers look windows up and turn them into JSON through Describe, or through the item
 * readers for lists, trees and menus. A window's handle goes out as a number that a test sends
 * back in later requests, and it is looked up anew each time because the window may be gone by
 * then.
 */
#include "TestControlServer.h"

#include "ComboBox.h"
#include "CommCtrl.h"
#include "Edit.h"
#include "TestControlItems.h"
#include "WinApp.h"
#include "WindowSystem.h"
#include "impl/ControlMessages.h"
#include "impl/MenuPopup.h"
#include "impl/QtConvert.h"
#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWindow>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

using mlt::gui::impl::FindWindowPtr;
using mlt::gui::impl::ToQString;
using mlt::gui::impl::Window;
using mlt::gui::impl::WindowPtr;

constexpr const char* kSocketVariable = "MIRELTO_TEST_CONTROL";
// A request is a line of a few names and numbers; a test that sends more is broken.
constexpr std::size_t kMaxRequestBytes = 64 * 1024;
// How long a connected test may take to send its line.
constexpr int kRequestTimeoutMilliseconds = 2000;
constexpr std::u16string_view kListViewClass = u"SysListView32";
constexpr std::u16string_view kTreeViewClass = u"SysTreeView32";
constexpr std::u16string_view kButtonClass = u"Button";
constexpr std::u16string_view kComboBoxClass = u"ComboBox";

QJsonObject Error(const char* why)
{
    return {{"error", why}};
}

QJsonArray RectJson(const CRect& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

qint64 HandleJson(HWND handle)
{
    return static_cast<qint64>(reinterpret_cast<std::uintptr_t>(handle));
}

// Reverses HandleJson. A missing or non-numeric value gives nullopt; a number says nothing about
// whether the window exists, so callers still have to look it up.
std::optional<HWND> HandleOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value.toInteger()));
}

// The toolkit's window that shows the window: a top-level window's own, a child's top-level window's.
const QWindow* ShownWindowOf(WindowPtr window)
{
    // Climbs from parent to parent until a window that is no child is reached. A parent that can't
    // be found ends the climb with null, and the answer is then null too.
    while (window && window->IsChild())
        window = FindWindowPtr(window->parent);
    return window && window->widget ? window->widget->windowHandle() : nullptr;
}

QString ClassNameOf(const Window& window)
{
    return ToQString(std::u16string_view(window.windowClass->name));
}

// A password box's text never leaves the program: the query sees it empty.
CString TextOf(const Window& window, CWnd& object)
{
    CString text;
    // Control compares texts through this function as well, so a password box can be found by an
    // empty text but not by what was typed into it.
    if (ClassNameOf(window) == QStringLiteral("Edit") && object.SendMessage(EM_GETPASSWORDCHAR) != 0)
        return text;
    object.GetWindowText(text);
    return text;
}

QJsonValue Describe(HWND handle)
{
    // Both the layer's window and its CWnd object are needed; JSON null stands for either one
    // missing. Windows leaves such an entry out, and OneWindow turns it into an error.
    const WindowPtr window = FindWindowPtr(handle);
    CWnd* object = CWnd::FromHandle(handle);
    if (!window || !object)
        return QJsonValue::Null;
    CRect rect;
    object->GetWindowRect(&rect);
    QJsonObject description{
        {"handle", HandleJson(handle)},
        {"class", ClassNameOf(*window)},
        {"id", static_cast<int>(window->id)},
        {"text", ToQString(TextOf(*window, *object))},
        {"rect", RectJson(rect)},
        {"visible", object->IsWindowVisible() != FALSE},
        {"enabled", object->IsWindowEnabled() != FALSE},
        {"focused", CWnd::GetFocus() == object},
        {"active", ::GetActiveWindow() == handle},
    };
    // Whether the screen shows it: a window is visible as soon as it is asked to show, but on the screen, and
    // painted there, only once the window system has exposed its top-level window.
    const QWindow* shown = ShownWindowOf(window);
    // The top-level window may be exposed while a child in it is hidden, so the window's own
    // visibility counts too.
    description["exposed"] = shown && shown->isExposed() && object->IsWindowVisible();
    // QWindow::winId would create the native window if there were none yet; testing handle() first
    // keeps a query from changing what it looks at. 0 means there is none.
    description["native"] = shown && shown->handle() ? static_cast<qint64>(shown->winId()) : 0;
    // A number rather than a boolean, because a three-state button can also be indeterminate.
    if (window->windowClass->name == kButtonClass)
        description["checked"] = static_cast<int>(object->SendMessage(BM_GETCHECK));
    if (window->windowClass->name == kComboBoxClass)
        description["dropped"] = object->SendMessage(CB_GETDROPPEDSTATE) != FALSE;
    return description;
}

QJsonObject Windows(const QJsonObject& request)
{
    const QJsonValue title = request["title"];
    const QJsonValue windowClass = request["class"];
    QJsonArray windows;
    // A filter that is absent lets every window pass; one that is given must equal the title or
    // class name exactly, and with both given both must match.
    for (const WindowPtr& window : mlt::gui::impl::TopLevelWindows()) {
        if (!title.isUndefined() && title.toString() != ToQString(window->text.Get()))
            continue;
        if (!windowClass.isUndefined() && windowClass.toString() != ClassNameOf(*window))
            continue;
        if (const QJsonValue description = Describe(window->handle); !description.isNull())
            windows.append(description);
    }
    return {{"windows", windows}};
}

QJsonObject MainWindow()
{
    const CWinApp* application = AfxGetApp();
    const CWnd* mainWindow = application ? application->m_pMainWnd : nullptr;
    // No application or no main window yet is answered with null, not with an error, so a test can
    // keep asking while the program starts.
    return {{"window", mainWindow ? Describe(mainWindow->GetSafeHwnd()) : QJsonValue::Null}};
}

QJsonObject OneWindow(const QJsonObject& request)
{
    const std::optional<HWND> handle = HandleOf(request["window"]);
    if (!handle)
        return Error("no window given");
    const QJsonValue description = Describe(*handle);
    return description.isNull() ? Error("no such window") : QJsonObject{{"window", description}};
}

// The first child window inside the window, depth first in creation order, that the predicate holds for.
template <typename Predicate>
HWND FindInside(const Window& window, const Predicate& holds)
{
    // The window itself is not tested, only what lies inside it. A child is tested before its own
    // children: with A holding A1, followed by B, the order is A, A1, B. Handles that no longer
    // lead to a child window are passed over with all they contain.
    for (const HWND handle : window.children.Get()) {
        const WindowPtr child = FindWindowPtr(handle);
        if (!child || !child->IsChild())
            continue;
        if (holds(*child))
            return handle;
        if (const HWND inside = FindInside(*child, holds))
            return inside;
    }
    return nullptr;
}

QJsonObject Control(const QJsonObject& request)
{
    const std::optional<HWND> handle = HandleOf(request["window"]);
    const WindowPtr window = handle ? FindWindowPtr(*handle) : nullptr;
    if (!window)
        return Error("no such window");
    const QJsonValue id = request["id"];
    const QJsonValue text = request["text"];
    if (id.isUndefined() && text.isUndefined())
        return Error("neither id nor text given");
    // With both id and text given, both must hold. The id is checked first, so the text is fetched
    // only from windows whose id fits.
    const HWND found = FindInside(*window, [&](const Window& child) {
        if (!id.isUndefined() && id.toInteger() != static_cast<qint64>(child.id))
            return false;
        CWnd* object = CWnd::FromHandle(child.handle);
        return text.isUndefined() || (object && text.toString() == ToQString(TextOf(child, *object)));
    });
    return found ? QJsonObject{{"control", Describe(found)}} : Error("no such control");
}

std::vector<TestControlItem> ListViewItems(CWnd& list, bool selectedOnly)
{
    using mlt::gui::impl::AsIndex;
    using mlt::gui::impl::AsParam;
    std::vector<TestControlItem> items;
    const int count = static_cast<int>(list.SendMessage(LVM_GETITEMCOUNT));
    for (int index = 0; index < count; ++index) {
        // Reading the state first lets unselected items be skipped before their text and rectangle
        // are asked for.
        const bool selected = (list.SendMessage(LVM_GETITEMSTATE, AsIndex(index), LVIS_SELECTED) & LVIS_SELECTED) != 0;
        if (selectedOnly && !selected)
            continue;
        TestControlItem& item = items.emplace_back();
        item.selected = selected;
        item.text = mlt::gui::impl::ReadItemText([&](char16_t* buffer, int size) {
            LVITEM request{LVIF_TEXT, index, 0, 0, 0, buffer, size, 0, 0, 0};
            return list.SendMessage(LVM_GETITEMTEXT, AsIndex(index), AsParam(&request)) > 0;
        });
        // The message takes the kind of rectangle wanted in the left field and overwrites it with
        // the result. If it fails, the field still holds the request, hence the reset to empty.
        item.rect.left = LVIR_BOUNDS;
        if (!list.SendMessage(LVM_GETITEMRECT, AsIndex(index), AsParam(&item.rect)))
            item.rect.SetRectEmpty();
    }
    return items;
}

HTREEITEM NextTreeItem(CWnd& tree, HTREEITEM item, UINT code)
{
    return reinterpret_cast<HTREEITEM>(tree.SendMessage(TVM_GETNEXTITEM, code, mlt::gui::impl::AsParam(item)));
}

// The item's text rectangle, empty while the item is not shown. The message takes the item in the rectangle's
// first bytes, as the tree's own wrapper hands it over.
CRect TreeItemRect(CWnd& tree, HTREEITEM item)
{
    CRect rect;
    const LPRECT asked = &rect;
    *reinterpret_cast<HTREEITEM*>(asked) = item;
    // On failure the rectangle still holds the bytes of the item handle, so a fresh empty one is
    // returned instead. TRUE asks for the text's rectangle rather than the whole row's.
    return tree.SendMessage(TVM_GETITEMRECT, TRUE, mlt::gui::impl::AsParam(asked)) ? rect : CRect();
}

// Loops over siblings and recurses into children, so a parent comes before its children and its
// next sibling after them. The recursion goes on below items that selectedOnly leaves out, since
// the selected one may lie deeper.
void AddTreeItems(
    CWnd& tree, HTREEITEM first, HTREEITEM selection, bool selectedOnly, std::vector<TestControlItem>& items)
{
    for (HTREEITEM node = first; node; node = NextTreeItem(tree, node, TVGN_NEXT)) {
        if (!selectedOnly || node == selection) {
            TestControlItem& item = items.emplace_back();
            item.selected = node == selection;
            item.text = mlt::gui::impl::ReadItemText([&](char16_t* buffer, int size) {
                TVITEM request{TVIF_TEXT | TVIF_HANDLE, node, 0, 0, buffer, size, 0, 0, 0, 0};
                return tree.SendMessage(TVM_GETITEM, 0, mlt::gui::impl::AsParam(&request)) != 0;
            });
            item.rect = TreeItemRect(tree, node);
        }
        AddTreeItems(tree, NextTreeItem(tree, node, TVGN_CHILD), selection, selectedOnly, items);
    }
}

std::vector<TestControlItem> TreeViewItems(CWnd& tree, bool selectedOnly)
{
    std::vector<TestControlItem> items;
    // The caret item is the tree's selection. Without one it is null, which equals no node, so a
    // request for selected items gives an empty list.
    AddTreeItems(
        tree, NextTreeItem(tree, nullptr, TVGN_ROOT), NextTreeItem(tree, nullptr, TVGN_CARET), selectedOnly, items);
    return items;
}

// The items of a window with an object of the window layer, in its client area.
std::optional<std::vector<TestControlItem>> ObjectItems(const Window& window, bool selectedOnly)
{
    CWnd* object = CWnd::FromHandle(window.handle);
    if (!object)
        return std::nullopt;
    // The window's own report takes precedence, so a list or tree class that implements the
    // interface is not read by messages. An empty vector means no items right now; nullopt means a
    // window that has none to report and becomes an error in Items.
    if (const auto* reporter = dynamic_cast<const ITestControlItems*>(object))
        return reporter->GetTestControlItems(selectedOnly);
    if (window.windowClass->name == kListViewClass)
        return ListViewItems(*object, selectedOnly);
    if (window.windowClass->name == kTreeViewClass)
        return TreeViewItems(*object, selectedOnly);
    return std::nullopt;
}

QJsonObject Items(const QJsonObject& request)
{
    const std::optional<HWND> handle = HandleOf(request["window"]);
    const WindowPtr window = handle ? FindWindowPtr(*handle) : nullptr;
    if (!window || !(window->windowClass->menu || CWnd::FromHandle(*handle)))
        return Error("no such window");
    // A missing "selected" reads as false, so all the items are returned.
    const bool selectedOnly = request["selected"].toBool();
    // A menu's pop-up has no object: the tracked menu knows its items.
    std::optional<std::vector<TestControlItem>> items
        = window->windowClass->menu ? mlt::gui::impl::MenuPopupItems(*handle) : ObjectItems(*window, selectedOnly);
    if (!items)
        return Error("the window has no items");
    const QPoint origin = mlt::gui::impl::ClientOriginOnScreen(*window);
    QJsonArray answer;
    for (TestControlItem& item : *items) {
        // Filters once more because MenuPopupItems isn't told about selectedOnly, and a window's
        // own report may have ignored it.
        if (selectedOnly && !item.selected)
            continue;
        // Moves the rectangle from client to screen coordinates: with the origin at (100, 50), [0,
        // 0, 80, 20] becomes [100, 50, 180, 70]. An empty one stays as it is, so an item that
        // isn't shown doesn't seem to have a place on the screen.
        if (!item.rect.IsRectEmpty())
            item.rect.OffsetRect(origin.x(), origin.y());
        answer.append(
            QJsonObject{{"text", ToQString(item.text)}, {"rect", RectJson(item.rect)}, {"selected", item.selected}});
    }
    return {{"items", answer}};
}

QJsonObject AnswerRequest(const QJsonObject& request)
{
    const QString query = request["query"].toString();
    if (query == u"windows")
        return Windows(request);
    if (query == u"main-window")
        return MainWindow();
    if (query == u"window")
        return OneWindow(request);
    if (query == u"control")
        return Control(request);
    if (query == u"items")
        return Items(request);
    // A request without a "query" ends here too, since the missing value reads as an empty string.
    return Error("unknown query");
}

void Serve(int connection)
{
    const std::optional<std::string> line
        = mlt::local_socket::ReceiveLine(connection, kMaxRequestBytes, kRequestTimeoutMilliseconds);
    // Without a complete line there is nothing to answer, and the connection gets no reply.
    if (!line)
        return;
    const QJsonDocument request = QJsonDocument::fromJson(QByteArray::fromStdString(*line));
    QJsonObject reply;
    // Text that doesn't parse gives a null document, so broken JSON and a JSON array end in the
    // same error. The lambda works on this function's locals by reference, which relies on
    // RunOnUiThread returning only once it has run; false means it could not run.
    if (!request.isObject())
        reply = Error("the request is no JSON object");
    else if (!mlt::gui::RunOnUiThread([&] { reply = AnswerRequest(request.object()); }))
        reply = Error("the window system has ended");
    // The compact form has no line breaks, so the newline added here is the only one and marks the
    // end of the reply.
    mlt::local_socket::SendAll(connection, QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString() + '\n');
}

} // namespace

std::unique_ptr<CTestControlServer> CTestControlServer::StartIfAsked()
{
    const char* path = std::getenv(kSocketVariable);
    if (!path || !*path)
        return nullptr;
    auto server = std::make_unique<CTestControlServer>(path);
    // A server that failed to listen is destroyed here, so the caller gets either a working one or
    // null.
    return server->IsListening() ? std::move(server) : nullptr;
}

CTestControlServer::CTestControlServer(const std::string& socketPath)
{
    m_listener.Listen(socketPath, Serve);
}
