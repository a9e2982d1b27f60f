/*
 * Gives the program an open, write, close clipboard on top of the desktop's. Writes between
 * OpenClipboard and CloseClipboard gather in one shared session and reach the desktop together on
 * closing. Reads go straight to the desktop's data on the user-interface thread, so they do not
 * see what the session has yet to publish. The session's mutex is held only for short steps and is
 * released before work moves to that thread.
 */
#include "Clipboard.h"

#include "DragDrop.h"
#include "FileList.h"
#include "GlobalMemory.h"
#include "WindowSystem.h"
#include "impl/FileTransfer.h"
#include "impl/QtConvert.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr UINT kFirstRegisteredFormat = 0xC000;
const char16_t* const kDropEffectFormat = u"Preferred DropEffect";

// What the program put on the clipboard since it opened it, and the blocks it read that it may still hold.
struct ClipboardSession {
    std::mutex mutex;
    bool open = false;
    // Tells a session that emptied the clipboard, which clears the desktop's on closing, from one
    // that only read and must leave it alone.
    bool emptied = false;
    std::map<UINT, std::vector<std::byte>> written;
    // Blocks given out by GetClipboardData belong to the session: the next successful
    // OpenClipboard frees them, so callers must neither free them nor use them after that.
    std::vector<HGLOBAL> handedOut;
    std::map<std::u16string, UINT> formats; // registered names, lower case
};

ClipboardSession& Session()
{
    static ClipboardSession& session = *new ClipboardSession;
    return session;
}

bool IsOpen()
{
    ClipboardSession& session = Session();
    std::lock_guard lock(session.mutex);
    return session.open;
}

UINT DropEffectFormat()
{
    return RegisterClipboardFormat(kDropEffectFormat);
}

// Registered formats other than the drop effect travel under a type of the program's own.
QString PrivateType(UINT format)
{
    ClipboardSession& session = Session();
    std::lock_guard lock(session.mutex);
    for (const auto& [name, id] : session.formats) {
        // A format that was never registered by name, such as CF_HDROP, ends up with an empty
        // type, which callers take as having no private data.
        if (id == format)
            return QStringLiteral("application/x-mirelto-clipboard-")
                + mlt::gui::impl::ToQString(std::u16string_view(name));
    }
    return {};
}

std::vector<std::byte> TextBlock(const QString& text)
{
    const CString value = mlt::gui::impl::FromQString(text);
    // One unit more than the text, zeroed by the vector, serves as the terminator: "ab" gives 6
    // bytes, of which 4 are copied.
    std::vector<std::byte> bytes((static_cast<size_t>(value.GetLength()) + 1) * sizeof(char16_t));
    std::memcpy(bytes.data(), value.GetString(), static_cast<size_t>(value.GetLength()) * sizeof(char16_t));
    return bytes;
}

QString TextOf(const std::vector<std::byte>& bytes)
{
    // An odd last byte is dropped: 5 bytes give 2 units. The text then ends at its first null, or
    // at its full length when the block has none.
    std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return mlt::gui::impl::ToQString(std::u16string_view(text));
}

// The desktop's clipboard data for what the program wrote: its text, its files, and its own formats.
std::unique_ptr<QMimeData> MimeDataOf(const std::map<UINT, std::vector<std::byte>>& written, UINT dropEffect)
{
    auto data = std::make_unique<QMimeData>();
    // Files come first because their data replaces the whole object; text or private formats set
    // before would be lost.
    if (const auto files = written.find(CF_HDROP); files != written.end()) {
        if (const std::optional<mlt::gui::DropFilesContent> list = mlt::gui::ParseDropFilesBlock(files->second)) {
            DWORD effect = DROPEFFECT_COPY;
            if (const auto found = written.find(dropEffect);
                found != written.end() && found->second.size() >= sizeof effect)
                std::memcpy(&effect, found->second.data(), sizeof effect);
            // Only a move without a copy is a cut. A block offering both, or one too short to hold
            // an effect, counts as a copy.
            const bool cut = (effect & DROPEFFECT_MOVE) && !(effect & DROPEFFECT_COPY);
            data = mlt::gui::impl::FileTransferData(mlt::gui::FileList{list->paths, cut});
        }
    }
    for (const auto& [format, bytes] : written) {
        if (format == CF_UNICODETEXT)
            data->setText(TextOf(bytes));
        else if (const QString type = PrivateType(format); !type.isEmpty() && format != dropEffect)
            data->setData(
                type, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
    return data;
}

// The clipboard's data in a format, read on the user-interface thread; nullopt when it holds none.
std::optional<std::vector<std::byte>> ReadFormat(UINT format)
{
    // Both lookups take the session's mutex, so no caller may hold it when reading a format.
    const UINT dropEffect = DropEffectFormat();
    const QString privateType = PrivateType(format);
    return mlt::gui::CallOnUiThread([&]() -> std::optional<std::vector<std::byte>> {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data)
            return std::nullopt;
        if (format == CF_UNICODETEXT)
            return data->hasText() ? std::optional(TextBlock(data->text())) : std::nullopt;
        if (format == CF_HDROP || format == dropEffect) {
            const mlt::gui::FileList files = mlt::gui::impl::FilesOf(*data);
            if (files.paths.empty())
                return std::nullopt;
            if (format == CF_HDROP)
                return mlt::gui::MakeDropFilesBlock(files.paths);
            // The effect is not read as stored bytes but rebuilt from the file list's cut mark, so
            // it exists only together with files.
            const DWORD effect = files.cut ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
            std::vector<std::byte> bytes(sizeof effect);
            std::memcpy(bytes.data(), &effect, sizeof effect);
            return bytes;
        }
        if (privateType.isEmpty() || !data->hasFormat(privateType))
            return std::nullopt;
        const QByteArray raw = data->data(privateType);
        std::vector<std::byte> bytes(static_cast<size_t>(raw.size()));
        std::memcpy(bytes.data(), raw.constData(), bytes.size());
        return bytes;
    });
}

} // namespace

BOOL OpenClipboard(HWND /*owner*/)
{
    std::vector<HGLOBAL> released;
    {
        ClipboardSession& session = Session();
        std::lock_guard lock(session.mutex);
        if (session.open)
            return FALSE;
        session.open = true;
        session.emptied = false;
        session.written.clear();
        // The old blocks are swapped out under the lock and freed after it is released.
        released.swap(session.handedOut);
    }
    for (const HGLOBAL block : released)
        GlobalFree(block);
    return TRUE;
}

BOOL CloseClipboard()
{
    std::map<UINT, std::vector<std::byte>> written;
    bool replace = false;
    {
        ClipboardSession& session = Session();
        std::lock_guard lock(session.mutex);
        if (!session.open)
            return FALSE;
        session.open = false;
        replace = session.emptied || !session.written.empty();
        // Taken out of the session because building the desktop's data locks the mutex again
        // through PrivateType; holding it across that call would deadlock.
        written.swap(session.written);
    }
    if (!replace)
        return TRUE;
    // Without a window system nothing reaches the desktop: the write failed.
    const UINT dropEffect = DropEffectFormat();
    // An empty map gets this far only after EmptyClipboard. The clipboard takes ownership of the
    // data it is given, hence the release.
    const bool reached = mlt::gui::RunOnUiThread([&] {
        if (written.empty())
            QGuiApplication::clipboard()->clear();
        else
            QGuiApplication::clipboard()->setMimeData(MimeDataOf(written, dropEffect).release());
    });
    return reached ? TRUE : FALSE;
}

BOOL EmptyClipboard()
{
    ClipboardSession& session = Session();
    std::lock_guard lock(session.mutex);
    if (!session.open)
        return FALSE;
    // Only the session changes here; the desktop keeps its contents until CloseClipboard.
    session.emptied = true;
    session.written.clear();
    return TRUE;
}

BOOL SetClipboardText(const CString& text)
{
    ClipboardSession& session = Session();
    std::lock_guard lock(session.mutex);
    if (!session.open)
        return FALSE;
    session.written[CF_UNICODETEXT] = TextBlock(mlt::gui::impl::ToQString(text));
    return TRUE;
}

CString GetClipboardText()
{
    // Needs no open session.
    return mlt::gui::CallOnUiThread([] { return mlt::gui::impl::FromQString(QGuiApplication::clipboard()->text()); });
}

UINT RegisterClipboardFormat(LPCTSTR name)
{
    if (!name || !*name)
        return 0;
    std::u16string key(name);
    // Names that differ only in case share one format.
    for (char16_t& c : key)
        c = FoldToLower(c);
    ClipboardSession& session = Session();
    std::lock_guard lock(session.mutex);
    const auto found = session.formats.find(key);
    if (found != session.formats.end())
        return found->second;
    // Names are never removed, so the map's size gives the next free number: 0xC000 for the first,
    // 0xC001 for the second.
    const auto format = static_cast<UINT>(kFirstRegisteredFormat + session.formats.size());
    session.formats.emplace(std::move(key), format);
    return format;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data)
{
    if (!IsOpen() || !data)
        return nullptr;
    std::vector<std::byte> bytes = mlt::gui::impl::BytesOf(data);
    // No bytes from a block that has a size means it could not be read; it is then refused and not
    // freed. A block of size 0 is accepted.
    if (bytes.empty() && GlobalSize(data) != 0)
        return nullptr;
    GlobalFree(data); // the clipboard keeps the bytes
    ClipboardSession& session = Session();
    std::lock_guard lock(session.mutex);
    // The mutex was free while the bytes were copied, so another thread may have closed the
    // clipboard since the first check.
    if (!session.open)
        return nullptr;
    session.written[format] = std::move(bytes);
    // The handle comes back only as a sign of success: its block is already freed.
    return data;
}

HGLOBAL GetClipboardData(UINT format)
{
    if (!IsOpen())
        return nullptr;
    const std::optional<std::vector<std::byte>> bytes = ReadFormat(format);
    const HGLOBAL block = bytes ? mlt::gui::impl::BlockOf(*bytes) : nullptr;
    if (block) {
        ClipboardSession& session = Session();
        std::lock_guard lock(session.mutex);
        session.handedOut.push_back(block);
    }
    return block;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    // Reads and converts the whole data just to learn whether it is there, and works without an
    // open session.
    return ReadFormat(format) ? TRUE : FALSE;
}
