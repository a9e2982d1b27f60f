/*
 * Converts lists of file paths to and from the toolkit's MIME data, and bytes to and from global
 * memory blocks. Reading prefers the format that holds paths and cut mark together and falls back
 * to the URI list with its separate mark, while writing offers both and plain text. For a drop,
 * the paths are packed into a block that a queued task owns until the window takes it over.
 */
#include "impl/FileTransfer.h"

#include "GlobalMemory.h"
#include "Sync.h"
#include "WindowMessages.h"
#include "impl/MessageQueue.h"
#include "impl/QtConvert.h"
#include "impl/Window.h"

#include <QByteArray>
#include <QMimeData>
#include <QStringList>

#include <cstring>
#include <memory>
#include <utility>

namespace mlt::gui::impl {
namespace {

const QString kUriList = QStringLiteral("text/uri-list");
const QString kCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
const QString kKdeCut = QStringLiteral("application/x-kde-cutselection");

// Borrows the bytes without copying. The temporaries that FilesOf passes in live only until the
// end of their full expression, so a parser must not keep the view.
std::string_view View(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QByteArray Bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A drop-files list that frees itself unless it was handed over to its window.
class DropList {
public:
    explicit DropList(HGLOBAL block) : m_block(block) {}
    DropList(const DropList&) = delete;
    DropList& operator=(const DropList&) = delete;
    ~DropList()
    {
        if (m_block)
            GlobalFree(m_block);
    }

    HGLOBAL HandOver() { return std::exchange(m_block, nullptr); }

private:
    HGLOBAL m_block;
};

} // namespace

FileList FilesOf(const QMimeData& data)
{
    // An entry that does not parse, or that names no paths, is passed over, and the URI list below
    // gets its turn.
    if (data.hasFormat(kCopiedFiles)) {
        if (std::optional<FileList> copied = ParseCopiedFiles(View(data.data(kCopiedFiles)));
            copied && !copied->paths.empty())
            return std::move(*copied);
    }
    FileList files;
    if (data.hasFormat(kUriList)) {
        files.paths = ParseUriList(View(data.data(kUriList)));
        // The cut mark is a format of its own here; when it is absent the data is empty and the
        // files count as copied.
        files.cut = data.data(kKdeCut).trimmed() == "1";
    }
    return files;
}

std::unique_ptr<QMimeData> FileTransferData(const FileList& files)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(kUriList, Bytes(MakeUriList(files.paths)));
    data->setData(kCopiedFiles, Bytes(MakeCopiedFiles(files)));
    if (files.cut)
        data->setData(kKdeCut, QByteArrayLiteral("1"));
    QStringList paths;
    for (const CString& path : files.paths)
        paths << ToQString(path);
    data->setText(paths.join(QChar('\n')));
    return data;
}

HGLOBAL BlockOf(const std::vector<std::byte>& bytes)
{
    const HGLOBAL block = GlobalAlloc(GHND, bytes.size());
    void* target = block ? GlobalLock(block) : nullptr;
    if (!target)
        return nullptr;
    if (!bytes.empty())
        std::memcpy(target, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// A block that cannot be locked gives an empty vector, as a block of size zero does, so callers
// cannot tell the two apart.
std::vector<std::byte> BytesOf(HGLOBAL block)
{
    const std::size_t size = GlobalSize(block);
    const void* source = GlobalLock(block);
    if (!source)
        return {};
    std::vector<std::byte> bytes(size);
    if (size)
        std::memcpy(bytes.data(), source, size);
    GlobalUnlock(block);
    return bytes;
}

void PostDroppedFiles(HWND window, const std::vector<CString>& paths, POINT client)
{
    const HGLOBAL block = BlockOf(MakeDropFilesBlock(paths, client));
    if (!block)
        return;
    // The window frees the list with DragFinish; until WM_DROPFILES reaches it the list is the queue's, freed
    // when the window is gone by then or the message is never delivered.
    const auto list = std::make_shared<DropList>(block);
    // Pointer position and time are taken when the message is posted, so they do not depend on how
    // long it waits in the queue.
    POINT cursor{};
    GetCursorPos(&cursor);
    const MSG message{window, WM_DROPFILES, 0, 0, GetTickCount(), cursor};
    PostTask([message, list] {
        if (!WindowExists(message.hwnd))
            return;
        // The block goes into wParam only now that the window is known to exist. HandOver empties
        // the list, whose destructor then leaves the block alone; without that it would be freed
        // twice, here and by DragFinish.
        MSG delivered = message;
        delivered.wParam = reinterpret_cast<WPARAM>(list->HandOver());
        DispatchQueued(delivered);
    });
}

} // namespace mlt::gui::impl
