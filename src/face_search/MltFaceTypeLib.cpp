/*
 * Builds the constant tables that describe the library to COM: members belong to the interface,
 * the interface to the class, and the library lists both. The tables refer to one another by
 * address, and the module is given the address of the library's.
 */
#include "MltFaceTypeLib.h"

namespace {

// The number is the dispatch id a script gets for a name, so a changed number or name breaks
// callers that rely on it. Init is the one method; the getters are property reads, some of which
// take the face index as an argument.
constexpr DispatchMemberInfo kIMltFaceDetectMembers[] = {
    DispatchMember<&IMltFaceDetect::Init>(1, u"Init", DISPATCH_METHOD, u"INIT URL REFER"),
    DispatchMember<&IMltFaceDetect::GetDetectState>(2, u"GetDetectState", DISPATCH_PROPERTYGET, u"GET DETECT STATE"),
    DispatchMember<&IMltFaceDetect::GetSID>(3, u"GetSID", DISPATCH_PROPERTYGET, u"GET SESSION ID"),
    DispatchMember<&IMltFaceDetect::GetFaceCount>(4, u"GetFaceCount", DISPATCH_PROPERTYGET, u"GET FACE COUNT"),
    DispatchMember<&IMltFaceDetect::GetTokenByFaceIndex>(
        5, u"GetTokenByFaceIndex", DISPATCH_PROPERTYGET, u"GET TOKEN BY FACE INDEX"),
    DispatchMember<&IMltFaceDetect::GetPointsByFaceIndex>(
        6, u"GetPointsByFaceIndex", DISPATCH_PROPERTYGET, u"GET POINTS BY FACE INDEX"),
    DispatchMember<&IMltFaceDetect::GetVersion>(7, u"GetVersion", DISPATCH_PROPERTYGET, u"GET VERSOIN"),
    DispatchMember<&IMltFaceDetect::GetFacePicIdByFaceIndex>(
        8, u"GetFacePicIdByFaceIndex", DISPATCH_PROPERTYGET, u"GET FACE PIC ID BY FACE INDEX"),
    DispatchMember<&IMltFaceDetect::GetValidFace>(9, u"GetValidFace", DISPATCH_PROPERTYGET, u"DEBUG GET VALID FACE"),
};

// Only the address is taken, so the interface's definition may follow further down.
const InterfaceInfo* const kInterfaces[] = {&kIMltFaceDetectInfo};

const CoClassInfo kMltFaceDetectClass{CLSID_MltFaceDetect, u"MltFaceDetect", u"MltFaceDetect Class",
    TYPEFLAG_FCANCREATE, std::span<const InterfaceInfo* const>(kInterfaces)};
const CoClassInfo* const kClasses[] = {&kMltFaceDetectClass};

} // namespace

const InterfaceInfo kIMltFaceDetectInfo{IID_IMltFaceDetect, u"IMltFaceDetect", u"IMltFaceDetect Interface",
    TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION, kIMltFaceDetectMembers};

const TypeLibInfo kMltFaceTypeLib{
    LIBID_MLTFACELib, 1, 0, u"MLTFACELib", u"MltFace 1.0 Type Library", kInterfaces, kClasses};
