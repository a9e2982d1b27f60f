/*
 * Builds and reads memory blocks that carry a list of file paths, and wraps such a list in a data
 * object. CreateDropFiles writes the layout that ReadPaths parses for DragQueryFileW, so the two
 * must change together. The data object keeps its own copy of the paths and builds a fresh block
 * for each GetData, which the receiver frees through ReleaseStgMedium.
 */
#include "DataObject.h"

#include "ComObject.h"

#include <algorithm>
#include <cstring>

namespace {

// The block's header, as the drop-files format lays it out: where the paths start, the drop point, and whether
// the paths are wide.
struct DropFilesHeader {
    DWORD pFiles = sizeof(DropFilesHeader);
    POINT pt;
    BOOL fNC = FALSE;
    BOOL fWide = TRUE;
};

// The paths of a locked block, read without going past its end.
std::vector<std::u16string_view> ReadPaths(const std::byte* bytes, std::size_t size)
{
    // The views point into the block, so they are valid only while it stays locked. For "a" and
    // "bc" the units are a, 0, b, c, 0, 0: the loop takes 0 to 1, then 2 to 4, and stops at 5,
    // where a zero stands at the start.
    std::vector<std::u16string_view> paths;
    DropFilesHeader header;
    if (size < sizeof header)
        return paths;
    std::memcpy(&header, bytes, sizeof header);
    // An offset beyond the block would make the subtraction below wrap around, and an odd one
    // would misalign the UTF-16 units.
    if (!header.fWide || header.pFiles > size || header.pFiles % sizeof(char16_t) != 0)
        return paths;
    const auto* units = reinterpret_cast<const char16_t*>(bytes + header.pFiles);
    const std::u16string_view all(units, (size - header.pFiles) / sizeof(char16_t));
    for (size_t start = 0; start < all.size();) {
        // Without a closing zero, find returns npos and the path is cut at the block's end.
        const size_t end = std::min(all.find(u'\0', start), all.size());
        if (end == start)
            break;
        paths.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

class CDropFilesDataObject : public CComObjectRootEx, public IDataObject {
public:
    using ComMap = ::ComMap<ComMapEntry<IDataObject>>;

    explicit CDropFilesDataObject(std::vector<CString> paths) : m_paths(std::move(paths)) {}

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!format || !medium)
            return E_INVALIDARG;
        if (format->cfFormat != CF_HDROP || format->dwAspect != DVASPECT_CONTENT)
            return DV_E_FORMATETC;
        // The field is a bit mask, so a caller may accept other media as well.
        if (!(format->tymed & TYMED_HGLOBAL))
            return DV_E_TYMED;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = CreateDropFiles(m_paths);
        medium->pUnkForRelease = nullptr;
        return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::vector<CString> m_paths;
};

} // namespace

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium)
        return;
    // An owner, when set, is responsible for the block, so only one of the two branches may run.
    // The reset afterwards makes a second release of the same medium harmless.
    if (medium->pUnkForRelease)
        medium->pUnkForRelease->Release();
    else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal)
        GlobalFree(medium->hGlobal);
    *medium = STGMEDIUM();
}

HGLOBAL CreateDropFiles(const std::vector<CString>& paths)
{
    std::u16string list;
    for (const CString& path : paths) {
        list += path.Str();
        list += u'\0';
    }
    // This extra zero ends the list. An empty path would look the same to the reader and hide the
    // paths after it.
    list += u'\0';
    const DropFilesHeader header;
    const std::size_t listBytes = list.size() * sizeof(char16_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof header + listBytes);
    auto* bytes = static_cast<std::byte*>(GlobalLock(block));
    if (!bytes)
        return nullptr;
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + sizeof header, list.data(), listBytes);
    GlobalUnlock(block);
    return block;
}

UINT DragQueryFileW(HDROP drop, UINT index, char16_t* buffer, UINT size)
{
    const auto* bytes = static_cast<const std::byte*>(GlobalLock(drop));
    if (!bytes)
        return 0;
    const std::vector<std::u16string_view> paths = ReadPaths(bytes, GlobalSize(drop));
    UINT result = 0;
    if (index == 0xFFFFFFFF) {
        result = static_cast<UINT>(paths.size());
    } else if (index < paths.size()) {
        const std::u16string_view path = paths[index];
        if (!buffer) {
            result = static_cast<UINT>(path.size());
        } else if (size > 0) {
            // Room is kept for the terminator: a path of 6 units and a size of 4 give 3 units, a
            // zero and the result 3. The test for size above 0 keeps size - 1 from wrapping.
            result = static_cast<UINT>(std::min<std::size_t>(path.size(), size - 1));
            std::copy_n(path.data(), result, buffer);
            buffer[result] = 0;
        }
    }
    // Unlocking waits until the copy is done, because the path views refer to the locked memory.
    GlobalUnlock(drop);
    return result;
}

HRESULT CreateDropFilesDataObject(const std::vector<CString>& paths, IDataObject** result)
{
    return CComObjectNoLock<CDropFilesDataObject>::CreateInstance(
        IID_IDataObject, reinterpret_cast<void**>(result), paths);
}
