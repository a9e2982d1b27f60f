/*
 * Constant tables that describe the library from the top down: the library points to its class and
 * interface, and the interface to its member.
 */
#include "MltShellTypeLib.h"

namespace {

constexpr DispatchMemberInfo kIMltJetMembers[] = {
    DispatchMember<&IMltJet::WebPicSearch>(1, u"WebPicSearch", DISPATCH_METHOD, u"method WebPicSearch"),
};

// The address can be taken before the definition below because the header declares kIMltJetInfo.
const InterfaceInfo* const kInterfaces[] = {&kIMltJetInfo};

const CoClassInfo kMltJetClass{
    CLSID_MltJet, u"MltJet", u"MltJet Class", TYPEFLAG_FCANCREATE, std::span<const InterfaceInfo* const>(kInterfaces)};
const CoClassInfo* const kClasses[] = {&kMltJetClass};

} // namespace

const InterfaceInfo kIMltJetInfo{
    IID_IMltJet, u"IMltJet", u"IMltJet Interface", TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION, kIMltJetMembers};

const TypeLibInfo kMltShellTypeLib{
    LIBID_MLTSHELLLib, 1, 0, u"MLTSHELLLib", u"MltShell 1.0 Type Library", kInterfaces, kClasses};
