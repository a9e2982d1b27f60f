// The catalogue's readers of stored and system text: picture id lists and tag texts read back from a catalogue
// file (with the words that several tag texts share), and the mount tables with the fixed drives taken from
// them. The first byte picks the reader, the rest is its text.

#include "CatalogText.h"
#include "ComputerDrives.h"
#include "MountTable.h"
#include "Unicode.h"
#include "VolumeMounts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CString list = Utf8ToCString(text);
    switch (data[0] % 6) {
    case 0: {
        std::vector<int> ids;
        SplitIdList(list, ids);
        for (int id : ids) {
            PicListContains(list, id);
            InsertIdsIntoList(list, u"7|9", id);
            RemoveIdFromList(list, id);
        }
        RemoveIdsFromList(list, ids);
        break;
    }
    case 1: {
        std::vector<CString> words;
        SplitKeywords(list, words);
        EscapeSql(list);
        break;
    }
    case 2:
        for (const MountEntry& entry : ParseMountInfo(text))
            IsOnUnmountedVolume(entry.mountPoint + u"/x", {u"/"}, {entry.mountPoint});
        break;
    case 3:
        ParseFstab(text);
        break;
    case 4: {
        // Tag texts of a selection, one a line.
        std::vector<CString> texts;
        for (int start = 0, end = 0; start <= list.GetLength(); start = end + 1) {
            end = list.Find(u'\n', start);
            if (end < 0)
                end = list.GetLength();
            texts.push_back(list.Mid(start, end - start));
        }
        CommonTagWords(texts);
        break;
    }
    default:
        FixedDriveRootsOf(ParseMountInfo(text), [](const CString& device) { return device.GetLength() % 2 == 0; });
        break;
    }
    return 0;
}
