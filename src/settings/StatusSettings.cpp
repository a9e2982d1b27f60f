/*
 * Moves the settings globals between memory and the status file. Loading checks some values and
 * fills in defaults, and saving writes the globals back under the same section and key names, so a
 * name changed in one must change in the other. LoadStatusSettings must run before
 * SaveStatusSettings, or the initial values replace the stored ones. The extension list loaded
 * here also decides which names IsPictureFileName accepts. The user picture folder and its flag
 * take no part in loading or saving.
 */
#include "StatusSettings.h"

#include "MachineId.h"
#include "ProfileFile.h"
#include "ProgramFolder.h"
#include "SettingsLists.h"

int g_showMode = 0;
int g_thumbSliderPos = 20;
CString g_lastFolder;
int g_lastAlbumId = 0;
CString g_lastDate;
int g_lastPersonId = 0;
int g_sortMode = 0;
std::vector<CString>& g_pictureExtensions = *new std::vector<CString>;
int g_minPictureWidth = 0;
int g_minPictureHeight = 0;
std::vector<CString> g_recentTags;
CString g_userPictureFolder;
BYTE g_userPictureFolderMissing = 0;

namespace {

// Indexed by the in-memory sort mode, giving the code stored in the file: mode 4 is stored as 7,
// and a stored 4 is read as mode 5. The codes must stay distinct, or a mode would not survive a
// save and a load.
constexpr int kSortCodes[] = {0, 1, 2, 3, 7, 4, 6, 5};

const char16_t* const kDefaultExtensions[]
    = {u".jpg", u".jpeg", u".bmp", u".gif", u".tif", u".png", u".emf", u".tga", u".wmf", u".ico", u".pcx"};

CString StatusFile()
{
    return ProgramFile(u"StatusSetting.ini");
}

int ReadInt(const char16_t* section, const char16_t* key, int defaultValue)
{
    return GetPrivateProfileInt(section, key, defaultValue, StatusFile());
}

// Stored paths and lists are read whole: a Linux path may be longer than any fixed buffer.
CString ReadText(const char16_t* section, const char16_t* key)
{
    return GetPrivateProfileString(section, key, u"", StatusFile(), 0);
}

void WriteText(const char16_t* section, const char16_t* key, const CString& value)
{
    WritePrivateProfileString(section, key, value, StatusFile());
}

void WriteInt(const char16_t* section, const char16_t* key, int value)
{
    CString text;
    text.Format(u"%d", value);
    WriteText(section, key, text);
}

// An out-of-range value is replaced by the fallback, not moved to the nearest limit: a slider
// position of 35 becomes 20, not 30.
int InRangeOr(int value, int low, int high, int fallback)
{
    return value >= low && value <= high ? value : fallback;
}

} // namespace

int SortModeToStoredCode(int sortMode)
{
    return sortMode >= 0 && sortMode < static_cast<int>(std::size(kSortCodes)) ? kSortCodes[sortMode] : 0;
}

int SortModeFromStoredCode(int storedCode)
{
    // Mode 0 needs no search, because its code and any unknown code both end in the final return.
    for (int mode = 1; mode < static_cast<int>(std::size(kSortCodes)); ++mode)
        if (kSortCodes[mode] == storedCode)
            return mode;
    return 0;
}

void LoadStatusSettings()
{
    RecomputeProgramFolder();
    g_showMode = InRangeOr(ReadInt(u"ShowModeSetting", u"ShowMode:", 0), 0, 2, 0);
    g_thumbSliderPos = InRangeOr(ReadInt(u"SliderSetting", u"SliderPos:", 20), 10, 30, 20);
    g_lastFolder = ReadText(u"DiskSetting", u"Folder:");
    g_lastAlbumId = ReadInt(u"AblumSetting", u"Ablum:", 0);
    g_lastDate = ReadText(u"DateTimeSetting", u"DateTime:");
    g_lastPersonId = ReadInt(u"PersonSetting", u"Person:", 0);
    g_sortMode = SortModeFromStoredCode(ReadInt(u"SortSetting", u"Sort:", 0));

    g_pictureExtensions = ParseSettingsList(ReadText(u"FilterStrListSetting", u"FilterStrList:"));
    g_minPictureWidth = ReadInt(u"FilterPicWidthSetting", u"FilterPicWidth:", 0);
    g_minPictureHeight = ReadInt(u"FilterPicHeightSetting", u"FilterPicHeight:", 0);
    // With no stored extensions the filter as a whole returns to its defaults, so stored size
    // limits are dropped as well.
    if (g_pictureExtensions.empty()) {
        g_pictureExtensions.assign(std::begin(kDefaultExtensions), std::end(kDefaultExtensions));
        g_minPictureWidth = 0;
        g_minPictureHeight = 0;
    }

    g_recentTags = ParseSettingsList(ReadText(u"TagStrListSetting", u"TagStrList:"));
}

void SaveStatusSettings()
{
    RecomputeProgramFolder();
    WriteInt(u"ShowModeSetting", u"ShowMode:", g_showMode);
    WriteInt(u"SliderSetting", u"SliderPos:", g_thumbSliderPos);
    WriteText(u"DiskSetting", u"Folder:", g_lastFolder);
    WriteInt(u"AblumSetting", u"Ablum:", g_lastAlbumId);
    WriteText(u"DateTimeSetting", u"DateTime:", g_lastDate);
    WriteInt(u"PersonSetting", u"Person:", g_lastPersonId);
    WriteInt(u"SortSetting", u"Sort:", SortModeToStoredCode(g_sortMode));
    WriteText(u"FilterStrListSetting", u"FilterStrList:", FormatSettingsList(g_pictureExtensions));
    WriteInt(u"FilterPicWidthSetting", u"FilterPicWidth:", g_minPictureWidth);
    WriteInt(u"FilterPicHeightSetting", u"FilterPicHeight:", g_minPictureHeight);
    // An id already stored is left alone, so it stays the same when the adapters change later.
    // When no address is found, kUnknownMachineId is stored and kept in the same way.
    if (ReadText(kMachineIdSection, kMachineIdKey).IsEmpty())
        WriteText(kMachineIdSection, kMachineIdKey, GetAdapterAddress());
    WriteText(u"TagStrListSetting", u"TagStrList:", FormatSettingsList(g_recentTags));
}

BOOL IsPictureFileName(const CString& name)
{
    CString lower = name;
    lower.MakeLower();
    const int dot = lower.ReverseFind(u'.');
    // "Photo.JPG" gives ".jpg", and "a.tar.png" gives ".png".
    const CString extension = dot < 0 ? lower : lower.Mid(dot);
    // The copy is needed: MakeLower changes the string in place, and other threads read the shared
    // list without a lock.
    for (CString candidate : g_pictureExtensions)
        if (candidate.MakeLower() == extension)
            return TRUE;
    return FALSE;
}
