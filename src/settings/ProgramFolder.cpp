/*
 * Decides where the data files live and builds paths into that folder. The global is empty until
 * RecomputeProgramFolder first runs, so that call must precede any use of ProgramFile.
 */
#include "ProgramFolder.h"

#include "FileSystem.h"
#include "Unicode.h"

#include <cstdlib>

CString g_programFolder;

namespace {

CString ChooseProgramFolder()
{
    // A variable that is set but empty counts as unset.
    if (const char* chosen = std::getenv("MIRELTO_DATA_DIR"); chosen && *chosen)
        return PathWithoutTrailingSeparator(Utf8ToCString(chosen));
    CString executableFolder = GetExecutableFolder();
    if (!executableFolder.IsEmpty() && IsFolderWritable(executableFolder))
        return executableFolder;
    return GetUserDataFolder();
}

} // namespace

const CString& RecomputeProgramFolder()
{
    const CString folder = ChooseProgramFolder();
    // Workers read the global while the user-interface thread recomputes it: it is only written when it changes,
    // which happens before any worker starts.
    if (folder != g_programFolder) {
        CreateFolderTree(folder);
        g_programFolder = folder;
    }
    return g_programFolder;
}

CString ProgramFile(const CString& name)
{
    return PathJoin(g_programFolder, name);
}

std::vector<CString> OfferedPictureFolders(const CString& name)
{
    std::vector<CString> folders{ProgramFile(name)};
    const CString executableFolder = GetExecutableFolder();
    const auto shipped = GetFileIdentity(executableFolder);
    // Folders are compared by identity, not by path text, so two spellings of one folder do not
    // list its pictures twice. A missing executable folder adds nothing.
    if (shipped && shipped != GetFileIdentity(g_programFolder))
        folders.push_back(PathJoin(executableFolder, name));
    return folders;
}
