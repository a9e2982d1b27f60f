#pragma once
// The type library MLTFACELib: the class MltFaceDetect and its dual interface IMltFaceDetect, which a page of the
// picture service scripts to have the faces of a picture searched.

#include "TypeLibrary.h"

// {DAD9B776-DFDE-4136-A405-3B25CAAE8E18}
inline constexpr GUID LIBID_MLTFACELib{0xDAD9B776, 0xDFDE, 0x4136, {0xA4, 0x05, 0x3B, 0x25, 0xCA, 0xAE, 0x8E, 0x18}};
// {C0CDB765-F11A-4364-866D-5494BBF001E5}
inline constexpr CLSID CLSID_MltFaceDetect{
    0xC0CDB765, 0xF11A, 0x4364, {0x86, 0x6D, 0x54, 0x94, 0xBB, 0xF0, 0x01, 0xE5}};
// {206B7558-DE73-4703-B437-6E934E47BE65}
inline constexpr IID IID_IMltFaceDetect{0x206B7558, 0xDE73, 0x4703, {0xB4, 0x37, 0x6E, 0x93, 0x4E, 0x47, 0xBE, 0x65}};

inline constexpr const char16_t* kMltFaceProgId = u"MltFace.MltFaceDetect";

// A page calls Init, polls GetDetectState until it is 3, 4 or 5, then reads the faces by index. Getters given an
// index outside the face list answer S_OK with no string.
class IMltFaceDetect : public IDispatch {
public:
    static constexpr const IID& kIid = IID_IMltFaceDetect;

    virtual HRESULT Init(BSTR bstrUrl, BSTR bstrRefer) = 0;
    virtual HRESULT GetDetectState(SHORT* state) = 0;
    virtual HRESULT GetSID(BSTR* sid) = 0;
    virtual HRESULT GetFaceCount(LONG* count) = 0;
    virtual HRESULT GetTokenByFaceIndex(LONG lFaceIndex, BSTR* token) = 0;
    virtual HRESULT GetPointsByFaceIndex(LONG lFaceIndex, BSTR* points) = 0;
    virtual HRESULT GetVersion(BSTR* version) = 0;
    virtual HRESULT GetFacePicIdByFaceIndex(LONG lFaceIndex, BSTR* faceId) = 0;
    virtual HRESULT GetValidFace(BSTR* faces) = 0;

protected:
    ~IMltFaceDetect() = default;
};

extern const InterfaceInfo kIMltFaceDetectInfo;
extern const TypeLibInfo kMltFaceTypeLib;
