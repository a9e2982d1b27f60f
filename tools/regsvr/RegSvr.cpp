// regsvr: registers a component library into the registry, or unregisters it, by calling its exported
// DllRegisterServer or DllUnregisterServer.
//
//     regsvr [-u] [-s] <library>
//
// -u unregisters, -s reports nothing. Exit status: 0 done, 1 wrong arguments, 3 the library cannot be loaded,
// 4 it is not a component library, 5 its registration failed.

#include "ServerLibrary.h"
#include "Unicode.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace {

constexpr int kDone = 0;
constexpr int kWrongArguments = 1;
constexpr int kCannotLoad = 3;
constexpr int kNoEntryPoint = 4;
constexpr int kRegistrationFailed = 5;

bool IsOption(std::string_view argument, char letter)
{
    return argument.size() == 2 && (argument[0] == '-' || argument[0] == '/')
        && (argument[1] == letter || argument[1] == letter - 'a' + 'A');
}

} // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    bool silent = false;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        if (IsOption(argv[i], 'u'))
            unregister = true;
        else if (IsOption(argv[i], 's'))
            silent = true;
        else
            paths.push_back(argv[i]);
    }
    if (paths.size() != 1) {
        std::fprintf(stderr, "usage: regsvr [-u] [-s] <library>\n");
        return kWrongArguments;
    }
    const char* path = paths.front();

    CServerLibrary library;
    if (const HRESULT hr = library.Load(Utf8ToCString(path)); FAILED(hr)) {
        if (!silent)
            std::fprintf(stderr, "regsvr: %s: %s\n", path, library.Error().c_str());
        return hr == CO_E_ERRORINDLL ? kNoEntryPoint : kCannotLoad;
    }
    const char* entryPoint = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const HRESULT hr = unregister ? library.UnregisterServer() : library.RegisterServer();
    if (FAILED(hr)) {
        if (!silent)
            std::fprintf(stderr, "regsvr: %s in %s failed (0x%08X)\n", entryPoint, path, static_cast<unsigned>(hr));
        return kRegistrationFailed;
    }
    if (!silent)
        std::printf("%s in %s succeeded.\n", entryPoint, path);
    return kDone;
}
