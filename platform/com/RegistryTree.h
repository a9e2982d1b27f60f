#pragma once
// The registry's keys and values in memory, and their text form in the registry file. Only the registry stand-in
// uses it.

#include "CString.h"
#include "HResult.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mlt::com {

struct RegistryValue {
    CString name;
    DWORD type = 0;
    std::u16string text;
    DWORD number = 0;
};

class RegistryNode {
public:
    explicit RegistryNode(CString name) : m_name(std::move(name)) {}

    const CString& Name() const { return m_name; }

    RegistryNode* FindChild(const CString& name) const;
    RegistryNode& AddChild(const CString& name);
    // False when there was no such child.
    bool RemoveChild(const CString& name);
    const std::vector<std::unique_ptr<RegistryNode>>& Children() const { return m_children; }
    void RemoveAllChildren() { m_children.clear(); }

    const RegistryValue* FindValue(const CString& name) const;
    void SetValue(RegistryValue value);
    bool RemoveValue(const CString& name);
    const std::vector<RegistryValue>& Values() const { return m_values; }
    void RemoveAllValues() { m_values.clear(); }

private:
    CString m_name;
    std::vector<std::unique_ptr<RegistryNode>> m_children;
    std::vector<RegistryValue> m_values;
};

// Both roots of the registry; a path's first element names one of them.
class RegistryTree {
public:
    RegistryTree();

    RegistryNode* Root(const CString& rootName) const;
    // The node at the path (root name first); null when a part of it is missing.
    RegistryNode* Find(const std::vector<CString>& path) const;
    // The node at the path, creating what is missing; null when the root name is unknown.
    RegistryNode* FindOrCreate(const std::vector<CString>& path, bool* created = nullptr);

    const std::vector<std::unique_ptr<RegistryNode>>& Roots() const { return m_roots; }

private:
    std::vector<std::unique_ptr<RegistryNode>> m_roots;
};

inline constexpr const char16_t* kClassesRootName = u"HKEY_CLASSES_ROOT";
inline constexpr const char16_t* kCurrentUserName = u"HKEY_CURRENT_USER";

// The file's text: a header line, then one "key" line per key (its path as quoted names) followed by one
// "value" line per value, keys in the order of a walk from the roots.
std::string RegistryToText(const RegistryTree& tree);
// Nothing when the text is not a registry file; an empty text is an empty registry.
std::optional<RegistryTree> RegistryFromText(std::string_view text);

} // namespace mlt::com
