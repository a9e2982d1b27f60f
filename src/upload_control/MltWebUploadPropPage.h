#pragma once
// The control's property page class. The page exchanges no properties (the control has none of its own); the
// class is registered and can be created so that property frames find it.

#include "ComObject.h"
#include "MltWebUploadTypeLib.h"

class CMltWebUploadPropPage : public CComObjectRootEx, public IUnknown {
public:
    using ComMap = ::ComMap<ComMapEntry<IUnknown>>;

    static const CLSID& GetObjectCLSID() { return CLSID_MltWebUploadPropPage; }
    // Registers the page class with type name string 5, or removes it.
    static HRESULT UpdateRegistry(BOOL registering);
};
