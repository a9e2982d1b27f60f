// Small files of the program's folder that another program may have written: the usage log "time.dat", the
// scrambled block of the remembered sign-in "WebConfig.dat" (its first 64 bytes) and, as UTF-8, a list value of
// the settings files.

#include "RememberedLogin.h"
#include "SettingsLists.h"
#include "Unicode.h"
#include "UsageTimeLog.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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
    return 0;
}
