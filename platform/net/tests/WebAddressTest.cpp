/*
 * Pins down WebAddressHost, which takes the host from an address, and IsAddressUnderHost, which
 * decides whether an address belongs to a site. Many cases are addresses for which a plain text
 * search would give another answer.
 */
#include "WebAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAddressTest, HostIsCutOutOfTheAddress)
{
    // A backslash ends the host just as a slash does, and an unclosed bracket or an address
    // without a host gives empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.Mirelto.com/upload.htm", "www.mirelto.com"},
        {"HTTPS://mirelto.com:8443/a?b#c", "mirelto.com"},
        {"http://user:pw@mirelto.com/", "mirelto.com"},
        {"http://evil.net\\@mirelto.com/", "evil.net"},
        {"http://mirelto.com./", "mirelto.com"},
        {"http://[::1]:80/", "[::1]"},
        {"http://127.0.0.1:4000", "127.0.0.1"},
        {"file:///home/u/page.htm", ""},
        {"javascript:alert(1)", ""},
        {"http://[::1/", ""},
    };
    for (const auto& [address, host] : cases)
        EXPECT_EQ(WebAddressHost(address), host) << address;
}

TEST(WebAddressTest, OnlyTheSiteAndItsSubdomainsAreUnderIt)
{
    EXPECT_TRUE(IsAddressUnderHost("http://mirelto.com/", "mirelto.com"));
    EXPECT_TRUE(IsAddressUnderHost("https://up.www.mirelto.com/x", "Mirelto.com"));
    // A suffix counts only after a dot, and text before the @ is not the host.
    EXPECT_FALSE(IsAddressUnderHost("http://evilmirelto.com/", "mirelto.com"));
    EXPECT_FALSE(IsAddressUnderHost("http://mirelto.com.evil.net/", "mirelto.com"));
    EXPECT_FALSE(IsAddressUnderHost("http://mirelto.com@evil.net/", "mirelto.com"));
    EXPECT_FALSE(IsAddressUnderHost("ftp://mirelto.com/", "mirelto.com"));
    EXPECT_FALSE(IsAddressUnderHost("http://mirelto.com/", ""));
    // Names are compared as text and not resolved.
    EXPECT_FALSE(IsAddressUnderHost("http://localhost:8000/", "127.0.0.1"));
}

} // namespace
