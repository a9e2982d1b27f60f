#pragma once
// The type library MLTWEBUPLOADLib: the control class MltWebUpload, its dispatch interface _DMltWebUpload
// (ShowUI, GetVersion) and its event interface _DMltWebUploadEvents, which has no events.

#include "TypeLibrary.h"

// {B0C9A90C-32E7-4574-A3E0-F3B60A9AAA81}
inline constexpr GUID LIBID_MLTWEBUPLOADLib{
    0xB0C9A90C, 0x32E7, 0x4574, {0xA3, 0xE0, 0xF3, 0xB6, 0x0A, 0x9A, 0xAA, 0x81}};
// {4623F9E9-9E04-4165-BC4E-F22C2B755B02}
inline constexpr CLSID CLSID_MltWebUploadCtrl{
    0x4623F9E9, 0x9E04, 0x4165, {0xBC, 0x4E, 0xF2, 0x2C, 0x2B, 0x75, 0x5B, 0x02}};
// {89E4A607-8F54-4D66-A058-416CDE94900A}
inline constexpr IID DIID_DMltWebUpload{0x89E4A607, 0x8F54, 0x4D66, {0xA0, 0x58, 0x41, 0x6C, 0xDE, 0x94, 0x90, 0x0A}};
// {76517588-79A6-48BA-BAA0-43C73F3347D9}
inline constexpr IID DIID_DMltWebUploadEvents{
    0x76517588, 0x79A6, 0x48BA, {0xBA, 0xA0, 0x43, 0xC7, 0x3F, 0x33, 0x47, 0xD9}};
// {19494E96-4ADA-455C-9DB2-561D6E03673D}
inline constexpr CLSID CLSID_MltWebUploadPropPage{
    0x19494E96, 0x4ADA, 0x455C, {0x9D, 0xB2, 0x56, 0x1D, 0x6E, 0x03, 0x67, 0x3D}};

inline constexpr const char16_t* kMltWebUploadProgId = u"MLTWEBUPLOAD.MltWebUploadCtrl.1";

// The dispatch interface _DMltWebUpload as the control implements it.
class DMltWebUpload : public IDispatch {
public:
    static constexpr const IID& kIid = DIID_DMltWebUpload;

    // Dispatch id 1: one upload visit; returns when the panel closes.
    virtual HRESULT ShowUI() = 0;
    // Dispatch id 2: "1.0.1.2".
    virtual HRESULT GetVersion(BSTR* version) = 0;

protected:
    ~DMltWebUpload() = default;
};

extern const InterfaceInfo kDMltWebUploadInfo;
extern const TypeLibInfo kMltWebUploadTypeLib;
