#pragma once
// CMltWebUploadCtrl: the upload control that a page of the picture service creates. It has no properties,
// fires no events and draws nothing; the page calls ShowUI to run one upload visit. The control reads the
// page's cookies and address through the client site its host gives it.

#include "ComObject.h"
#include "DispatchImpl.h"
#include "MltWebUploadTypeLib.h"
#include "OleControl.h"

#include <string>
#include <string_view>

// Results of BuildAuthString.
constexpr int kAuthStringBuilt = 0;
constexpr int kNoUserSignedIn = 1;

class CMltWebUploadCtrl : public CComObjectRootEx,
                          public IDispatchImpl<DMltWebUpload, kDMltWebUploadInfo>,
                          public IOleObject {
public:
    using ComMap = ::ComMap<ComMapEntry<DMltWebUpload>, ComMapEntry<IDispatch, DMltWebUpload>, ComMapEntry<IOleObject>>;

    static const CLSID& GetObjectCLSID() { return CLSID_MltWebUploadCtrl; }
    // Registers the control class (user type name string 1, toolbox bitmap 3, apartment threading, miscellaneous
    // status 132497, the type library 1.0) and its ProgID, or removes both.
    static HRESULT UpdateRegistry(BOOL registering);

    // _DMltWebUpload
    HRESULT ShowUI() override;
    HRESULT GetVersion(BSTR* version) override;

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT GetClientSite(IOleClientSite** site) override;

    // Reads the page's document.cookie into the cookie text; a failing call leaves the text as it was.
    HRESULT ReadDocumentCookie();
    // CookieValue of the cookie text.
    std::string GetCookieValue(std::string_view key) const;
    // Fills g_userId and g_authString from the page's cookies: kAuthStringBuilt, or kNoUserSignedIn.
    int BuildAuthString();
    // The browser's proxy into the XML-RPC client's proxy settings; none when it names no "host:port".
    static void ReadProxySetting();
    // Whether the page that holds the control lies under the service's host.
    bool IsPageTrusted() const;

    const std::string& CookieText() const { return m_cookieText; }

private:
    HRESULT GetDocument(CComPtr<IHTMLDocument2>& document) const;
    // A message box over the page, titled with the product's name: the button pressed.
    LRESULT ShowMessage(const CString& text, UINT type) const;

    CComPtr<IOleClientSite> m_site;
    std::string m_cookieText;
};
