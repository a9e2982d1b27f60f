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
    return it != m_binaries.end() && it->kind == kind && it->id == id ? &*it : nullptr;
}

const DialogTemplate* CResourceModule::FindDialog(UINT id) const
{
    const auto it = std::lower_bound(
        m_dialogs.begin(), m_dialogs.end(), id, [](const DialogTemplate& d, UINT key) { return d.id < key; });
    return it != m_dialogs.end() && it->id == id ? &*it : nullptr;
}
