/*
 * Looks up and calls the members of static interface tables, and writes or removes the registry
 * keys that describe a type library. Late-bound callers first turn a name into an id with
 * GetIDsOfNames, then pass that id to Invoke, which runs the member's invoker. Registering and
 * unregistering build their key paths from the same ids and version text, so the two must be
 * changed together.
 */
#include "TypeLibrary.h"

#include "FileSystem.h"
#include "Registry.h"

namespace {

// Automation's marshaller, recorded for dual and automation-compatible interfaces.
constexpr const char16_t* kAutomationProxyStub = u"{00020424-0000-0000-C000-000000000046}";

// Both parts are written in hexadecimal: version 1.0 gives "1.0", but minor version 10 gives
// "1.a".
CString VersionText(const TypeLibInfo& library)
{
    CString version;
    version.Format(u"%x.%x", library.majorVersion, library.minorVersion);
    return version;
}

// Creates the key if needed and sets one text value; a null value name sets the key's default
// value.
LONG SetKeyValue(const CString& keyPath, const char16_t* valueName, const CString& value)
{
    CRegKey key;
    if (const LONG error = key.Create(HKEY_CLASSES_ROOT, keyPath); error != ERROR_SUCCESS)
        return error;
    return key.SetStringValue(valueName, value);
}

} // namespace

const DispatchMemberInfo* InterfaceInfo::FindMember(DISPID id) const
{
    for (const DispatchMemberInfo& member : members)
        if (member.id == id)
            return &member;
    return nullptr;
}

// Linear search, first match wins: of two members whose names differ only in case, the later one
// can be found by id only.
const DispatchMemberInfo* InterfaceInfo::FindMember(const char16_t* name) const
{
    if (!name)
        return nullptr;
    for (const DispatchMemberInfo& member : members)
        if (CString(member.name).CompareNoCase(name) == 0)
            return &member;
    return nullptr;
}

HRESULT InterfaceInfo::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const
{
    if (!names || !ids)
        return E_POINTER;
    if (count == 0)
        return S_OK;
    const DispatchMemberInfo* member = FindMember(names[0]);
    ids[0] = member ? member->id : DISPID_UNKNOWN;
    for (UINT i = 1; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    // The ids are filled in even on failure. A known member with one parameter name (count 2) gets
    // its own id in ids[0] and DISPID_UNKNOWN in ids[1], and the call still returns
    // DISP_E_UNKNOWNNAME.
    return member && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT InterfaceInfo::Invoke(
    void* target, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, UINT* argError) const
{
    const DispatchMemberInfo* member = FindMember(id);
    // The flags are a bit set, so a caller that passes DISPATCH_METHOD and DISPATCH_PROPERTYGET
    // together reaches a member of either kind.
    if (!member || !(flags & member->invokeKind))
        return DISP_E_MEMBERNOTFOUND;
    return member->invoke(target, params, result, argError);
}

HRESULT RegisterTypeLib(const TypeLibInfo& library, const CString& modulePath)
{
    const CString libid = GuidToString(library.libid);
    const CString versionKey = u"TypeLib\\" + libid + u"\\" + VersionText(library);
    const struct {
        CString key;
        CString value;
    } entries[] = {
        {versionKey, library.helpString},
        {versionKey + u"\\0\\linux", modulePath},
        {versionKey + u"\\FLAGS", u"0"},
        {versionKey + u"\\HELPDIR", PathFolder(modulePath)},
    };
    // The first failed write ends the registration, and keys written before it stay in place.
    for (const auto& entry : entries)
        if (SetKeyValue(entry.key, nullptr, entry.value) != ERROR_SUCCESS)
            return SELFREG_E_TYPELIB;
    for (const InterfaceInfo* face : library.interfaces) {
        const CString interfaceKey = u"Interface\\" + GuidToString(face->iid);
        LONG error = SetKeyValue(interfaceKey, nullptr, face->name);
        // Only interfaces with one of these two flags get the proxy key. After a failure the
        // remaining steps are skipped, so error keeps the first cause.
        if (error == ERROR_SUCCESS && (face->typeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION)))
            error = SetKeyValue(interfaceKey + u"\\ProxyStubClsid32", nullptr, kAutomationProxyStub);
        if (error == ERROR_SUCCESS)
            error = SetKeyValue(interfaceKey + u"\\TypeLib", nullptr, libid);
        if (error == ERROR_SUCCESS)
            error = SetKeyValue(interfaceKey + u"\\TypeLib", u"Version", VersionText(library));
        if (error != ERROR_SUCCESS)
            return SELFREG_E_TYPELIB;
    }
    return S_OK;
}

HRESULT UnRegisterTypeLib(const TypeLibInfo& library)
{
    // The results are ignored, so an interface key that is already gone does not stop the removal.
    for (const InterfaceInfo* face : library.interfaces)
        RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"Interface\\" + GuidToString(face->iid)).GetString());
    const CString libidKey = u"TypeLib\\" + GuidToString(library.libid);
    const LONG error = RegDeleteTreeW(HKEY_CLASSES_ROOT, (libidKey + u"\\" + VersionText(library)).GetString());
    // A version key that does not exist counts as removed, so unregistering twice still succeeds.
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND)
        return SELFREG_E_TYPELIB;
    // Another version of the library may still be registered under the same id.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, libidKey.GetString());
    return S_OK;
}
