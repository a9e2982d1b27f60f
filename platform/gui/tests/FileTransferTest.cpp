/*
 * Checks how lists of files travel between windows, the clipboard and other processes, as URI
 * lists, as the file managers' copied-files text and as DROPFILES blocks in global memory. Drops
 * are made by sending Qt drag events to a window's widget, and drags out by a replaced drag loop
 * that delivers the data to a target at once. The target's handler runs only when messages are
 * pumped, so tests pump before they count drops. For the clipboard across processes, the test
 * program starts itself again with only the reader test, and the two meet through an output file
 * named in the environment.
 */
#include "Clipboard.h"
#include "DragDrop.h"
#include "FileList.h"
#include "GlobalMemory.h"
#include "GuiTestSupport.h"
#include "Wnd.h"
#include "impl/DragLoop.h"
#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves it to the program to declare this; PastedInAnotherProcess copies it for the process
// it starts.
extern char** environ;

namespace {

using mlt::gui::FileList;

TEST(FileLists, UriListsGiveTheLocalFilesOnly)
{
    // Kept are the paths with no host, with localhost and with a single slash, their escapes
    // decoded. Left out are the comment, the other host, the web address, the cut-off escape "%2",
    // the name with a zero character and the relative path.
    const std::vector<CString> paths = mlt::gui::ParseUriList("# from the file manager\r\n"
                                                              "file:///home/ann/a%20b.jpg\r\n"
                                                              "file://localhost/tmp/%E5%9B%BE.png\r\n"
                                                              "file://otherhost/share/c.jpg\r\n"
                                                              "http://example.com/d.jpg\r\n"
                                                              "file:///bad%2\r\n"
                                                              "file:///nul%00name\r\n"
                                                              "file:relative.jpg\r\n"
                                                              "file:/plain/e.jpg");
    EXPECT_EQ((std::vector<CString>{u"/home/ann/a b.jpg", u"/tmp/图.png", u"/plain/e.jpg"}), paths);

    // Names with characters that mean something in a URI: a bare "%" would begin an escape and a
    // bare "#" a fragment, so they must be escaped on the way out.
    const std::vector<CString> odd = {u"/tmp/50% off #1.jpg", u"/照片/新 建.png"};
    EXPECT_EQ(odd, mlt::gui::ParseUriList(mlt::gui::MakeUriList(odd))) << "paths survive the round trip";

    // The first line is the verb and each further line a file, separated by a bare line feed.
    const std::optional<FileList> cut = mlt::gui::ParseCopiedFiles("cut\nfile:///a.jpg\nfile:///b.jpg");
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->cut);
    EXPECT_EQ(2u, cut->paths.size());
    // An unknown verb gives no list at all, rather than one taken for a copy; so does empty text.
    EXPECT_FALSE(mlt::gui::ParseCopiedFiles("move\nfile:///a.jpg"));
    EXPECT_FALSE(mlt::gui::ParseCopiedFiles(""));
    // The last file has no line feed after it, unlike in a URI list.
    EXPECT_EQ("copy\nfile:///a%20b", mlt::gui::MakeCopiedFiles(FileList{{u"/a b"}, false}));
}

TEST(FileLists, DropFilesBlocksAreReadWithinTheirBounds)
{
    // The block is a DROPFILES head, then the paths in wide characters, each ended by a zero, and
    // one more zero that ends the list.
    const std::vector<std::byte> block = mlt::gui::MakeDropFilesBlock({u"/a.jpg", u"/图.png"}, POINT{3, 4});
    const std::optional<mlt::gui::DropFilesContent> content = mlt::gui::ParseDropFilesBlock(block);
    ASSERT_TRUE(content);
    EXPECT_EQ((std::vector<CString>{u"/a.jpg", u"/图.png"}), content->paths);
    EXPECT_EQ(3, content->point.x);

    // Ten bytes are fewer than the head alone needs, so not even the list's offset can be relied
    // on.
    EXPECT_FALSE(mlt::gui::ParseDropFilesBlock(std::span(block).first(10))) << "a head cut short";
    std::vector<std::byte> outside = block;
    const DWORD far = 5000;
    // The head's first field is the offset of the list from the start of the block. 5000 points
    // far past the end, and following it would read foreign memory.
    std::memcpy(outside.data(), &far, sizeof far);
    EXPECT_FALSE(mlt::gui::ParseDropFilesBlock(outside)) << "a list beyond the block";
    // The last four bytes are two wide zeros, the end of the second path and the end of the list.
    // Without them that path runs into the block's edge.
    const std::optional<mlt::gui::DropFilesContent> unended
        = mlt::gui::ParseDropFilesBlock(std::span(block).first(block.size() - 4));
    ASSERT_TRUE(unended);
    EXPECT_EQ(std::vector<CString>{u"/a.jpg"}, unended->paths) << "a path without its end is left out";

    // A list of narrow (UTF-8) paths.
    std::vector<std::byte> narrow(sizeof(DROPFILES));
    // The last field says whether the paths are wide; FALSE makes the reader take them as bytes.
    const DROPFILES head{sizeof(DROPFILES), {}, FALSE, FALSE};
    std::memcpy(narrow.data(), &head, sizeof head);
    using namespace std::string_literals;
    // The s suffix keeps the zeros inside the literal, where a plain C string would end at the
    // first. That makes 15 characters, both paths with their ends and the zero that closes the
    // list.
    for (const char c : "/x.jpg\0/y.jpg\0\0"s)
        narrow.push_back(static_cast<std::byte>(c));
    EXPECT_EQ((std::vector<CString>{u"/x.jpg", u"/y.jpg"}), mlt::gui::ParseDropFilesBlock(narrow)->paths);
}

// A window that takes dropped files.
class CDropTarget : public CWnd {
public:
    // Grows over all drops and is not cleared between them.
    std::vector<CString> dropped;
    CPoint droppedAt;
    int drops = 0;

protected:
    void OnDropFiles(HDROP drop)
    {
        ++drops;
        // The index 0xFFFFFFFF asks for the number of files instead of a path.
        const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // Without a buffer the call returns the length, not counting the closing zero. The
            // buffer needs room for that zero too, which is taken off again below: "/a.jpg" gives
            // 6, so 7 are reserved and 6 kept.
            std::u16string path(DragQueryFile(drop, i, nullptr, 0) + 1, u'\0');
            DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size()));
            path.pop_back();
            dropped.emplace_back(path);
        }
        POINT at{};
        DragQueryPoint(drop, &at);
        droppedAt = CPoint(at.x, at.y);
        // The handler owns the list it is given and has to free it, after the last query.
        DragFinish(drop);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDropTarget, CWnd)
ON_WM_DROPFILES()
END_MESSAGE_MAP()

// The data carried over the window and released there, as the toolkit's drag loop delivers it (the drop goes to the
// window even when it refused the data on its way in, to see that it refuses it again); the action the window took.
Qt::DropAction Deliver(
    HWND window, const QMimeData& data, Qt::DropActions allowed, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QWidget* widget = mlt::gui::impl::FindWindowPtr(window)->widget;
    // The window gets its chance to accept or refuse as the drag comes in, before the drop.
    QDragEnterEvent enter(at, allowed, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(widget, &enter);
    // A separate event with an acceptance of its own; the result is read from this one, not from
    // the enter event.
    QDropEvent drop(at, allowed, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(widget, &drop);
    // Refused data gives IgnoreAction, whatever action the event still names.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

void Drop(HWND window, const QList<QUrl>& urls, QPoint at)
{
    // May be local, because the events are sent, not posted, and are done with when Deliver
    // returns.
    QMimeData data;
    data.setUrls(urls);
    Deliver(window, data, Qt::CopyAction, at);
}

TEST(FileDrops, ADropOfTwoFilesDeliversBothPaths)
{
    CDropTarget target;
    ASSERT_TRUE(target.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    // Comes before DragAcceptFiles, so the same kind of drop that succeeds below must do nothing
    // here.
    Drop(target, {QUrl::fromLocalFile(QStringLiteral("/tmp/one.jpg"))}, QPoint(5, 5));
    // Nothing is expected, so there is no condition to wait for; the pause gives a wrongly sent
    // list time to arrive.
    mlt::test::PumpFor(20);
    EXPECT_EQ(0, target.drops) << "a window takes files only when it says so";

    target.DragAcceptFiles();
    EXPECT_TRUE(target.GetExStyle() & WS_EX_ACCEPTFILES);
    // Three addresses but two files: the web address has no local path and must not show up in the
    // list.
    Drop(target,
        {QUrl::fromLocalFile(QStringLiteral("/tmp/one.jpg")), QUrl::fromLocalFile(QStringLiteral("/照片/two 2.png")),
            QUrl(QStringLiteral("https://example.com/x.jpg"))},
        QPoint(30, 40));
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return target.drops == 1; }));
    EXPECT_EQ((std::vector<CString>{u"/tmp/one.jpg", u"/照片/two 2.png"}), target.dropped);
    EXPECT_EQ(CPoint(30, 40), target.droppedAt);
}

TEST(FileDrops, AListWhoseWindowIsGoneBeforeItArrivesIsFreed)
{
    CDropTarget target;
    ASSERT_TRUE(target.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    target.DragAcceptFiles();
    // Blocks are numbered in the order they are made: the drop's list lies between these two.
    const HGLOBAL before = GlobalAlloc(GMEM_FIXED, 1);
    Drop(target, {QUrl::fromLocalFile(QStringLiteral("/tmp/one.jpg"))}, QPoint(5, 5));
    // The drop has made its list, but no message has been pumped yet, so the window goes before
    // the handler could free it.
    target.DestroyWindow();
    mlt::test::PumpFor(20);
    const HGLOBAL after = GlobalAlloc(GMEM_FIXED, 1);
    const auto first = reinterpret_cast<std::uintptr_t>(before);
    const auto last = reinterpret_cast<std::uintptr_t>(after);
    // Handles are four apart, so a gap of more than one step means that something was allocated in
    // between. With 8 before and 16 after, the drop's list is 12.
    ASSERT_LT(first + 4, last) << "the drop made its list";
    // GlobalLock gives null for a block that has been freed, so any other answer marks one left
    // behind.
    for (std::uintptr_t block = first + 4; block < last; block += 4)
        EXPECT_EQ(nullptr, GlobalLock(reinterpret_cast<HGLOBAL>(block))) << "left behind: block " << block;
    EXPECT_EQ(0, target.drops);
    GlobalFree(before);
    GlobalFree(after);
}

// Drags out of the program's windows for the lifetime of the object end over the target window, released at
// (20, 30) with the keys held; what each drag offered is kept.
class CDragOver {
public:
    // Puts in a loop that records the drag and drops it on the target before it returns, so
    // DoDragDropFiles finishes without a real mouse. The loop holds this object's address, hence
    // the deleted copying.
    explicit CDragOver(HWND target, Qt::KeyboardModifiers keys = Qt::NoModifier)
        : m_previous(mlt::gui::impl::ReplaceDragLoop(
            [this, target, keys](QDrag& drag, Qt::DropActions allowed, Qt::DropAction proposed) {
                ++drags;
                source = drag.source();
                urls = drag.mimeData()->urls();
                copiedFiles = QString::fromUtf8(drag.mimeData()->data(QStringLiteral("x-special/gnome-copied-files")));
                kdeCut = drag.mimeData()->hasFormat(QStringLiteral("application/x-kde-cutselection"));
                offered = allowed;
                this->proposed = proposed;
                // Delivered while the drag still owns its data; the action the target took becomes
                // the loop's result.
                const Qt::DropAction taken = Deliver(target, *drag.mimeData(), allowed, QPoint(20, 30), keys);
                // Put off to the event loop, since the caller still holds the drag when this
                // function returns.
                drag.deleteLater();
                return taken;
            }))
    {}
    CDragOver(const CDragOver&) = delete;
    CDragOver& operator=(const CDragOver&) = delete;
    // Puts back the loop that was there before, so that none is left behind writing into a dead
    // object.
    ~CDragOver() { mlt::gui::impl::ReplaceDragLoop(std::move(m_previous)); }

    int drags = 0;
    // Kept for comparing addresses only.
    QObject* source = nullptr;
    QList<QUrl> urls;
    QString copiedFiles;
    bool kdeCut = false;
    Qt::DropActions offered;
    Qt::DropAction proposed = Qt::IgnoreAction;

private:
    // Declared last, so the fields the loop writes to are initialised before the loop is
    // installed.
    mlt::gui::impl::DragLoop m_previous;
};

// Keeps the order of the addresses. One that is not a local file gives an empty path rather than
// being skipped, so it would show in a comparison.
std::vector<CString> LocalFiles(const QList<QUrl>& urls)
{
    std::vector<CString> paths;
    for (const QUrl& url : urls)
        paths.emplace_back(url.toLocalFile().toStdU16String());
    return paths;
}

// A window to drag from and one that takes files, side by side.
struct DragWindows {
    CWnd source;
    CDropTarget target;

    // Uses EXPECT because ASSERT returns from its function with a value, which a constructor does
    // not allow.
    DragWindows()
    {
        EXPECT_TRUE(source.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
        EXPECT_TRUE(target.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(220, 0, 420, 100), nullptr, 0));
        target.DragAcceptFiles();
    }
};

TEST(FileDrags, FilesDraggedOutArriveAsTheSameListInAnotherWindow)
{
    DragWindows windows;
    CDragOver drag(windows.target);
    const std::vector<CString> paths = {u"/home/ann/a b.jpg", u"/照片/新 建.png", u"/tmp/50% off #1.jpg"};
    // Both effects are allowed and no key is held, so the target takes a copy.
    EXPECT_EQ(DROPEFFECT_COPY, DoDragDropFiles(windows.source, paths, DROPEFFECT_COPY | DROPEFFECT_MOVE));

    EXPECT_EQ(mlt::gui::impl::FindWindowPtr(windows.source)->widget, drag.source);
    // The dragged addresses must decode to exactly the paths given, with space, "%", "#" and
    // Chinese characters intact.
    EXPECT_EQ(paths, LocalFiles(drag.urls)) << "file managers read the files from text/uri-list";
    EXPECT_TRUE(drag.copiedFiles.startsWith(QStringLiteral("copy\n"))) << drag.copiedFiles.toStdString();
    EXPECT_FALSE(drag.kdeCut);
    // The call above has already returned its effect, but the target's handler still waits for its
    // message.
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return windows.target.drops == 1; }));
    EXPECT_EQ(paths, windows.target.dropped);
    EXPECT_EQ(CPoint(20, 30), windows.target.droppedAt);
}

TEST(FileDrags, TheEffectIsTheOneTheTargetTook)
{
    // The allowed effects, keys and target's willingness go in. The offered and proposed actions
    // are what the drag loop is handed, and the effect is what the caller gets back.
    struct Case {
        const char* name;
        DWORD allowed;
        Qt::KeyboardModifiers keys;
        bool targetTakesFiles;
        Qt::DropActions offered;
        Qt::DropAction proposed;
        DWORD effect;
    };
    const DWORD copyOrMove = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    const Qt::DropActions copyOrMoveActions = Qt::CopyAction | Qt::MoveAction;
    // The proposal is a copy wherever a copy is allowed, even with Shift held; the move with Shift
    // is decided by the target from the keys in the drop. Where Shift asks for a move that is not
    // allowed, the copy stays.
    const Case cases[] = {
        {"a copy where it may", copyOrMove, Qt::NoModifier, true, copyOrMoveActions, Qt::CopyAction, DROPEFFECT_COPY},
        {"a move with Shift", copyOrMove, Qt::ShiftModifier, true, copyOrMoveActions, Qt::CopyAction, DROPEFFECT_MOVE},
        {"a move where only that may be", DROPEFFECT_MOVE, Qt::NoModifier, true, Qt::MoveAction, Qt::MoveAction,
            DROPEFFECT_MOVE},
        {"a link where only that may be", DROPEFFECT_LINK, Qt::NoModifier, true, Qt::LinkAction, Qt::LinkAction,
            DROPEFFECT_LINK},
        {"no move where only a copy may be", DROPEFFECT_COPY, Qt::ShiftModifier, true, Qt::CopyAction, Qt::CopyAction,
            DROPEFFECT_COPY},
        {"none where the target refuses", copyOrMove, Qt::NoModifier, false, copyOrMoveActions, Qt::CopyAction,
            DROPEFFECT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New windows for each case, so that the count of drops starts at zero.
        DragWindows windows;
        windows.target.DragAcceptFiles(c.targetTakesFiles);
        CDragOver drag(windows.target, c.keys);
        EXPECT_EQ(c.effect, DoDragDropFiles(windows.source, {u"/tmp/a.jpg", u"/tmp/b.jpg"}, c.allowed));
        EXPECT_EQ(c.offered, drag.offered);
        EXPECT_EQ(c.proposed, drag.proposed);
        // Pumped for the refused case as well, or its zero would only mean that nothing had been
        // delivered yet.
        mlt::test::PumpFor(20);
        EXPECT_EQ(c.effect == DROPEFFECT_NONE ? 0 : 1, windows.target.drops);
    }
}

TEST(FileDrags, NoDragStartsWithoutFilesASourceWindowOrAnEffect)
{
    DragWindows windows;
    CDragOver drag(windows.target);
    EXPECT_EQ(DROPEFFECT_NONE, DoDragDropFiles(windows.source, {}, DROPEFFECT_COPY));
    EXPECT_EQ(DROPEFFECT_NONE, DoDragDropFiles(nullptr, {u"/tmp/a.jpg"}, DROPEFFECT_COPY));
    EXPECT_EQ(DROPEFFECT_NONE, DoDragDropFiles(windows.source, {u"/tmp/a.jpg"}, DROPEFFECT_NONE))
        << "files no target may take";
    // The loop was never entered, so the calls were turned away before a drag began and not merely
    // refused by the target.
    EXPECT_EQ(0, drag.drags);
    mlt::test::PumpFor(20);
    EXPECT_EQ(0, windows.target.drops);
}

// Puts files on the clipboard as the program's copy and cut commands do.
bool PutFiles(const std::vector<CString>& paths, DWORD effect)
{
    const UINT dropEffect = RegisterClipboardFormat(u"Preferred DropEffect");
    const std::vector<std::byte> block = mlt::gui::MakeDropFilesBlock(paths);
    // Four bytes more than the block, zeroed by the allocation. A reader goes by the block's whole
    // size, so it has to stop at the end of the list and not take the rest for paths.
    const HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, block.size() + 4);
    std::memcpy(GlobalLock(list), block.data(), block.size());
    GlobalUnlock(list);
    const HGLOBAL effectBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, sizeof(DWORD));
    std::memcpy(GlobalLock(effectBlock), &effect, sizeof effect);
    GlobalUnlock(effectBlock);
    if (!OpenClipboard(nullptr))
        return false;
    // Clears what was there and has to come before the data is set, or it would remove that too.
    EmptyClipboard();
    // From here on the clipboard owns both blocks, which is why they are not freed in this
    // function.
    SetClipboardData(CF_HDROP, list);
    SetClipboardData(dropEffect, effectBlock);
    CloseClipboard();
    return true;
}

QString ClipboardFormat(const char* type)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // A missing format and an empty clipboard both give an empty string.
    return data ? QString::fromUtf8(data->data(QString::fromLatin1(type))) : QString();
}

// The files and their effect as the program's paste reads them.
std::pair<std::vector<CString>, DWORD> ReadFiles()
{
    // Stays like this, no files and effect 0, when the clipboard cannot be opened or either format
    // is missing.
    std::pair<std::vector<CString>, DWORD> files{{}, 0};
    if (!OpenClipboard(nullptr))
        return files;
    const HGLOBAL list = GetClipboardData(CF_HDROP);
    // Spelt in lower case, unlike in PutFiles: names of registered formats are the same whatever
    // their case, so this must find the same one.
    const HGLOBAL effect = GetClipboardData(RegisterClipboardFormat(u"preferred dropeffect"));
    if (list && effect) {
        // The paths are copied out before the block is unlocked. The blocks remain the
        // clipboard's, so they are unlocked but not freed.
        files.first = mlt::gui::ParseDropFilesBlock(
            std::span(static_cast<const std::byte*>(GlobalLock(list)), GlobalSize(list)))
                          ->paths;
        GlobalUnlock(list);
        std::memcpy(&files.second, GlobalLock(effect), sizeof(DWORD));
        GlobalUnlock(effect);
    }
    CloseClipboard();
    return files;
}

TEST(FileClipboard, CopiedAndCutFilesReadBackInBothDesktopFormats)
{
    const std::vector<CString> paths = {u"/home/ann/a.jpg", u"/home/ann/图 片.png"};
    // Effect 2 is a move, which the file managers call a cut; 1 below is a copy.
    ASSERT_TRUE(PutFiles(paths, 2));
    // The Chinese character becomes its three UTF-8 bytes, escaped, and the space "%20". Here
    // every line ends in CR LF, the last included; the copied-files text below has bare line feeds
    // and none at the end.
    EXPECT_EQ(QStringLiteral("file:///home/ann/a.jpg\r\nfile:///home/ann/%E5%9B%BE%20%E7%89%87.png\r\n"),
        ClipboardFormat("text/uri-list"));
    EXPECT_EQ(QStringLiteral("cut\nfile:///home/ann/a.jpg\nfile:///home/ann/%E5%9B%BE%20%E7%89%87.png"),
        ClipboardFormat("x-special/gnome-copied-files"));
    EXPECT_EQ(QStringLiteral("1"), ClipboardFormat("application/x-kde-cutselection"));
    EXPECT_EQ((std::pair(paths, DWORD{2})), ReadFiles());

    ASSERT_TRUE(PutFiles(paths, 1));
    EXPECT_TRUE(ClipboardFormat("x-special/gnome-copied-files").startsWith(QStringLiteral("copy\n")));
    // A copy is shown by the flag holding nothing, not by a "0".
    EXPECT_TRUE(ClipboardFormat("application/x-kde-cutselection").isEmpty());
    EXPECT_EQ((std::pair(paths, DWORD{1})), ReadFiles());
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormat(u"Preferred DropEffect")));

    // Text put on the clipboard must take away both file formats, or a paste would still find the
    // old files.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardText(u"just text");
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat(u"Preferred DropEffect")));
    EXPECT_EQ(CString(u"just text"), GetClipboardText());
}

TEST(FileClipboard, FilesCutInTheFileManagerPasteAsAMove)
{
    auto* data = new QMimeData; // the clipboard takes it
    // Here the verb "cut" alone carries the move; the address list says nothing about it.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), QByteArrayLiteral("cut\nfile:///tmp/a.jpg"));
    data->setData(QStringLiteral("text/uri-list"), QByteArrayLiteral("file:///tmp/a.jpg\r\n"));
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_EQ((std::pair(std::vector<CString>{u"/tmp/a.jpg"}, DWORD{2})), ReadFiles());

    auto* kde = new QMimeData;
    kde->setData(QStringLiteral("text/uri-list"), QByteArrayLiteral("file:///tmp/b.jpg\r\n"));
    // The other desktop's way: a plain address list with a flag of "1" beside it, which must also
    // read as effect 2.
    kde->setData(QStringLiteral("application/x-kde-cutselection"), QByteArrayLiteral("1"));
    QGuiApplication::clipboard()->setMimeData(kde);
    EXPECT_EQ((std::pair(std::vector<CString>{u"/tmp/b.jpg"}, DWORD{2})), ReadFiles());

    // ReadFiles has closed the clipboard again, so the list is still there but may not be fetched.
    EXPECT_EQ(nullptr, GetClipboardData(CF_HDROP)) << "only while the clipboard is open";
}

// Set in the process that reads the clipboard for CopiedFilesPasteInAnotherProcess: the file it writes what it read
// to.
constexpr char kReaderOutput[] = "MLT_CLIPBOARD_READER_OUTPUT";

// Reads the clipboard as a desktop file manager does, through the toolkit's clipboard in a process of its own, in
// both formats the file managers paste from; what it read, or nothing when the process failed.
std::optional<std::string> PastedInAnotherProcess()
{
    const std::string output = ::testing::TempDir() + "pasted_files.txt";
    // Removes the output of an earlier run, so that old text cannot pass for this reader's answer.
    std::remove(output.c_str());
    // On Linux this names the running program itself, so the reader is the same test program.
    const std::string self = "/proc/self/exe";
    const std::string filter = "--gtest_filter=FileClipboardReader.*";
    // The current environment is passed on whole, so the reader finds the same display and
    // settings; only the output's name is added.
    std::vector<std::string> environment{std::string(kReaderOutput) + "=" + output};
    for (char** each = environ; *each; ++each)
        environment.emplace_back(*each);
    // Holds pointers into the strings above, so it is filled only once that vector has stopped
    // growing, as growth could move them.
    std::vector<char*> envp;
    for (std::string& each : environment)
        envp.push_back(each.data());
    // The list has to end in a null pointer, as nothing else tells its length.
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    pid_t reader = 0;
    if (posix_spawn(&reader, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return std::nullopt;
    // The clipboard's owner answers the reader's requests from its event loop.
    int status = 0;
    // With WNOHANG the call returns at once while the reader is still running, so the event loop
    // goes on between two looks.
    const bool ended = mlt::test::PumpUntil([&] { return waitpid(reader, &status, WNOHANG) == reader; });
    // A timeout, an end by a signal and a failed test, which gives a nonzero exit code, all count
    // as no answer.
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    std::ifstream file(output, std::ios::binary);
    std::ostringstream read;
    read << file.rdbuf();
    return read.str();
}

TEST(FileClipboardAcrossProcesses, CopiedAndCutFilesPasteInAnotherProcess)
{
    if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        GTEST_SKIP() << "the offscreen platform keeps its clipboard to itself; run under an X server";
    const std::vector<CString> paths = {u"/home/ann/a.jpg", u"/home/ann/图 片#1.png"};
    // The second name has a "#", written "%23", so that a reader does not cut the path there.
    const std::string uris = "file:///home/ann/a.jpg\r\nfile:///home/ann/%E5%9B%BE%20%E7%89%87%231.png\r\n";
    const std::string files = "file:///home/ann/a.jpg\nfile:///home/ann/%E5%9B%BE%20%E7%89%87%231.png";
    ASSERT_TRUE(PutFiles(paths, DROPEFFECT_COPY));
    // Each format comes as its name, its data and a line feed. The address list already ends in CR
    // LF, so its own line feed follows as an extra one.
    EXPECT_EQ("text/uri-list\n" + uris + "\nx-special/gnome-copied-files\ncopy\n" + files + "\n",
        PastedInAnotherProcess().value_or("the reader failed"));
    ASSERT_TRUE(PutFiles(paths, DROPEFFECT_MOVE));
    EXPECT_EQ("text/uri-list\n" + uris + "\nx-special/gnome-copied-files\ncut\n" + files + "\n",
        PastedInAnotherProcess().value_or("the reader failed"));
}

// The reading side of CopiedFilesPasteInAnotherProcess, run in the process it starts.
TEST(FileClipboardReader, WritesTheFileManagersFormats)
{
    // In an ordinary run of all tests the variable is not set and this test is skipped.
    const char* output = std::getenv(kReaderOutput);
    if (!output)
        GTEST_SKIP() << "only in the process that CopiedFilesPasteInAnotherProcess starts";
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(nullptr, data);
    // Closed, and so written out, at the end of the test, before the process ends and the waiting
    // side opens the file.
    std::ofstream file(output, std::ios::binary);
    for (const char* format : {"text/uri-list", "x-special/gnome-copied-files"})
        file << format << '\n' << data->data(QString::fromLatin1(format)).toStdString() << '\n';
}

} // namespace
