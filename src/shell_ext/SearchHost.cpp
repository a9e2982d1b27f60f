/*
 * Reads the search host from the registry anew at each call.
 */
#include "SearchHost.h"

#include "Registry.h"

CString GetPictureSearchHost()
{
    CRegKey key;
    CString host;
    if (key.Open(HKEY_CURRENT_USER, kSearchSettingsKey, KEY_READ) != ERROR_SUCCESS
        || key.QueryStringValue(kSearchHostValue, host) != ERROR_SUCCESS)
        host.Empty();
    // Trimming comes before the test, so a value of just "/" gives the default.
    host.TrimRight(u'/');
    return host.IsEmpty() ? CString(kDefaultSearchHost) : host;
}
