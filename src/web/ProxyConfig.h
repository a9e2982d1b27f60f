#pragma once
// The proxy settings as "config.ini" keeps them in [PROXY] ("USE", "SERVER", "PORT", "USER", "PASSWD") and as the
// login panel's proxy section edits them. The password lives in the secret store: "PASSWD" is written empty,
// and a password an older file still holds moves into the store and leaves the file.

#include "CString.h"

class ISecretStore;

// Fills the proxy settings from the file; where the port, host, account or password is missing, the browser's
// proxy host and port are taken instead and the proxy stays off. The header is built only for a proxy that is
// on.
void ReadProxySettings(const CString& configPath, ISecretStore& secrets);
// Host and port from the browser's proxy, when it names one; the proxy is switched off either way.
void ReadBrowserProxy();
// Writes the settings to the file and the password to the store.
void WriteProxySettings(const CString& configPath, ISecretStore& secrets);

// The proxy section of the login panel as the user filled it.
struct ProxyForm {
    bool use = false;
    CString server;
    CString port;
    CString user;
    CString password;
};

enum class ProxyFormResult {
    Applied, // go on, with or without the proxy
    NoServer, // the host is empty: nothing changes but the proxy is off
    NoPort, // the port is empty
};

// Takes the form into the proxy settings. A host, account or password longer than the settings hold, or a port
// of zero or less, leaves the proxy off without complaint.
ProxyFormResult ApplyProxyForm(const ProxyForm& form);
