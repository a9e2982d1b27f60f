#include "EditHistory.h"

#include "MltImageEntity.h"
#include "Sync.h"
#include "Unicode.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

constexpr char16_t kTempPattern[] = u"*.MLtmp";
constexpr int kNameNumberLimit = 1000000;

// The folder and each file in it are the user's alone: another user must not read the pictures being edited.
bool MakePrivateFolder(const CString& folder)
{
    if (!IsFolder(folder) && !CreateFolderTree(folder))
        return false;
    std::error_code error;
    std::filesystem::permissions(
        ToFsPath(folder), std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, error);
    return !error;
}

void MakePrivateFile(const CString& path)
{
    std::error_code error;
    std::filesystem::permissions(ToFsPath(path),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, error);
}

bool DeleteTempFilesIn(const CString& folder)
{
    CFileFind finder;
    bool more = finder.FindFile(PathJoin(folder, kTempPattern));
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDots() || finder.IsDirectory())
            continue;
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

void CEditHistory::RemoveLeftovers(const CString& folder)
{
    if (IsFolder(folder))
        DeleteTempFilesIn(folder);
}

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
    // Lossless and quick whatever the picture's own type: a step back gives the very pixels that were there.
    if (!entity.SaveAs(state->Path(), static_cast<int>(kImageTypeBmp)))
        return nullptr;
    MakePrivateFile(state->Path());
    if (!state->Hold())
        return nullptr;
    return state;
}

bool CEditHistory::PushUndoState(const CMltImageEntity& entity)
{
    auto state = SaveState(entity, true);
    if (!state)
        return false;
    m_undo.push_back(std::move(state));
    m_redo.clear();
    return true;
}

bool CEditHistory::Step(CMltImageEntity& entity, Stack& from, Stack& to)
{
    if (from.empty())
        return false;
    auto current = SaveState(entity, false);
    if (!current)
        return false;
    EditState& wanted = *from.back();
    if (!LoadState(entity, wanted))
        return false;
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

bool CEditHistory::LoadState(CMltImageEntity& entity, const EditState& state)
{
    CxImage picture;
    if (!picture.Load(WideToUtf8(state.Path()).c_str(), kImageTypeBmp))
        return false;
    // The picture keeps the type of the file it came from, which saving uses.
    picture.SetType(static_cast<DWORD>(entity.GetImageType()));
    entity.SetImage(&picture);
    entity.m_edited = 1;
    return true;
}

void CEditHistory::UndoAll(CMltImageEntity& entity, const std::function<bool(int)>& isPictureShown)
{
    if (!m_undo.empty()) {
        // The state before the first change comes back only while the picture is still listed.
        if (isPictureShown(entity.m_pictureId))
            LoadState(entity, *m_undo.front());
        else
            entity.Clear();
    }
    Clear();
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
    return !IsFolder(m_folder) || DeleteTempFilesIn(m_folder);
}
