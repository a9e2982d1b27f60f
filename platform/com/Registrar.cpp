/*
 * Carries out registry scripts in either direction. Run parses the whole script, replacements
 * included, before it touches the registry, then hands each top key to RegisterKey or
 * UnregisterKey, which recurse through the subkeys. The first error ends the run, and changes made
 * before it stay.
 */
#include "Registrar.h"

#include "Registry.h"
#include "RegistryScript.h"

using mlt::com::ScriptKey;
using mlt::com::ScriptRoot;
using mlt::com::ScriptValue;

namespace {

LONG RegisterKey(HKEY parent, const ScriptKey& key)
{
    // The result is not tested: a key that does not exist yet gives an error here, which must not
    // stop a first registration.
    if (key.removal == ScriptKey::Removal::ForceRemove)
        RegDeleteTreeW(parent, key.name.GetString());
    CRegKey opened;
    LONG error = opened.Create(parent, key.name);
    if (error == ERROR_SUCCESS && key.defaultValue)
        error = opened.SetStringValue(nullptr, *key.defaultValue);
    // Once a step has failed, error stays set and the remaining values and subkeys are passed
    // over.
    for (const ScriptValue& value : key.values)
        if (error == ERROR_SUCCESS)
            error = opened.SetStringValue(value.name.GetString(), value.text);
    for (const ScriptKey& subkey : key.subkeys)
        if (error == ERROR_SUCCESS)
            error = RegisterKey(opened, subkey);
    return error;
}

LONG UnregisterKey(HKEY parent, const ScriptKey& key)
{
    if (key.removal == ScriptKey::Removal::ForceRemove) {
        const LONG error = RegDeleteTreeW(parent, key.name.GetString());
        return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
    }
    CRegKey opened;
    // A missing key has nothing left to remove, so unregistering twice succeeds.
    if (opened.Open(parent, key.name) != ERROR_SUCCESS)
        return ERROR_SUCCESS;
    // Subkeys go first, since RegDeleteKeyW below refuses a key that still has some.
    for (const ScriptKey& subkey : key.subkeys)
        if (const LONG error = UnregisterKey(opened, subkey); error != ERROR_SUCCESS)
            return error;
    // Listed values are removed from a NoRemove key as well, although the key itself stays.
    for (const ScriptValue& value : key.values)
        opened.DeleteValue(value.name.GetString());
    opened.Close();
    if (key.removal == ScriptKey::Removal::NoRemove)
        return ERROR_SUCCESS;
    // A key that still has subkeys belongs to someone else as well and stays.
    const LONG error = RegDeleteKeyW(parent, key.name.GetString());
    return error == ERROR_ACCESS_DENIED || error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

} // namespace

void CRegistrar::AddReplacement(const CString& name, const CString& text)
{
    // A second text for the same name replaces the first.
    m_replacements[name] = text;
}

HRESULT CRegistrar::StringRegister(std::u16string_view script) const
{
    return Run(script, true);
}

HRESULT CRegistrar::StringUnregister(std::u16string_view script) const
{
    return Run(script, false);
}

HRESULT CRegistrar::Run(std::u16string_view script, bool registering) const
{
    const std::optional<std::vector<ScriptRoot>> roots = mlt::com::ParseRegistryScript(script, m_replacements);
    if (!roots)
        return E_FAIL;
    for (const ScriptRoot& root : *roots) {
        for (const ScriptKey& key : root.keys) {
            const LONG error = registering ? RegisterKey(root.root, key) : UnregisterKey(root.root, key);
            if (error != ERROR_SUCCESS)
                return HRESULT_FROM_WIN32(error);
        }
    }
    return S_OK;
}
