#pragma once
// The client site that the host gives each component of a page: its container is the page's document, which
// tells the page's cookies and address, and it shows the component's message boxes over the page. The host
// detaches its sites when the page goes; a component that keeps its site then gets E_UNEXPECTED.

#include "ComObject.h"
#include "OleControl.h"

namespace mlt::page_bridge {

// What a site asks of its page.
class IPageDocument {
public:
    virtual CString DocumentCookie() const = 0;
    virtual CString DocumentAddress() const = 0;
    virtual LRESULT ShowMessage(const CString& text, const CString& caption, DWORD type) = 0;

protected:
    ~IPageDocument() = default;
};

class CPageSite : public CComObjectRootEx,
                  public IOleClientSite,
                  public IOleContainer,
                  public IHTMLDocument2,
                  public IDocHostShowUI {
public:
    using ComMap = ::ComMap<ComMapEntry<IOleClientSite>, ComMapEntry<IOleContainer>, ComMapEntry<IHTMLDocument2>,
        ComMapEntry<IDocHostShowUI>>;

    explicit CPageSite(IPageDocument* page) : m_page(page) {}

    void Detach() { m_page = nullptr; }

    // IOleClientSite
    HRESULT GetContainer(IOleContainer** container) override;
    // IHTMLDocument2
    HRESULT get_cookie(BSTR* cookie) override;
    HRESULT get_URL(BSTR* url) override;
    // IDocHostShowUI
    HRESULT ShowMessage(HWND owner, LPOLESTR text, LPOLESTR caption, DWORD type, LPOLESTR helpFile, DWORD helpContext,
        LRESULT* result) override;

private:
    IPageDocument* m_page;
};

} // namespace mlt::page_bridge
