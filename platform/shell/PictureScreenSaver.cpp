#include "PictureScreenSaver.h"

#include "DesktopProgram.h"
#include "FileSystem.h"
#include "Unicode.h"

#include <array>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr char16_t kSettingsFileName[] = u".xscreensaver";

// The settings this sets; any earlier line of theirs goes.
constexpr std::array<std::string_view, 3> kOwnSettings{"imageDirectory:", "grabDesktopImages:", "chooseRandomImages:"};

bool IsOwnSetting(const std::string& line)
{
    for (const std::string_view setting : kOwnSettings) {
        if (line.starts_with(setting))
            return true;
    }
    return false;
}

} // namespace

bool PointPictureScreenSaverAt(const CString& folder)
{
    const CString settingsFile = PathJoin(GetHomeFolder(), kSettingsFileName);
    if (GetHomeFolder().IsEmpty() || (!IsProgramOnPath("xscreensaver") && !IsRegularFile(settingsFile)))
        return false;
    const std::string folderPath = WideToUtf8(folder);
    // One setting a line: a folder whose name holds a line break cannot be named there.
    if (folderPath.find_first_of("\r\n") != std::string::npos)
        return false;

    std::string settings;
    if (IsRegularFile(settingsFile) && !ReadWholeFile(settingsFile, settings))
        return false;
    std::ostringstream updated;
    std::istringstream lines(settings);
    std::string line;
    while (std::getline(lines, line)) {
        if (!IsOwnSetting(line))
            updated << line << '\n';
    }
    // The settings file escapes backslashes as resource files do.
    std::string escaped;
    for (const char c : folderPath) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    updated << "imageDirectory:\t" << escaped << "\ngrabDesktopImages:\tFalse\nchooseRandomImages:\tTrue\n";
    return WriteWholeFileAtomically(settingsFile, updated.str());
}
