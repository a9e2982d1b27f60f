#pragma once
// The type library MLTSHELLLib: the class MltJet and its dual interface IMltJet, which web pages call.

#include "TypeLibrary.h"

// {6C7D1D54-B948-4314-8C61-D4692E1561E5}
inline constexpr GUID LIBID_MLTSHELLLib{0x6C7D1D54, 0xB948, 0x4314, {0x8C, 0x61, 0xD4, 0x69, 0x2E, 0x15, 0x61, 0xE5}};
// {DAF705D9-3B82-4163-A815-42AF34D03305}
inline constexpr CLSID CLSID_MltJet{0xDAF705D9, 0x3B82, 0x4163, {0xA8, 0x15, 0x42, 0xAF, 0x34, 0xD0, 0x33, 0x05}};
// {F43AB3D2-915B-43D7-83B1-821627257C72}
inline constexpr IID IID_IMltJet{0xF43AB3D2, 0x915B, 0x43D7, {0x83, 0xB1, 0x82, 0x16, 0x27, 0x25, 0x7C, 0x72}};

class IMltJet : public IDispatch {
public:
    static constexpr const IID& kIid = IID_IMltJet;

    virtual HRESULT WebPicSearch(BSTR bstrUrl, BSTR bstrImgSrc) = 0;

protected:
    ~IMltJet() = default;
};

extern const InterfaceInfo kIMltJetInfo;
extern const TypeLibInfo kMltShellTypeLib;
