/*
 * Checks the conversion of GUIDs to text and back, with the exact buffer size and the malformed
 * texts to refuse.
 */
#include "Guid.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

namespace {

constexpr GUID kSample{0xDAF705D9, 0x3B82, 0x4163, {0xA8, 0x15, 0x42, 0xAF, 0x34, 0xD0, 0x33, 0x05}};

TEST(GuidTest, TextFormRoundTripsInUpperCase)
{
    EXPECT_EQ(GuidToString(kSample), u"{DAF705D9-3B82-4163-A815-42AF34D03305}");
    EXPECT_EQ(GuidFromString(u"{daf705d9-3b82-4163-a815-42af34d03305}"), kSample);
    // The text has 38 characters with braces and hyphens, so 39 units are needed; the returned
    // count includes the terminator.
    char16_t buffer[39];
    EXPECT_EQ(StringFromGUID2(kSample, buffer, 39), 39);
    EXPECT_EQ(CString(buffer), GuidToString(kSample));
    EXPECT_EQ(StringFromGUID2(kSample, buffer, 38), 0);
}

TEST(GuidTest, RejectsTextThatIsNotAGuid)
{
    // After the first, the texts have no braces, a digit too few, a digit too many, a wrong
    // separator, a non-hex digit and wrong brackets.
    for (const char16_t* text : {u"", u"DAF705D9-3B82-4163-A815-42AF34D03305", u"{DAF705D9-3B82-4163-A815-42AF34D0330}",
             u"{DAF705D9-3B82-4163-A815-42AF34D033051}", u"{DAF705D9+3B82-4163-A815-42AF34D03305}",
             u"{DAF705D9-3B82-4163-A815-42AF34D0330G}", u"(DAF705D9-3B82-4163-A815-42AF34D03305)"}) {
        EXPECT_FALSE(GuidFromString(text)) << WideToUtf8(text);
        CLSID clsid;
        EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING);
    }
}

} // namespace
