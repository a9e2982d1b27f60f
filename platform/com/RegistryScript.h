#pragma once
// Registry scripts read into the keys they list (see Registrar.h for the syntax). Only the registrar and its
// fuzz target use it.

#include "CString.h"
#include "Registry.h"

#include <map>
#include <optional>
#include <vector>

namespace mlt::com {

struct ScriptValue {
    CString name;
    CString text;
};

struct ScriptKey {
    enum class Removal { Normal, NoRemove, ForceRemove };
    Removal removal = Removal::Normal;
    CString name;
    std::optional<CString> defaultValue;
    std::vector<ScriptValue> values;
    std::vector<ScriptKey> subkeys;
};

struct ScriptRoot {
    HKEY root = nullptr;
    std::vector<ScriptKey> keys;
};

// The script's keys, with %NAME% replaced from replacements; nothing when the text is not a script.
std::optional<std::vector<ScriptRoot>> ParseRegistryScript(
    std::u16string_view script, const std::map<CString, CString>& replacements);

} // namespace mlt::com
