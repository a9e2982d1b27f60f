#pragma once
// Component categories: what a class declares about itself beyond its interfaces, such as being safe to script
// from a web page. Categories and the classes that implement them are recorded in the registry stand-in:
//
//     HKCR\Component Categories\{catid}       value "409" (the locale, hexadecimal) = description
//     HKCR\CLSID\{clsid}\Implemented Categories\{catid}
//
// The manager is served by the platform itself, not by a registered library.

#include "Dispatch.h"

using CATID = GUID;
using REFCATID = const GUID&;

// {0002E005-0000-0000-C000-000000000046}
inline constexpr CLSID CLSID_StdComponentCategoriesMgr{
    0x0002E005, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {0002E012-0000-0000-C000-000000000046}
inline constexpr IID IID_ICatRegister{0x0002E012, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {0002E013-0000-0000-C000-000000000046}
inline constexpr IID IID_ICatInformation{0x0002E013, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {7DD95801-9882-11CF-9FA9-00AA006C42C4}
inline constexpr CATID CATID_SafeForScripting{
    0x7DD95801, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
// {7DD95802-9882-11CF-9FA9-00AA006C42C4}
inline constexpr CATID CATID_SafeForInitializing{
    0x7DD95802, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};

struct CATEGORYINFO {
    CATID catid;
    LCID lcid = 0;
    OLECHAR szDescription[128] = {};
};

class ICatRegister : public IUnknown {
public:
    static constexpr const IID& kIid = IID_ICatRegister;

    virtual HRESULT RegisterCategories(ULONG count, CATEGORYINFO* categories) = 0;
    virtual HRESULT UnRegisterCategories(ULONG count, CATID* categories) = 0;
    virtual HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) = 0;
    // Removes the class's entries and, once the last one is gone, its list of categories.
    virtual HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) = 0;

protected:
    ~ICatRegister() = default;
};

class ICatInformation : public IUnknown {
public:
    static constexpr const IID& kIid = IID_ICatInformation;

    // S_OK when the class implements every category of the list (the required list is not kept here and must
    // be empty), S_FALSE when it does not.
    virtual HRESULT IsClassOfCategories(
        REFCLSID clsid, ULONG implementedCount, const CATID* implemented, ULONG requiredCount, const CATID* required)
        = 0;

protected:
    ~ICatInformation() = default;
};

// The manager, answering ICatRegister and ICatInformation.
HRESULT CreateComponentCategoriesManager(REFIID riid, void** result);
