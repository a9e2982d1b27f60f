#pragma once
// A page for a control created outside the page host: its cookies, its address and the message boxes shown
// over it.

#include "ComObject.h"
#include "OleControl.h"
#include "Unicode.h"

#include <string>
#include <vector>

namespace mlt::test {

class CFakePage : public CComObjectRootEx,
                  public IOleClientSite,
                  public IOleContainer,
                  public IHTMLDocument2,
                  public IDocHostShowUI {
public:
    using ComMap = ::ComMap<ComMapEntry<IOleClientSite>, ComMapEntry<IOleContainer>, ComMapEntry<IHTMLDocument2>,
        ComMapEntry<IDocHostShowUI>>;

    HRESULT GetContainer(IOleContainer** container) override
    {
        IOleContainer* document = this;
        document->AddRef();
        *container = document;
        return S_OK;
    }
    HRESULT get_cookie(BSTR* cookie) override
    {
        *cookie = CComBSTR(Utf8ToCString(cookieText).View()).Detach();
        return S_OK;
    }
    HRESULT get_URL(BSTR* url) override
    {
        *url = CComBSTR(Utf8ToCString(address).View()).Detach();
        return S_OK;
    }
    HRESULT ShowMessage(HWND, LPOLESTR text, LPOLESTR caption, DWORD type, LPOLESTR, DWORD, LRESULT* result) override
    {
        messages.push_back(WideToUtf8(caption) + ": " + WideToUtf8(text) + " (" + std::to_string(type) + ")");
        *result = IDOK;
        return S_OK;
    }

    std::string cookieText;
    std::string address = "http://www.mirelto.com/upload.htm";
    std::vector<std::string> messages;
};

} // namespace mlt::test
