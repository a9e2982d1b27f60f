// The file manager's side of the picture search entry. The desktop entry runs
//
//     MltShellHost <library> <file>...
//
// which loads the library, hands it the selected files as the file manager's data object, asks the handler for
// its menu items and, when it offers its item, carries it out. Exit status: 0 when the item was carried out, 1 when
// the handler offered nothing for these files, 2 when the library or its class could not be used.

#include "ComPtr.h"
#include "DataObject.h"
#include "Log.h"
#include "MltShellTypeLib.h"
#include "ServerLibrary.h"
#include "ShellExecute.h"
#include "ShellExtensions.h"
#include "Unicode.h"

#include <memory>
#include <vector>

namespace {

constexpr int kInvoked = 0;
constexpr int kNothingOffered = 1;
constexpr int kUnusable = 2;

// The first command id the host gives the handler's items.
constexpr UINT kFirstCommandId = 1;
constexpr UINT kLastCommandId = 0x7FFF;

struct MenuDestroyer {
    void operator()(MenuHandleTag* menu) const { DestroyMenu(menu); }
};
using CMenuHandle = std::unique_ptr<MenuHandleTag, MenuDestroyer>;

int Fail(const char* what, HRESULT hr)
{
    LogError("MltShellHost: %s (0x%08X)", what, static_cast<unsigned>(hr));
    return kUnusable;
}

int RunHandler(const CServerLibrary& library, const std::vector<CString>& files)
{
    CComPtr<IClassFactory> factory;
    if (const HRESULT hr = library.GetClassObject(CLSID_MltJet, IID_IClassFactory, factory.ReceiveVoid()); FAILED(hr))
        return Fail("the library does not serve the picture search class", hr);
    CComPtr<IShellExtInit> extension;
    if (const HRESULT hr = factory->CreateInstance(nullptr, IID_IShellExtInit, extension.ReceiveVoid()); FAILED(hr))
        return Fail("the handler cannot be created", hr);
    CComPtr<IContextMenu> contextMenu;
    if (const HRESULT hr = extension.QueryInterface(contextMenu); FAILED(hr))
        return Fail("the handler has no context menu", hr);

    CComPtr<IDataObject> selection;
    if (const HRESULT hr = CreateDropFilesDataObject(files, selection.Receive()); FAILED(hr))
        return Fail("the selection cannot be handed over", hr);
    if (FAILED(extension->Initialize(nullptr, selection, nullptr)))
        return kNothingOffered;

    const CMenuHandle menu(CreatePopupMenu());
    const HRESULT added = contextMenu->QueryContextMenu(menu.get(), 0, kFirstCommandId, kLastCommandId, CMF_NORMAL);
    if (FAILED(added) || (added & 0xFFFF) == 0 || GetMenuItemCount(menu.get()) < 1)
        return kNothingOffered;

    CMINVOKECOMMANDINFO command;
    command.lpVerb = MAKEINTRESOURCEA(GetMenuItemID(menu.get(), 0) - kFirstCommandId);
    command.nShow = SW_SHOWNORMAL;
    if (const HRESULT hr = contextMenu->InvokeCommand(&command); FAILED(hr))
        return Fail("the handler refused its own item", hr);
    return kInvoked;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        LogError("usage: MltShellHost <library> <file>...");
        return kUnusable;
    }
    CServerLibrary library;
    if (const HRESULT hr = library.Load(Utf8ToCString(argv[1])); FAILED(hr)) {
        LogError("MltShellHost: %s", library.Error().c_str());
        return kUnusable;
    }
    std::vector<CString> files;
    for (int i = 2; i < argc; ++i)
        files.push_back(Utf8ToCString(argv[i]));
    return RunHandler(library, files);
}
