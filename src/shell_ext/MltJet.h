#pragma once
// CMltJet: the picture search item of the file manager's context menu and the WebPicSearch method of web pages.
// Both open the search service's result page for the picture in the desktop's browser.

#include "ComObject.h"
#include "DispatchImpl.h"
#include "MltShellTypeLib.h"
#include "ShellExtensions.h"

class CMltJet : public CComObjectRootEx,
                public IDispatchImpl<IMltJet, kIMltJetInfo>,
                public IShellExtInit,
                public IContextMenu {
public:
    using ComMap = ::ComMap<ComMapEntry<IMltJet>, ComMapEntry<IDispatch, IMltJet>, ComMapEntry<IShellExtInit>,
        ComMapEntry<IContextMenu>>;

    // The menu item's text, which is also its verb and its help text.
    static constexpr const char16_t* kMenuText = u"Mirelto明星搜";

    static const CLSID& GetObjectCLSID() { return CLSID_MltJet; }
    static HRESULT UpdateRegistry(BOOL registering);

    // IShellExtInit
    HRESULT Initialize(LPCITEMIDLIST folder, IDataObject* dataObject, HKEY progIdKey) override;

    // IContextMenu
    HRESULT QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags) override;
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) override;
    HRESULT GetCommandString(UINT_PTR commandOffset, UINT type, UINT* reserved, char* name, UINT size) override;

    // IMltJet
    HRESULT WebPicSearch(BSTR bstrUrl, BSTR bstrImgSrc) override;

    virtual HRESULT OpenSearchPage(BSTR encodedUrl, BSTR encodedPicture);

private:
    char16_t m_path[MAX_PATH] = {};
    std::int32_t m_isPicture = 0;
};

// True when the last three characters of the path, lower-cased, are one of the picture extensions; a '.' among
// them ends the look early, so "notes.js" matches nothing while "image.jpeg" matches through "peg".
bool HasPictureExtension(const char16_t* path);
