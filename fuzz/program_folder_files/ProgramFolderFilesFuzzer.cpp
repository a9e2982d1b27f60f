// Small files of the program's folder that another program may have written: the usage log "time.dat", the
// scrambled block of the remembered sign-in "WebConfig.dat" (its first 64 bytes), as UTF-8 a list value of the
// settings files, and as a whole settings file ("config.ini"), read and written.

#include "FileSystem.h"
#include "ProfileFile.h"
#include "RememberedLogin.h"
#include "SettingsLists.h"
#include "Unicode.h"
#include "UsageTimeLog.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A folder of this run's own, in memory where the system offers one, removed when the run ends.
class CRunFolder {
public:
    CRunFolder()
    {
        for (const char* pattern : {"/dev/shm/mirelto-fuzz-XXXXXX", "/tmp/mirelto-fuzz-XXXXXX"}) {
            std::string folder = pattern;
            if (::mkdtemp(folder.data())) {
                m_folder = Utf8ToCString(folder);
                return;
            }
        }
        std::abort();
    }
    CRunFolder(const CRunFolder&) = delete;
    CRunFolder& operator=(const CRunFolder&) = delete;
    ~CRunFolder() { RemoveTree(m_folder); }

    CString File(const char16_t* name) const { return PathJoin(m_folder, name); }

private:
    CString m_folder;
};

const CString& SettingsFile()
{
    static const CRunFolder folder;
    static const CString file = folder.File(u"config.ini");
    return file;
}

// Whatever the file held, a key written to it reads back as written.
void ReadAndWriteSettingsFile(const std::string& bytes)
{
    const CString& file = SettingsFile();
    if (!WriteWholeFileAtomically(file, bytes))
        std::abort();
    static_cast<void>(GetPrivateProfileString(u"Version", u"Ver:", u"", file, 0));
    static_cast<void>(GetPrivateProfileInt(u"GID_SCOPE", u"FROM", 0, file));
    if (!WritePrivateProfileString(u"PROXY", u"PASSWD", u"", file)
        || !WritePrivateProfileString(u"FirstRun", u"First:", u"1", file))
        __builtin_trap();
    if (GetPrivateProfileString(u"FirstRun", u"First:", u"", file, 0) != u"1"
        || !GetPrivateProfileString(u"PROXY", u"PASSWD", u"-", file, 0).IsEmpty())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Each entry takes at least its marker's two bytes.
    if (ParseUsageTimeEntries(bytes).size() > bytes.size() / 2)
        __builtin_trap();

    RememberedLoginBlock block{};
    std::memcpy(block.data(), data, std::min(size, block.size()));
    const RememberedLogin login = UnscrambleRememberedLogin(block);
    if (login.userName.GetLength() + login.password.GetLength() > static_cast<int>(block.size()))
        __builtin_trap();

    static_cast<void>(ParseSettingsList(Utf8ToCString(bytes)));
    ReadAndWriteSettingsFile(bytes);
    return 0;
}
