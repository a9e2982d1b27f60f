/*
 * Checks the kind and index letter a name gets from its first character: 0 for letters and for
 * Chinese characters filed under a Latin letter, 1 for digits, 2 for others, -1 for an empty name.
 */
#include "NameIndexLetter.h"
#include "Unicode.h"

#include <gtest/gtest.h>

namespace {

TEST(NameIndexLetter, GroupsByFirstCharacter)
{
    const struct {
        const char16_t* name;
        int kind;
        const char16_t* letter;
    } cases[] = {
        {u"apple", 0, u"A"},
        {u"Zoo", 0, u"Z"},
        {u"7up", 1, u"7"},
        {u"!bang", 2, u"!"},
        {u"", -1, u""},
        {u"啊", 0, u"A"},
        {u"中国", 0, u"Z"},
        {u"齐", 0, u"Q"},
        {u"家", 0, u"J"},
        {u"亍", 2, u"亍"},
        {u"あい", 2, u"あ"},
        {u"😀x", 2, u"😀"},
    };
    for (const auto& c : cases) {
        // The stale text shows that an empty name clears the output.
        CString letter(u"stale");
        EXPECT_EQ(c.kind, GetNameIndexLetter(c.name, &letter)) << WideToUtf8(c.name);
        EXPECT_EQ(CString(c.letter), letter) << WideToUtf8(c.name);
    }
}

} // namespace
