/*
 * Feeds ScanTunnelAnswer a table of proxy answers and compares the verdicts. Besides good and
 * unfinished heads it has near misses, such as a status of "2000" or a 200 that stands in a header
 * line and not in the status line.
 */
#include "TunnelAnswer.h"

#include <gtest/gtest.h>

namespace {

TEST(TunnelAnswerTest, OnlyAWhole200HeadWithNothingAfterItOpensTheTunnel)
{
    const std::pair<const char*, TunnelAnswer> cases[] = {
        {"HTTP/1.1 200 Connection established\r\n\r\n", TunnelAnswer::Opened},
        {"HTTP/1.0 200\r\nProxy-Agent: x\r\n\r\n", TunnelAnswer::Opened},
        {"HTTP/1.1 200 OK\r\n", TunnelAnswer::Incomplete},
        {"", TunnelAnswer::Incomplete},
        {"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", TunnelAnswer::Refused},
        {"HTTP/1.1 2000 OK\r\n\r\n", TunnelAnswer::Refused},
        {"HTTP/1.1 20\r\n\r\n", TunnelAnswer::Refused},
        {"HTTP/1.x 200 OK\r\n\r\n", TunnelAnswer::Refused},
        {"HTTP/2 200\r\n\r\n", TunnelAnswer::Refused},
        {"XHTTP/1.1 200 OK\r\n\r\n", TunnelAnswer::Refused},
        {"HTTP/1.1 403 Forbidden\r\nX: 200\r\n\r\n", TunnelAnswer::Refused},
        // Bytes that would be read as the host's first words.
        {"HTTP/1.1 200 OK\r\n\r\n\x16\x03\x03", TunnelAnswer::Refused},
    };
    // Each text is measured up to its first zero byte, so a row cannot hold one inside.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ScanTunnelAnswer(text), expected) << text;
}

} // namespace
