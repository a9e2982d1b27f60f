/*
 * Gives out module resources through separate find, load, lock and size calls without copying the
 * bytes. FindResource returns the address of the module's own record as the handle and enters it
 * in a shared set; LockResource and SizeofResource read a record only if its address is in that
 * set, so an unknown handle gives null or 0.
 */
#include "ResourceData.h"

#include "ResourceModule.h"

#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace {

std::optional<ResourceKind> KindOf(LPCTSTR type)
{
    // An integer id is not a readable string, so it is compared as a pointer value before any text
    // comparison.
    if (IS_INTRESOURCE(type)) {
        if (type == RT_BITMAP)
            return ResourceKind::Bitmap;
        if (type == RT_GROUP_ICON)
            return ResourceKind::Icon;
        if (type == RT_GROUP_CURSOR)
            return ResourceKind::Cursor;
        return std::nullopt;
    }
    const std::u16string_view name(type);
    if (name == u"PNG")
        return ResourceKind::Png;
    if (name == u"ICO")
        return ResourceKind::Ico;
    if (name == u"GIF")
        return ResourceKind::Gif;
    if (name == u"WAVE")
        return ResourceKind::Wave;
    return std::nullopt;
}

// The resources FindResource has named: a handle that is none of them reads nothing.
struct FoundResources {
    std::mutex mutex;
    std::unordered_set<const BinaryResource*> resources;
};

FoundResources& Found()
{
    // Allocated once and never freed, so it can still be used while static objects are being
    // destroyed.
    static FoundResources& found = *new FoundResources;
    return found;
}

const BinaryResource* ResourceOf(HRSRC resource)
{
    // The cast value serves only as a key for the lookup; nothing is read through it here.
    const auto* candidate = reinterpret_cast<const BinaryResource*>(resource);
    FoundResources& found = Found();
    std::lock_guard lock(found.mutex);
    return found.resources.count(candidate) ? candidate : nullptr;
}

} // namespace

HRSRC FindResource(HINSTANCE module, LPCTSTR name, LPCTSTR type)
{
    const std::optional<ResourceKind> kind = type ? KindOf(type) : std::nullopt;
    if (!module || !kind || !IS_INTRESOURCE(name))
        return nullptr;
    const BinaryResource* resource
        = module->FindBinary(*kind, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
    if (!resource)
        return nullptr;
    // A handle is the module's own record of the resource, which lives as long as the module.
    FoundResources& found = Found();
    std::lock_guard lock(found.mutex);
    found.resources.insert(resource);
    return reinterpret_cast<HRSRC>(const_cast<BinaryResource*>(resource));
}

HGLOBAL LoadResource(HINSTANCE module, HRSRC resource)
{
    // The same handle goes on under another type; LockResource does the lookup.
    return module && resource ? reinterpret_cast<HGLOBAL>(resource) : nullptr;
}

const void* LockResource(HGLOBAL data)
{
    const BinaryResource* resource = ResourceOf(reinterpret_cast<HRSRC>(data));
    return resource ? resource->bytes.data() : nullptr;
}

DWORD SizeofResource(HINSTANCE module, HRSRC resource)
{
    const BinaryResource* found = module ? ResourceOf(resource) : nullptr;
    return found ? static_cast<DWORD>(found->bytes.size()) : 0;
}
