#pragma once
// What a control embedded in a web page reaches of its page, in the shapes a browser gives it: the host hands
// the control a client site (IOleObject::SetClientSite); the site's container is the page's document, which
// tells the page's cookies and address; and the site may answer IDocHostShowUI, through which the host shows
// the message boxes of its page and the page's controls. Only the members the components use are declared.

#include "DialogResults.h"
#include "Dispatch.h"

// {00000112-0000-0000-C000-000000000046}
inline constexpr IID IID_IOleObject{0x00000112, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000118-0000-0000-C000-000000000046}
inline constexpr IID IID_IOleClientSite{0x00000118, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {0000011B-0000-0000-C000-000000000046}
inline constexpr IID IID_IOleContainer{0x0000011B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {332C4425-26CB-11D0-B483-00C04FD90119}
inline constexpr IID IID_IHTMLDocument2{0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
// {CB5BDC81-93C1-11CF-8F20-00805F2CD064}
inline constexpr IID IID_IObjectSafety{0xCB5BDC81, 0x93C1, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};
// {C4D244B0-D43E-11CF-893B-00AA00BDCE1A}
inline constexpr IID IID_IDocHostShowUI{0xC4D244B0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};

// Message box kinds and answers: DialogResults.h.

class IOleContainer : public IUnknown {
public:
    static constexpr const IID& kIid = IID_IOleContainer;

protected:
    ~IOleContainer() = default;
};

class IOleClientSite : public IUnknown {
public:
    static constexpr const IID& kIid = IID_IOleClientSite;

    virtual HRESULT GetContainer(IOleContainer** container) = 0;

protected:
    ~IOleClientSite() = default;
};

class IOleObject : public IUnknown {
public:
    static constexpr const IID& kIid = IID_IOleObject;

    // A null site takes the control out of its page.
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;

protected:
    ~IOleObject() = default;
};

// The page's document, as the page's own script sees it.
class IHTMLDocument2 : public IUnknown {
public:
    static constexpr const IID& kIid = IID_IHTMLDocument2;

    // "name=value; name=value" of the cookies the page's script can read.
    virtual HRESULT get_cookie(BSTR* cookie) = 0;
    // The page's address.
    virtual HRESULT get_URL(BSTR* url) = 0;

protected:
    ~IHTMLDocument2() = default;
};

class IDocHostShowUI : public IUnknown {
public:
    static constexpr const IID& kIid = IID_IDocHostShowUI;

    // Shows a message box over the page and waits for it; S_OK with the button in result when the host showed
    // it, S_FALSE when the host leaves it to the caller.
    virtual HRESULT ShowMessage(
        HWND owner, LPOLESTR text, LPOLESTR caption, DWORD type, LPOLESTR helpFile, DWORD helpContext, LRESULT* result)
        = 0;

protected:
    ~IDocHostShowUI() = default;
};

// Safety options of IObjectSafety.
constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x1;
constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_DATA = 0x2;

// How an object declares itself safe, interface by interface, where it is not registered in the safe categories:
// a browser asks before it lets a page's script call the interface.
class IObjectSafety : public IUnknown {
public:
    static constexpr const IID& kIid = IID_IObjectSafety;

    // The options the object supports for the interface and those in force; E_NOINTERFACE when it makes no
    // promise for it.
    virtual HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD* supportedOptions, DWORD* enabledOptions) = 0;
    // S_OK when the object takes the options in mask as given in enabled; E_FAIL or E_NOINTERFACE when it
    // cannot promise them.
    virtual HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD optionSetMask, DWORD enabledOptions) = 0;

protected:
    ~IObjectSafety() = default;
};
