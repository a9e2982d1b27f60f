// Playing a module's wave: which calls reach the output, and the computer's output where there is no audio
// device.

#include "PlaySound.h"

#include "GuiTestSupport.h"
#include "RecordingSoundOutput.h"
#include "ResourceData.h"
#include "TestPatience.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr UINT kTestChime = 704;

std::span<const unsigned char> TestChimeBytes()
{
    const HINSTANCE module = &GuiTestResourceModule();
    const HRSRC wave = FindResource(module, MAKEINTRESOURCE(kTestChime), u"WAVE");
    return {static_cast<const unsigned char*>(LockResource(LoadResource(module, wave))), SizeofResource(module, wave)};
}

TEST(PlaySound, OnlyAnAsynchronousWaveOfTheModuleReachesTheOutput)
{
    const std::span<const unsigned char> chime = TestChimeBytes();
    ASSERT_NE(nullptr, chime.data());
    ASSERT_EQ(0, std::memcmp(chime.data(), "RIFF", 4));

    struct Case {
        const char* what;
        UINT id;
        DWORD flags;
        BOOL played;
    };
    const Case cases[] = {
        {"the wave, asynchronously", kTestChime, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT, TRUE},
        {"without SND_NODEFAULT", kTestChime, SND_RESOURCE | SND_ASYNC, TRUE},
        {"synchronously: the caller would wait", kTestChime, SND_RESOURCE | SND_NODEFAULT, FALSE},
        {"not as a resource", kTestChime, SND_ASYNC, FALSE},
        {"an id the module has no wave for", 703, SND_RESOURCE | SND_ASYNC, FALSE},
        {"a resource of another type", 701, SND_RESOURCE | SND_ASYNC, FALSE},
    };
    for (const Case& c : cases) {
        const mlt::test::CRecordingSoundOutput output;
        EXPECT_EQ(c.played, PlaySound(MAKEINTRESOURCE(c.id), &GuiTestResourceModule(), c.flags)) << c.what;
        if (c.played) {
            ASSERT_EQ(1u, output.played.size()) << c.what;
            EXPECT_EQ(chime.data(), output.played[0].data()) << c.what;
            EXPECT_EQ(chime.size(), output.played[0].size()) << c.what;
        } else {
            EXPECT_TRUE(output.played.empty()) << c.what;
        }
    }
    EXPECT_EQ(FALSE, PlaySound(MAKEINTRESOURCE(kTestChime), nullptr, SND_RESOURCE | SND_ASYNC)) << "no module";
}

TEST(PlaySound, WithoutAnAudioDeviceNothingIsPlayedAndNothingWaits)
{
    // The sound server's socket leads nowhere, whatever this computer has: there is no output device.
    ::setenv("PULSE_SERVER", "unix:/nonexistent/mirelto-test/native", 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FALSE, PlaySound(MAKEINTRESOURCE(kTestChime), &GuiTestResourceModule(), SND_RESOURCE | SND_ASYNC));
    EXPECT_EQ(FALSE, PlaySound(MAKEINTRESOURCE(kTestChime), &GuiTestResourceModule(), SND_RESOURCE | SND_ASYNC))
        << "and the second time alike";
    // The calls must not sit in a connection attempt or wait for a device to come. The bound is wide: two
    // calls that wait for nothing may still take seconds on a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(mlt::test::kWaitPatience) / 2);
}

} // namespace
