#pragma once
// Runs registry scripts, the text in which a component lists the keys it registers:
//
//     HKCR
//     {
//         NoRemove CLSID
//         {
//             ForceRemove {...} = s 'Title'
//             {
//                 InprocServer32 = s '%MODULE%'
//                 {
//                     val ThreadingModel = s 'Apartment'
//                 }
//             }
//         }
//     }
//
// Roots HKCR and HKCU (or their long names); keys by bare or quoted name ('' stands for a quote), each with an
// optional string default value "= s '...'", named string values "val Name = s '...'" and a block of subkeys.
// Registering creates every key and sets its values; ForceRemove first deletes the key with all under it.
// Unregistering deletes a ForceRemove key whole, the named values it lists, and every other key once nothing is
// left under it; NoRemove keys stay. %NAME% in a name or value is replaced by the text given for NAME (%% is a
// percent sign); replacements are made after the script is read, so no replaced text can change its structure.

#include "CString.h"
#include "HResult.h"

#include <map>

class CRegistrar {
public:
    void AddReplacement(const CString& name, const CString& text);

    // S_OK, E_FAIL when the script cannot be read (nothing is written then), or the failing registry call's
    // error as an HRESULT.
    HRESULT StringRegister(std::u16string_view script) const;
    HRESULT StringUnregister(std::u16string_view script) const;

private:
    HRESULT Run(std::u16string_view script, bool registering) const;

    std::map<CString, CString> m_replacements;
};
