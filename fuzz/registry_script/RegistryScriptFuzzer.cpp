// Registry scripts come inside the component libraries that regsvr is pointed at.

#include "RegistryScript.h"
#include "Unicode.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CString script = Utf8ToCString(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::map<CString, CString> replacements = {{u"MODULE", u"/opt/it's %MODULE%/x.so"}};
    static_cast<void>(mlt::com::ParseRegistryScript(script.View(), replacements));
    return 0;
}
