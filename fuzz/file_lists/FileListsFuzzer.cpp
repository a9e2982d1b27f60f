// File lists come from other programs: the file manager's clipboard and drags, and drop-files blocks. The same
// bytes are read as each kind of list.

#include "FileList.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<CString> paths = mlt::gui::ParseUriList(text);
    static_cast<void>(mlt::gui::ParseCopiedFiles(text));
    static_cast<void>(mlt::gui::ParseDropFilesBlock(std::span(reinterpret_cast<const std::byte*>(data), size)));
    // What was read can be written and read again.
    static_cast<void>(mlt::gui::ParseUriList(mlt::gui::MakeUriList(paths)));
    static_cast<void>(mlt::gui::ParseDropFilesBlock(mlt::gui::MakeDropFilesBlock(paths)));
    return 0;
}
