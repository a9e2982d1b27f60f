#pragma once
// Data handed from one party to another in an agreed format: here the list of files a file manager hands to a
// context-menu handler (the "drop files" format in a memory block).

#include "CString.h"
#include "GlobalMemory.h"
#include "Unknown.h"

#include <vector>

// {0000010E-0000-0000-C000-000000000046}
inline constexpr IID IID_IDataObject{0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

using CLIPFORMAT = WORD;
constexpr CLIPFORMAT CF_HDROP = 15;
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD TYMED_HGLOBAL = 1;

struct FORMATETC {
    CLIPFORMAT cfFormat = 0;
    void* ptd = nullptr;
    DWORD dwAspect = DVASPECT_CONTENT;
    LONG lindex = -1;
    DWORD tymed = TYMED_HGLOBAL;
};

struct STGMEDIUM {
    DWORD tymed = 0;
    HGLOBAL hGlobal = nullptr;
    // When set, releasing the medium releases this instead of freeing the block.
    IUnknown* pUnkForRelease = nullptr;
};

void ReleaseStgMedium(STGMEDIUM* medium);

class IDataObject : public IUnknown {
public:
    static constexpr const IID& kIid = IID_IDataObject;

    // Fills the medium with a new copy of the data, which the caller releases (ReleaseStgMedium).
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;

protected:
    ~IDataObject() = default;
};

// A new block listing the paths: a header, then the UTF-16 paths, each ending with a zero, and one more zero after
// the last.
HGLOBAL CreateDropFiles(const std::vector<CString>& paths);
// With index 0xFFFFFFFF, the number of paths. Otherwise the length of the path at index (without terminator)
// when buffer is null, or the units copied into buffer (at most size - 1, then a zero). 0 for a bad index or
// handle.
UINT DragQueryFileW(HDROP drop, UINT index, char16_t* buffer, UINT size);

// A data object that offers the paths in the drop-files format, as a file manager hands over its selection.
HRESULT CreateDropFilesDataObject(const std::vector<CString>& paths, IDataObject** result);
