/*
 * Keeps undo and redo as two stacks of BMP files, one file a state. PushUndoState has to be called
 * before a change, as it saves the picture as it is then. Step serves both directions: it saves
 * the current picture, loads the top of one stack and moves the saved state to the other. The
 * stacks change only after saving and loading have worked, so a failed step leaves them as they
 * were.
 */
#include "EditHistory.h"

#include "MltImageEntity.h"
#include "Sync.h"
#include "Unicode.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

// Has to match the names MakeTempName builds, or the clean-up misses them.
constexpr char16_t kTempPattern[] = u"*.MLtmp";
// Keeps the random number and the counter within the six digits of the name.
constexpr int kNameNumberLimit = 1000000;
constexpr std::size_t kBmpFileHeaderSize = 14;

// The folder and each file in it are the user's alone: another user must not read the pictures being edited.
bool MakePrivateFolder(const CString& folder)
{
    if (!IsFolder(folder) && !CreateFolderTree(folder))
        return false;
    std::error_code error;
    // Replacing the permissions also takes away what an already existing folder granted to others.
    std::filesystem::permissions(
        ToFsPath(folder), std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, error);
    return !error;
}

// Lossless and quick whatever the picture's own type, so that a step back gives the very pixels that were there:
// a BMP file, written straight from the picture's packed bitmap. Created for the user alone, and not synced to the
// disk: a history does not outlive a crash.
bool WriteStateFile(const CxImage& picture, const CString& path)
{
    const auto* block = reinterpret_cast<const BYTE*>(picture.GetDIB());
    const BITMAPINFOHEADER* info = picture.GetDIB();
    if (!block)
        return false;
    const std::size_t blockSize = picture.GetSize();
    // A colour count of 0 means the full palette: 8 bits give 4 * 256 = 1024 bytes, while 24 bits
    // have none.
    const std::size_t paletteBytes
        = info->biBitCount <= 8 ? 4U * (info->biClrUsed ? info->biClrUsed : 1U << info->biBitCount) : 0U;
    // BMP stores its numbers with the lowest byte first, whatever the order of the machine.
    const auto put32 = [](BYTE* at, std::size_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            *at++ = static_cast<BYTE>(value >> shift);
    };
    BYTE head[kBmpFileHeaderSize] = {'B', 'M'};
    put32(head + 2, kBmpFileHeaderSize + blockSize);
    // Where the pixels begin: with a 40 byte info header and a full 8 bit palette, 14 + 40 + 1024
    // = 1078.
    put32(head + 10, kBmpFileHeaderSize + info->biSize + paletteBytes);
    const int file = ::open(WideToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    // The mode given to open applies only to a file it creates; one reused under the same name
    // would keep its old permissions.
    bool written = ::fchmod(file, 0600) == 0;
    const std::pair<const BYTE*, std::size_t> parts[] = {{head, sizeof(head)}, {block, blockSize}};
    for (const auto& [bytes, size] : parts) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; an
        // interrupted call is repeated, and 0 bytes count as failure.
        for (std::size_t done = 0; written && done < size;) {
            const ssize_t n = ::write(file, bytes + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            written = n > 0;
            done += written ? static_cast<std::size_t>(n) : 0;
        }
    }
    // close stands first so that it runs even after a failed write, and its own failure counts
    // too.
    written = ::close(file) == 0 && written;
    if (!written)
        DeleteFile(path);
    return written;
}

bool DeleteTempFilesIn(const CString& folder)
{
    CFileFind finder;
    bool more = finder.FindFile(PathJoin(folder, kTempPattern));
    while (more) {
        // The first match can be read only after this call, which also tells whether another one
        // follows.
        more = finder.FindNextFile();
        if (finder.IsDots() || finder.IsDirectory())
            continue;
        // The first file that cannot be deleted ends the sweep, and the rest stay.
        if (!DeleteFile(finder.GetFilePath()))
            return false;
    }
    return true;
}

} // namespace

EditState::EditState(CString path) : m_path(std::move(path)) {}

bool EditState::Hold()
{
    return m_file.Open(m_path, CFile::modeRead);
}

CEditHistory::CEditHistory(CString folder)
    : m_folder(std::move(folder)),
      m_startTick(static_cast<long>(GetTickCount())),
      m_random(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()))
{}

CEditHistory::~CEditHistory()
{
    Clear();
}

CString CEditHistory::DefaultFolder()
{
    return PathJoin(GetUserCacheFolder(), u"edit");
}

// Deletes by name pattern alone, so it belongs before a history starts saving into the folder.
void CEditHistory::RemoveLeftovers(const CString& folder)
{
    if (IsFolder(folder))
        DeleteTempFilesIn(folder);
}

// Unless a new name is demanded, the file of the state loaded last is used again. Step has taken
// that state off its stack, so no state still waiting there is overwritten.
CString CEditHistory::MakeTempName(bool alwaysNew)
{
    if (!alwaysNew && m_editFileName != kNoEditFile)
        return m_editFileName;
    const int random = static_cast<int>(m_random() % kNameNumberLimit);
    CString name;
    name.Format(u"~ml%ld%06d%06d.MLtmp", m_startTick, random, m_counter++ % kNameNumberLimit);
    return PathJoin(m_folder, name);
}

std::unique_ptr<EditState> CEditHistory::SaveState(const CMltImageEntity& entity, bool alwaysNew)
{
    if (!MakePrivateFolder(m_folder))
        return nullptr;
    auto state = std::make_unique<EditState>(MakeTempName(alwaysNew));
    const CxImage* picture = const_cast<CMltImageEntity&>(entity).GetImage();
    // The file is written before it is opened for holding; if either fails, there is no state to
    // push.
    if (!picture || !WriteStateFile(*picture, state->Path()) || !state->Hold())
        return nullptr;
    return state;
}

bool CEditHistory::PushUndoState(const CMltImageEntity& entity)
{
    auto state = SaveState(entity, true);
    if (!state)
        return false;
    m_undo.push_back(std::move(state));
    // The undone states no longer follow from the picture once it changes anew. They go only after
    // the save has worked.
    m_redo.clear();
    return true;
}

bool CEditHistory::Step(CMltImageEntity& entity, Stack& from, Stack& to)
{
    if (from.empty())
        return false;
    // Saved before loading, because it is both the entry for the opposite direction and the way
    // back if the load fails.
    auto current = SaveState(entity, false);
    if (!current)
        return false;
    EditState& wanted = *from.back();
    if (!LoadState(entity, wanted, current.get()))
        return false;
    // Taken before pop_back, which destroys the state that wanted refers to.
    m_editFileName = wanted.Path();
    from.pop_back();
    to.push_back(std::move(current));
    return true;
}

bool CEditHistory::Undo(CMltImageEntity& entity)
{
    return Step(entity, m_undo, m_redo);
}

bool CEditHistory::Redo(CMltImageEntity& entity)
{
    return Step(entity, m_redo, m_undo);
}

// With a saved current state the shown image is reloaded in place; without one the state is read
// into a separate image and exchanged, so a failed load leaves the entity untouched.
bool CEditHistory::LoadState(CMltImageEntity& entity, const EditState& state, const EditState* savedCurrent)
{
    // The picture keeps the type of the file it came from, which saving uses.
    const auto type = static_cast<DWORD>(entity.GetImageType());
    CxImage* shown = entity.GetImage();
    if (savedCurrent && shown) {
        // A failed load may already have spoiled the shown image, so the picture saved just before
        // is read back.
        const bool loaded = shown->Load(WideToUtf8(state.Path()).c_str(), kImageTypeBmp);
        if (!loaded)
            shown->Load(WideToUtf8(savedCurrent->Path()).c_str(), kImageTypeBmp);
        shown->SetType(type);
        // Told in both cases, since the pixels were read anew even when the step failed.
        entity.ImageChangedInPlace();
        if (loaded)
            entity.m_edited = 1;
        return loaded;
    }
    CxImage picture;
    if (!picture.Load(WideToUtf8(state.Path()).c_str(), kImageTypeBmp))
        return false;
    picture.SetType(type);
    entity.ExchangeImage(picture);
    entity.m_edited = 1;
    return true;
}

void CEditHistory::UndoAll(CMltImageEntity& entity, const std::function<bool(int)>& isPictureShown)
{
    if (!m_undo.empty()) {
        // The state before the first change comes back only while the picture is still listed.
        if (isPictureShown(entity.m_pictureId))
            LoadState(entity, *m_undo.front(), nullptr);
        else
            entity.Clear();
    }
    // The states go before the sweep, as they hold the files open that DeleteTempFiles removes.
    Clear();
    // The remembered file is about to be deleted, so the next step must build a new name.
    m_editFileName = kNoEditFile;
    m_counter = 0;
    DeleteTempFiles();
}

void CEditHistory::Clear()
{
    m_undo.clear();
    m_redo.clear();
}

bool CEditHistory::DeleteTempFiles()
{
    // A folder that does not exist has nothing to delete and counts as success.
    return !IsFolder(m_folder) || DeleteTempFilesIn(m_folder);
}
