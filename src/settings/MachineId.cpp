/*
 * Finds an identifier for the machine, preferring the one stored in the settings file over a fresh
 * look at the network interfaces. The look-up lists the interface folders, sorts them by name, and
 * formats the first address that parses and is not all zero. Nothing here stores the result;
 * SaveStatusSettings does that.
 */
#include "MachineId.h"

#include "FileSystem.h"
#include "ProfileFile.h"
#include "ProgramFolder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

// Six bytes from "aa:bb:cc:dd:ee:ff"; nullopt for anything else.
std::optional<std::array<unsigned, 6>> ParseHardwareAddress(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    std::array<unsigned, 6> bytes{};
    if (text.size() != 17)
        return std::nullopt;
    for (size_t i = 0; i < 6; ++i) {
        // Separators stand just before each pair but the first, at positions 2, 5, 8, 11 and 14.
        if (i > 0 && text[i * 3 - 1] != ':')
            return std::nullopt;
        const std::string pair = text.substr(i * 3, 2);
        // Checking the digits first keeps std::stoul from throwing, and from accepting a sign or a
        // blank.
        if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return std::nullopt;
        bytes[i] = static_cast<unsigned>(std::stoul(pair, nullptr, 16));
    }
    return bytes;
}

} // namespace

CString GetAdapterAddressFrom(const CString& interfacesFolder)
{
    std::vector<CString> names;
    CFileFind find;
    for (bool more = find.FindFile(interfacesFolder); more;) {
        // The call steps to the next entry and tells whether another follows, so the body must
        // still handle the entry when it returns false.
        more = find.FindNextFile();
        if (!find.IsDots() && find.GetFileName() != u"lo")
            names.push_back(find.GetFileName());
    }
    // Folder listings come in no promised order; sorting makes the same set of interfaces give the
    // same choice.
    std::sort(names.begin(), names.end());
    for (const CString& name : names) {
        std::string text;
        if (!ReadWholeFile(PathJoin(PathJoin(interfacesFolder, name), u"address"), text))
            continue;
        const auto bytes = ParseHardwareAddress(text);
        if (!bytes || std::all_of(bytes->begin(), bytes->end(), [](unsigned b) { return b == 0; }))
            continue;
        CString id;
        id.Format(u"%02X-%02X-%02X-%02X-%02X-%02X", (*bytes)[0], (*bytes)[1], (*bytes)[2], (*bytes)[3], (*bytes)[4],
            (*bytes)[5]);
        return id;
    }
    return CString(kUnknownMachineId);
}

CString GetAdapterAddress()
{
    return GetAdapterAddressFrom(u"/sys/class/net");
}

CString GetMachineId()
{
    const CString cached
        = GetPrivateProfileString(kMachineIdSection, kMachineIdKey, u"", ProgramFile(u"StatusSetting.ini"), 0);
    return cached.IsEmpty() ? GetAdapterAddress() : cached;
}
