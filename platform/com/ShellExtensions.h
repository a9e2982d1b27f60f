#pragma once
// The interfaces through which a file manager extends its context menu: the handler is initialised with the
// selected files, adds its items to the menu, describes them, and carries out the one chosen.

#include "DataObject.h"
#include "Menu.h"
#include "Registry.h"

// {000214E8-0000-0000-C000-000000000046}
inline constexpr IID IID_IShellExtInit{0x000214E8, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {000214E4-0000-0000-C000-000000000046}
inline constexpr IID IID_IContextMenu{0x000214E4, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// A folder in the file manager's namespace; the handlers here never look at it.
struct ITEMIDLIST;
using LPCITEMIDLIST = const ITEMIDLIST*;

class IShellExtInit : public IUnknown {
public:
    static constexpr const IID& kIid = IID_IShellExtInit;

    virtual HRESULT Initialize(LPCITEMIDLIST folder, IDataObject* dataObject, HKEY progIdKey) = 0;

protected:
    ~IShellExtInit() = default;
};

constexpr UINT CMF_NORMAL = 0x0;
constexpr UINT CMF_DEFAULTONLY = 0x1;

constexpr UINT GCS_VERBA = 0x0;
constexpr UINT GCS_HELPTEXTA = 0x1;
constexpr UINT GCS_VALIDATEA = 0x2;
constexpr UINT GCS_UNICODE = 0x4;
constexpr UINT GCS_VERBW = GCS_VERBA | GCS_UNICODE;
constexpr UINT GCS_HELPTEXTW = GCS_HELPTEXTA | GCS_UNICODE;

struct CMINVOKECOMMANDINFO {
    DWORD cbSize = sizeof(CMINVOKECOMMANDINFO);
    DWORD fMask = 0;
    HWND hwnd = nullptr;
    // A verb text, or a command offset made with MAKEINTRESOURCEA.
    const char* lpVerb = nullptr;
    const char* lpParameters = nullptr;
    const char* lpDirectory = nullptr;
    int nShow = 0;
};

inline const char* MAKEINTRESOURCEA(UINT_PTR offset)
{
    return reinterpret_cast<const char*>(offset);
}

class IContextMenu : public IUnknown {
public:
    static constexpr const IID& kIid = IID_IContextMenu;

    // Adds the handler's items at index with ids from firstId on; the result's code is the number of ids used.
    virtual HRESULT QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags) = 0;
    virtual HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) = 0;
    // Copies the verb or help text of an item into name (UTF-16 when type has GCS_UNICODE, else narrow text).
    virtual HRESULT GetCommandString(UINT_PTR commandOffset, UINT type, UINT* reserved, char* name, UINT size) = 0;

protected:
    ~IContextMenu() = default;
};
