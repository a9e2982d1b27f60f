// The XML reader over files anyone may have written or sent: the settings file and downloaded task lists. The
// input's first line holds the names the walk asks for, separated by blanks; the rest is the file.

#include "FuzzInputFile.h"
#include "Unicode.h"
#include "XmlDocument.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

std::vector<CString> SplitNames(std::string_view line)
{
    std::vector<CString> names;
    while (!line.empty()) {
        const std::string_view name = line.substr(0, line.find(' '));
        names.push_back(Utf8ToCString(name));
        line.remove_prefix(std::min(line.size(), name.size() + 1));
    }
    return names;
}

void ReadAttributes(const CXmlDocument& document, int position, const std::vector<CString>& names)
{
    for (const CString& name : names)
        static_cast<void>(document.GetAttribAt(position, name));
}

// Down the first children, then along the elements of the level reached, asking for every name at each step.
void Walk(CXmlDocument& document, const std::vector<CString>& names)
{
    while (document.FindChildElem()) {
        for (const CString& name : names)
            static_cast<void>(document.GetChildAttrib(name));
        document.IntoElem();
    }
    for (const CString& name : names) {
        while (document.FindElem(name)) {
            while (document.FindChildElem(name))
                static_cast<void>(document.GetChildAttrib(name));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = std::min(input.find('\n'), input.size());
    const std::vector<CString> names = SplitNames(input.substr(0, lineEnd));
    static const CFuzzInputFile file("xml_document");
    file.Write(input.substr(std::min(lineEnd + 1, input.size())));

    CXmlDocument document;
    document.SetDoc(nullptr);
    const BOOL wellFormed = document.Load(Utf8ToCString(file.Path()));
    // Only a well-formed document leaves the conversion report alone in the error text.
    if (wellFormed != (document.GetError().Find(u", ") < 0))
        __builtin_trap();
    for (int position = 0; position <= static_cast<int>(size) / 2 + 2; ++position)
        ReadAttributes(document, position, names);
    Walk(document, names);
    return 0;
}
