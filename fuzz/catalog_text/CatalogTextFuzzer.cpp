// The catalogue's readers of stored and system text: picture id lists and tag texts read back from a catalogue
// file, and the mount tables. The first byte picks the reader, the rest is its text.

#include "MountTable.h"
#include "PictureCatalog.h"
#include "Unicode.h"
#include "VolumeMounts.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CString list = Utf8ToCString(text);
    switch (data[0] % 4) {
    case 0: {
        std::vector<int> ids;
        CPictureCatalog::SplitIdList(list, ids);
        for (int id : ids) {
            CPictureCatalog::PicListContains(list, id);
            CPictureCatalog::InsertIdsIntoList(list, u"7|9", id);
            CPictureCatalog::RemoveIdFromList(list, id);
        }
        break;
    }
    case 1: {
        std::vector<CString> words;
        CPictureCatalog::SplitKeywords(list, words);
        CPictureCatalog::EscapeSql(list);
        break;
    }
    case 2:
        for (const MountEntry& entry : ParseMountInfo(text))
            IsOnUnmountedVolume(entry.mountPoint + u"/x", {u"/"}, {entry.mountPoint});
        break;
    default:
        ParseFstab(text);
        break;
    }
    return 0;
}
