/*
 * Loads, saves and edits the process-wide proxy settings, moving them between the [PROXY] section,
 * the secret store and the login form. Reading falls back to the browser's proxy, with g_proxyUse
 * at 0, when the stored set is incomplete. The authorization header is derived from account and
 * password, so the paths that set g_proxyUse to 1 rebuild it last.
 */
#include "ProxyConfig.h"

#include "BrowserProxy.h"
#include "ProfileFile.h"
#include "ProxySettings.h"
#include "SecretStore.h"
#include "Unicode.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char16_t* kProxySection = u"PROXY";

// The setting's text, when it fits its 128 bytes with the terminator.
bool CopyProxyText(char (&target)[128], const std::string& text)
{
    // 127 bytes is the longest text that fits; 128 is refused and the target stays as it was.
    if (text.size() >= sizeof target)
        return false;
    // Clearing the whole buffer terminates the text and leaves no tail of a longer former value.
    std::memset(target, 0, sizeof target);
    std::memcpy(target, text.data(), text.size());
    return true;
}

std::string ReadProxyKey(const char16_t* key, const CString& configPath)
{
    constexpr int kMaxProxyText = 128;
    return WideToUtf8(GetPrivateProfileString(kProxySection, key, u"", configPath, kMaxProxyText));
}

// The password of an older file moves into the store; without a store it serves this run only. The next write
// leaves the file without it either way.
std::string ReadProxyPassword(const CString& configPath, ISecretStore& secrets)
{
    std::string password = ReadProxyKey(u"PASSWD", configPath);
    if (password.empty())
        return secrets.Lookup(kProxyPasswordSecret).value_or(std::string());
    // The key is emptied only once the store has the password; otherwise the file would lose the
    // only lasting copy.
    if (secrets.Store(kProxyPasswordSecret, password))
        WritePrivateProfileString(kProxySection, u"PASSWD", u"", configPath);
    return password;
}

void BuildProxyAuthHeader()
{
    g_proxyAuthHeader = ProxyAuthorizationHeader(g_proxyUser, g_proxyPassword);
}

} // namespace

void ReadBrowserProxy()
{
    g_proxyUse = 0;
    const std::optional<std::string> text = QueryBrowserProxyText();
    if (!text)
        return;
    if (const std::optional<ProxyAddress> address = ParseBrowserProxyText(*text)) {
        CopyProxyText(g_proxyServer, address->host);
        g_proxyPort = address->port;
    }
}

void ReadProxySettings(const CString& configPath, ISecretStore& secrets)
{
    g_proxyPort = GetPrivateProfileInt(kProxySection, u"PORT", 0, configPath);
    if (g_proxyPort == 0) {
        ReadBrowserProxy();
        return;
    }
    std::string password = ReadProxyPassword(configPath, secrets);
    // The chain stops at the first text that does not fit, so the later buffers keep their former
    // content. An empty text is copied and then counts as missing.
    const bool complete = CopyProxyText(g_proxyServer, ReadProxyKey(u"SERVER", configPath))
        && CopyProxyText(g_proxyUser, ReadProxyKey(u"USER", configPath)) && CopyProxyText(g_proxyPassword, password)
        && g_proxyServer[0] != '\0' && g_proxyUser[0] != '\0' && g_proxyPassword[0] != '\0';
    // Wiped before the branch, so that both outcomes clear this copy.
    explicit_bzero(password.data(), password.size());
    if (!complete) {
        ReadBrowserProxy();
        return;
    }
    g_proxyUse = GetPrivateProfileInt(kProxySection, u"USE", 0, configPath);
    if (g_proxyUse == 1)
        BuildProxyAuthHeader();
}

void WriteProxySettings(const CString& configPath, ISecretStore& secrets)
{
    CString number;
    number.Format(u"%d", g_proxyUse);
    WritePrivateProfileString(kProxySection, u"USE", number, configPath);
    WritePrivateProfileString(kProxySection, u"SERVER", Utf8ToCString(g_proxyServer), configPath);
    number.Format(u"%d", g_proxyPort);
    WritePrivateProfileString(kProxySection, u"PORT", number, configPath);
    WritePrivateProfileString(kProxySection, u"USER", Utf8ToCString(g_proxyUser), configPath);
    WritePrivateProfileString(kProxySection, u"PASSWD", u"", configPath);
    // An empty password must remove the stored one, since ReadProxyPassword would otherwise bring
    // the old one back.
    if (g_proxyPassword[0] != '\0')
        secrets.Store(kProxyPasswordSecret, g_proxyPassword);
    else
        secrets.Remove(kProxyPasswordSecret);
}

ProxyFormResult ApplyProxyForm(const ProxyForm& form)
{
    // Off until the checks below have passed, so every early return leaves the proxy off.
    g_proxyUse = 0;
    if (!form.use)
        return ProxyFormResult::Applied;
    g_proxyServer[0] = '\0';
    if (form.server.IsEmpty())
        return ProxyFormResult::NoServer;
    if (!CopyProxyText(g_proxyServer, WideToUtf8(form.server)) || !CopyProxyText(g_proxyUser, WideToUtf8(form.user))
        || !CopyProxyText(g_proxyPassword, WideToUtf8(form.password)))
        return ProxyFormResult::Applied;
    if (form.port.IsEmpty())
        return ProxyFormResult::NoPort;
    // atoi gives 0 for text without leading digits, so "abc" ends with the proxy off, while "8080"
    // goes on.
    g_proxyPort = std::atoi(WideToUtf8(form.port).c_str());
    if (g_proxyPort <= 0)
        return ProxyFormResult::Applied;
    g_proxyUse = 1;
    BuildProxyAuthHeader();
    return ProxyFormResult::Applied;
}
