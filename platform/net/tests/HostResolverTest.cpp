/*
 * Checks name resolution with its failure and interrupt results, and the test that tells local
 * addresses from public ones.
 */
#include "HostResolver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

TEST(HostResolver, NamesAndDottedAddressesResolveAndARaisedInterruptEndsTheWait)
{
    std::vector<in_addr> addresses;
    ASSERT_EQ(ResolveHostAddresses("127.0.0.1", 1000, nullptr, addresses), ResolveResult::Resolved);
    ASSERT_EQ(addresses.size(), 1u);
    EXPECT_EQ(ntohl(addresses[0].s_addr), 0x7F000001u);
    ASSERT_EQ(ResolveHostAddresses("localhost", 5000, nullptr, addresses), ResolveResult::Resolved);
    EXPECT_TRUE(IsLocalNetworkAddress(addresses.at(0)));
    EXPECT_EQ(ResolveHostAddresses("", 1000, nullptr, addresses), ResolveResult::NotFound);
    // The top-level domain "invalid" is reserved and has no hosts.
    EXPECT_EQ(ResolveHostAddresses("no-such-host.invalid", 5000, nullptr, addresses), ResolveResult::NotFound);

    CSocketInterrupt interrupt;
    // Raised before the call, so the result does not depend on how two threads are timed.
    interrupt.Raise();
    EXPECT_EQ(ResolveHostAddresses("localhost", -1, &interrupt, addresses), ResolveResult::Interrupted);
    EXPECT_TRUE(addresses.empty());
}

TEST(HostResolver, LocalNetworksAreTold)
{
    const struct {
        const char* address;
        bool local;
    } cases[] = {
        {"0.0.0.0", true},
        {"10.1.2.3", true},
        {"100.64.0.1", true},
        {"100.128.0.1", false},
        {"127.5.5.5", true},
        {"169.254.169.254", true},
        {"172.16.0.1", true},
        {"172.31.255.255", true},
        {"172.32.0.1", false},
        {"192.168.1.1", true},
        {"192.169.0.1", false},
        {"8.8.8.8", false},
        {"11.0.0.1", false},
    };
    for (const auto& c : cases) {
        in_addr address{};
        ASSERT_EQ(::inet_pton(AF_INET, c.address, &address), 1);
        EXPECT_EQ(IsLocalNetworkAddress(address), c.local) << c.address;
    }
}

} // namespace
