#pragma once
// The resources of one deliverable as the resource compiler writes them: string table, dialog templates,
// bitmaps (PNG), animations (GIF) and cursors (PNG with a hot spot), each addressed by numeric id. The window
// layer reads them through the module handle of the running deliverable; nothing here needs a window system.

#include "StringTable.h"
#include "WinTypes.h"

#include <span>
#include <string_view>

enum class ResourceKind { Bitmap, Gif, Cursor };

struct BinaryResource {
    ResourceKind kind;
    UINT id;
    std::span<const unsigned char> bytes;
    POINT hotSpot; // cursors only
};

// One control of a dialog template; positions and sizes in dialog units.
struct DialogItemTemplate {
    UINT id;
    std::u16string_view className;
    std::u16string_view text;
    UINT imageId; // a static's bitmap, 0 for none
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
};

struct DialogTemplate {
    UINT id;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    std::u16string_view caption;
    std::u16string_view fontName;
    WORD pointSize;
    std::span<const DialogItemTemplate> items;
};

class CResourceModule {
public:
    // Every span sorted by (kind, id) or id, as the resource compiler writes them.
    constexpr CResourceModule(
        const CStringTable& strings, std::span<const BinaryResource> binaries, std::span<const DialogTemplate> dialogs)
        : m_strings(strings),
          m_binaries(binaries),
          m_dialogs(dialogs)
    {}

    const CStringTable& Strings() const { return m_strings; }
    const BinaryResource* FindBinary(ResourceKind kind, UINT id) const;
    const DialogTemplate* FindDialog(UINT id) const;

private:
    const CStringTable& m_strings;
    std::span<const BinaryResource> m_binaries;
    std::span<const DialogTemplate> m_dialogs;
};

// The program's resources (library mlt_resources).
const CResourceModule& ProgramResourceModule();
