/*
 * Answers a component's questions about the page around it by passing them to an IPageDocument.
 * One object plays site, container and document, so a component that goes from one to the next
 * stays here. Detach clears m_page, and each method checks it before use.
 */
#include "PageSite.h"

namespace mlt::page_bridge {

namespace {

HRESULT ReturnText(const CString& text, BSTR* result)
{
    // The caller owns the returned string and frees it.
    if (!result)
        return E_POINTER;
    *result = SysAllocString(text.GetString());
    return S_OK;
}

} // namespace

HRESULT CPageSite::GetContainer(IOleContainer** container)
{
    if (!container)
        return E_POINTER;
    *container = nullptr;
    if (!m_page)
        return E_UNEXPECTED;
    // The site is the page's document, and the document is the container.
    IOleContainer* document = this;
    // The reference belongs to the caller, who must release it.
    document->AddRef();
    *container = document;
    return S_OK;
}

HRESULT CPageSite::get_cookie(BSTR* cookie)
{
    if (!m_page)
        return E_UNEXPECTED;
    return ReturnText(m_page->DocumentCookie(), cookie);
}

HRESULT CPageSite::get_URL(BSTR* url)
{
    if (!m_page)
        return E_UNEXPECTED;
    return ReturnText(m_page->DocumentAddress(), url);
}

HRESULT CPageSite::ShowMessage(HWND /*owner*/, LPOLESTR text, LPOLESTR caption, DWORD type, LPOLESTR /*helpFile*/,
    DWORD /*helpContext*/, LRESULT* result)
{
    if (!m_page)
        return E_UNEXPECTED;
    // The box may let the page be left while it is open, so m_page is not touched after this call.
    const LRESULT pressed = m_page->ShowMessage(CString(text ? text : u""), CString(caption ? caption : u""), type);
    if (result)
        *result = pressed;
    // S_OK tells the component that the host has shown the message.
    return S_OK;
}

} // namespace mlt::page_bridge
