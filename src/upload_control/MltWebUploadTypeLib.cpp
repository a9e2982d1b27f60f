/*
 * Describes the control's COM interfaces and class as constant tables, linked by pointers from the
 * library down to its classes, interfaces and members.
 */
#include "MltWebUploadTypeLib.h"

namespace {

// Each entry ties a dispatch id to the method that answers it, so scripts calling by name or id
// reach the same method.
constexpr DispatchMemberInfo kDMltWebUploadMembers[] = {
    DispatchMember<&DMltWebUpload::ShowUI>(1, u"ShowUI", DISPATCH_METHOD, u""),
    DispatchMember<&DMltWebUpload::GetVersion>(2, u"GetVersion", DISPATCH_METHOD, u""),
};

const InterfaceInfo kDMltWebUploadEventsInfo{
    DIID_DMltWebUploadEvents, u"_DMltWebUploadEvents", u"Event interface for MltWebUpload Control", 0, {}};

const InterfaceInfo* const kInterfaces[] = {&kDMltWebUploadInfo, &kDMltWebUploadEventsInfo};

const CoClassInfo kMltWebUploadClass{CLSID_MltWebUploadCtrl, u"MltWebUpload", u"MltWebUpload Control",
    TYPEFLAG_FCANCREATE, std::span<const InterfaceInfo* const>(kInterfaces)};
const CoClassInfo* const kClasses[] = {&kMltWebUploadClass};

} // namespace

// The extern declaration in the header gives this const object external linkage and lets
// kInterfaces take its address above.
const InterfaceInfo kDMltWebUploadInfo{
    DIID_DMltWebUpload, u"_DMltWebUpload", u"Dispatch interface for MltWebUpload Control", 0, kDMltWebUploadMembers};

const TypeLibInfo kMltWebUploadTypeLib{
    LIBID_MLTWEBUPLOADLib, 1, 0, u"MLTWEBUPLOADLib", u"MltWebUpload ActiveX Control module", kInterfaces, kClasses};
