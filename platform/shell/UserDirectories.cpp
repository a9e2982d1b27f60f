#include "UserDirectories.h"

#include "FileSystem.h"
#include "Unicode.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

CString UserDirsFile()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return PathJoin(Utf8ToCString(config), u"user-dirs.dirs");
    return PathJoin(GetHomeFolder(), u".config/user-dirs.dirs");
}

// The value of a line such as XDG_DOCUMENTS_DIR="$HOME/Documents": a path relative to the home folder when it
// begins with $HOME, else absolute; other forms are not the file's.
CString UserDirOf(const std::string& key)
{
    std::string bytes;
    if (!ReadWholeFile(UserDirsFile(), bytes))
        return {};
    std::istringstream lines(bytes);
    const std::string prefix = key + "=\"";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
            continue;
        const std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.rfind("$HOME", 0) == 0)
            return GetHomeFolder() + Utf8ToCString(value.substr(5));
        if (!value.empty() && value[0] == '/')
            return Utf8ToCString(value);
    }
    return {};
}

} // namespace

CString GetDocumentsFolder()
{
    const CString documents = UserDirOf("XDG_DOCUMENTS_DIR");
    return documents.IsEmpty() ? GetHomeFolder() : documents;
}
