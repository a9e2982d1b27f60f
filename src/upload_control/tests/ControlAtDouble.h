#pragma once
// The control's settings aimed at the web service double, and the account "ann" signed in there: g_authString
// is its session. The registry stand-in of the test takes the settings.

#include "Registry.h"
#include "ServiceDouble.h"
#include "UploadGlobals.h"

#include <gtest/gtest.h>

#include <string>

namespace mlt::test {

inline void AimControlAtDouble(CServiceDouble& service)
{
    CRegKey key;
    EXPECT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Mirelto\\MltWebUpload"), ERROR_SUCCESS);
    key.SetStringValue(u"RpcHost", u"127.0.0.1");
    key.SetDWORDValue(u"RpcPort", static_cast<DWORD>(service.Port()));
    key.SetStringValue(u"UploadHost", u"127.0.0.1");
    key.SetDWORDValue(u"UploadPort", static_cast<DWORD>(service.UploadPort()));
    key.SetStringValue(u"UploadDomain", u"127.0.0.1");
    service.Service("add_account", "{'name': 'ann', 'password': 'pw'}");
    const std::string session = service.Service("sign_in", "{'name': 'ann'}");
    g_authString = session.substr(1, session.size() - 2);
}

} // namespace mlt::test
