/*
 * Looks resources up by binary search in the module's sorted spans and hands out pointers into
 * those spans, or null when the id is absent. Binaries are searched by the pair of kind and id;
 * the other lookups share one template keyed on the id alone.
 */
#include "ResourceModule.h"

#include <algorithm>
#include <utility>

const BinaryResource* CResourceModule::FindBinary(ResourceKind kind, UINT id) const
{
    const auto key = std::make_pair(kind, id);
    const auto it = std::lower_bound(
        m_binaries.begin(), m_binaries.end(), key, [](const BinaryResource& r, const std::pair<ResourceKind, UINT>& k) {
            return std::make_pair(r.kind, r.id) < k;
        });
    // lower_bound stops at the first entry not below the key, so an absent key lands on its
    // successor or on the end; both are ruled out here.
    return it != m_binaries.end() && it->kind == kind && it->id == id ? &*it : nullptr;
}

namespace {

// The resource with the id in a span sorted by id; null when there is none.
template <typename Resource>
const Resource* FindById(std::span<const Resource> resources, UINT id)
{
    const auto it = std::lower_bound(
        resources.begin(), resources.end(), id, [](const Resource& r, UINT key) { return r.id < key; });
    return it != resources.end() && it->id == id ? &*it : nullptr;
}

} // namespace

const DialogTemplate* CResourceModule::FindDialog(UINT id) const
{
    return FindById(m_dialogs, id);
}

const MenuTemplate* CResourceModule::FindMenu(UINT id) const
{
    return FindById(m_menus, id);
}

const AcceleratorTableTemplate* CResourceModule::FindAccelerators(UINT id) const
{
    return FindById(m_accelerators, id);
}
