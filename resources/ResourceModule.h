#pragma once
// The resources of one deliverable as the resource compiler writes them: string table, dialog templates, menus,
// accelerator tables, bitmaps (PNG), animations (GIF), cursors (PNG with a hot spot), icons (ICO) and the
// program's own PNG and ICO data, each addressed by numeric id. The window layer reads them through the module
// handle of the running deliverable; nothing here needs a window system.

#include "StringTable.h"
#include "WinTypes.h"

#include <span>
#include <string_view>

// Icon: a window or list icon (an ICO file). Png and Ico: data of those kinds that the program reads itself.
// Wave: a sound (a RIFF WAVE file).
enum class ResourceKind { Bitmap, Gif, Cursor, Icon, Png, Ico, Wave };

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
    std::u16string_view className; // empty: the dialog class "#32770"
};

// A menu's items in order, each level's items after the pop-up item that opens it; the last item of a level
// carries kMenuTemplateEnd. Flags are the menu item flags (grey 0x01, checked 0x08, pop-up 0x10, separator
// 0x800, breaks 0x20 and 0x40).
constexpr WORD kMenuTemplateEnd = 0x0080;

struct MenuItemTemplate {
    WORD flags;
    UINT id;
    std::u16string_view text;
};

struct MenuTemplate {
    UINT id;
    std::span<const MenuItemTemplate> items;
};

// One accelerator: a virtual key with its modifiers (flags FVIRTKEY 0x01, FSHIFT 0x04, FCONTROL 0x08, FALT 0x10),
// or a character, and the command it gives.
struct AcceleratorTemplate {
    BYTE flags;
    WORD key;
    WORD command;
};

struct AcceleratorTableTemplate {
    UINT id;
    std::span<const AcceleratorTemplate> entries;
};

class CResourceModule {
public:
    // Every span sorted by (kind, id) or id, as the resource compiler writes them.
    constexpr CResourceModule(const CStringTable& strings, std::span<const BinaryResource> binaries,
        std::span<const DialogTemplate> dialogs, std::span<const MenuTemplate> menus = {},
        std::span<const AcceleratorTableTemplate> accelerators = {})
        : m_strings(strings),
          m_binaries(binaries),
          m_dialogs(dialogs),
          m_menus(menus),
          m_accelerators(accelerators)
    {}

    const CStringTable& Strings() const { return m_strings; }
    const BinaryResource* FindBinary(ResourceKind kind, UINT id) const;
    const DialogTemplate* FindDialog(UINT id) const;
    const MenuTemplate* FindMenu(UINT id) const;
    const AcceleratorTableTemplate* FindAccelerators(UINT id) const;

private:
    const CStringTable& m_strings;
    std::span<const BinaryResource> m_binaries;
    std::span<const DialogTemplate> m_dialogs;
    std::span<const MenuTemplate> m_menus;
    std::span<const AcceleratorTableTemplate> m_accelerators;
};

// The program's resources (library mlt_resources).
const CResourceModule& ProgramResourceModule();
// The upload control's resources (library mlt_resources_upload_control).
const CResourceModule& UploadControlResourceModule();
