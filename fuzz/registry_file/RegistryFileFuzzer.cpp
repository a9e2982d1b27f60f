// The registry file is read from disk, where anything may have been written into it.

#include "Guid.h"
#include "RegistryTree.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Visit(const mlt::com::RegistryNode& node)
{
    for (const mlt::com::RegistryValue& value : node.Values())
        static_cast<void>(GuidFromString(value.text));
    for (const auto& child : node.Children())
        Visit(*child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto tree = mlt::com::RegistryFromText(text);
    if (!tree)
        return 0;
    for (const auto& root : tree->Roots())
        Visit(*root);
    // What was read must read back the same.
    const std::string written = mlt::com::RegistryToText(*tree);
    const auto again = mlt::com::RegistryFromText(written);
    if (!again || mlt::com::RegistryToText(*again) != written)
        __builtin_trap();
    return 0;
}
