#include "DesktopWallpaper.h"

#include "DesktopProgram.h"
#include "FileSystem.h"
#include "PercentEncoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The settings tools answer at once; a desktop that is stuck must not hold up the window for long.
constexpr DWORD kSettingsToolPatience = 3000;

bool RunSettingsTool(const std::vector<std::string>& argv, std::string* output = nullptr)
{
    return RunDesktopProgram(argv, kSettingsToolPatience, output).Succeeded();
}

// The picture's address for the desktop; percent-encoded, so that it holds no quote, blank or backslash wherever
// it is embedded.
std::string FileAddress(const std::string& path)
{
    return "file://" + PercentEncodePath(path);
}

// A string in GSettings' value syntax: quoted, with quotes and backslashes escaped, so that no path can read as
// another value.
std::string GSettingsString(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

bool SetGSetting(const char* schema, const char* key, const std::string& value)
{
    return RunSettingsTool({"gsettings", "set", schema, key, value});
}

// GNOME and the desktops built on its settings, MATE with its own schema and a file name in place of an address.
bool SetThroughGSettings(DesktopKind desktop, const std::string& path, WallpaperStyle style)
{
    static constexpr std::array<const char*, 3> kOptions{"'centered'", "'wallpaper'", "'stretched'"};
    const char* options = kOptions[static_cast<std::size_t>(style)];
    switch (desktop) {
    case DesktopKind::Mate:
        return SetGSetting("org.mate.background", "picture-options", options)
            && SetGSetting("org.mate.background", "picture-filename", GSettingsString(path));
    case DesktopKind::Cinnamon:
        return SetGSetting("org.cinnamon.desktop.background", "picture-options", options)
            && SetGSetting("org.cinnamon.desktop.background", "picture-uri", GSettingsString(FileAddress(path)));
    default: {
        const std::string address = GSettingsString(FileAddress(path));
        const bool set = SetGSetting("org.gnome.desktop.background", "picture-options", options)
            && SetGSetting("org.gnome.desktop.background", "picture-uri", address);
        // The dark style's picture; older desktops have no such key, and the light one is what counts.
        if (set)
            SetGSetting("org.gnome.desktop.background", "picture-uri-dark", address);
        return set;
    }
    }
}

bool SetXfconfProperty(const std::string& property, const char* type, const std::string& value)
{
    return RunSettingsTool({"xfconf-query", "--channel", "xfce4-desktop", "--property", property, "--create", "--type",
        type, "--set", value});
}

// Xfce keeps a picture for each monitor and workspace; every one it knows gets the picture. A desktop that has
// never set one gets the first monitor's first workspace.
bool SetThroughXfconf(const std::string& path, WallpaperStyle style)
{
    static constexpr std::array<const char*, 3> kImageStyles{"1", "2", "3"};
    static constexpr std::string_view kImageProperty = "/last-image";
    std::string listing;
    if (!RunSettingsTool({"xfconf-query", "--channel", "xfce4-desktop", "--list"}, &listing))
        return false;
    std::vector<std::string> backdrops;
    std::istringstream lines(listing);
    std::string property;
    while (std::getline(lines, property)) {
        if (property.starts_with("/backdrop/") && property.ends_with(kImageProperty))
            backdrops.push_back(property.substr(0, property.size() - kImageProperty.size()));
    }
    if (backdrops.empty())
        backdrops.emplace_back("/backdrop/screen0/monitor0/workspace0");
    for (const std::string& backdrop : backdrops) {
        if (!SetXfconfProperty(backdrop + "/image-style", "int", kImageStyles[static_cast<std::size_t>(style)])
            || !SetXfconfProperty(backdrop + std::string(kImageProperty), "string", path))
            return false;
    }
    return true;
}

// Plasma's shell runs a script for every desktop; the picture's address is percent-encoded, so it cannot end the
// script's string.
bool SetThroughPlasma(const std::string& path, WallpaperStyle style)
{
    // The image wallpaper's fill modes: centred, tiled, stretched.
    static constexpr std::array<const char*, 3> kFillModes{"6", "3", "0"};
    const std::string script = "var all = desktops();\n"
                               "for (var i = 0; i < all.length; ++i) {\n"
                               "    var d = all[i];\n"
                               "    d.wallpaperPlugin = 'org.kde.image';\n"
                               "    d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n"
                               "    d.writeConfig('Image', '"
        + FileAddress(path) + "');\n    d.writeConfig('FillMode', " + kFillModes[static_cast<std::size_t>(style)]
        + ");\n}\n";
    return RunSettingsTool({"dbus-send", "--session", "--print-reply", "--dest=org.kde.plasmashell", "/PlasmaShell",
        "org.kde.PlasmaShell.evaluateScript", "string:" + script});
}

DesktopKind DesktopOfName(const std::string& name)
{
    static constexpr std::array<std::pair<std::string_view, DesktopKind>, 9> kDesktops{{
        {"GNOME", DesktopKind::Gnome},
        {"Unity", DesktopKind::Gnome},
        {"Budgie", DesktopKind::Budgie},
        {"X-Cinnamon", DesktopKind::Cinnamon},
        {"Cinnamon", DesktopKind::Cinnamon},
        {"MATE", DesktopKind::Mate},
        {"XFCE", DesktopKind::Xfce},
        {"KDE", DesktopKind::Plasma},
        {"Plasma", DesktopKind::Plasma},
    }};
    const auto sameLetters = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    for (const auto& [known, desktop] : kDesktops) {
        if (std::equal(name.begin(), name.end(), known.begin(), known.end(), sameLetters))
            return desktop;
    }
    return DesktopKind::Unknown;
}

} // namespace

DesktopKind CurrentDesktop()
{
    const char* names = std::getenv("XDG_CURRENT_DESKTOP");
    std::istringstream list(names ? names : "");
    std::string name;
    while (std::getline(list, name, ':')) {
        if (const DesktopKind desktop = DesktopOfName(name); desktop != DesktopKind::Unknown)
            return desktop;
    }
    return DesktopKind::Unknown;
}

int SetWallpaper(const CString& path, int style)
{
    if (style < static_cast<int>(WallpaperStyle::Centre) || style > static_cast<int>(WallpaperStyle::Stretch))
        return 0;
    if (!IsRegularFile(path))
        return 0;
    const auto wallpaperStyle = static_cast<WallpaperStyle>(style);
    // The desktop reads the picture whenever it likes, from wherever it was started: the full path.
    std::error_code error;
    const std::string fullPath = std::filesystem::absolute(ToFsPath(path), error).string();
    const DesktopKind desktop = CurrentDesktop();
    switch (desktop) {
    case DesktopKind::Gnome:
    case DesktopKind::Budgie:
    case DesktopKind::Cinnamon:
    case DesktopKind::Mate:
        return SetThroughGSettings(desktop, fullPath, wallpaperStyle) ? 1 : 0;
    case DesktopKind::Xfce:
        return SetThroughXfconf(fullPath, wallpaperStyle) ? 1 : 0;
    case DesktopKind::Plasma:
        return SetThroughPlasma(fullPath, wallpaperStyle) ? 1 : 0;
    case DesktopKind::Unknown:
        break;
    }
    return 0;
}
