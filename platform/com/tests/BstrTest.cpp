/*
 * Checks that counted strings keep null apart from empty, take their length from a stored count,
 * and move between raw pointers and the owning CComBSTR.
 */
#include "Bstr.h"

#include <gtest/gtest.h>

namespace {

TEST(BstrTest, NullAndEmptyStringsStayApart)
{
    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(empty[0], u'\0');
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(empty);
    SysFreeString(nullptr);

    const CComBSTR null;
    const CComBSTR copyOfNull(null);
    EXPECT_EQ(copyOfNull.m_str, nullptr);
    const CComBSTR emptyText(std::u16string_view{});
    const CComBSTR copyOfEmpty(emptyText);
    ASSERT_NE(copyOfEmpty.m_str, nullptr);
    EXPECT_EQ(copyOfEmpty.Length(), 0u);
}

TEST(BstrTest, LengthComesFromTheCountNotATerminator)
{
    const char16_t units[] = {u'a', u'\0', u'b'};
    BSTR text = SysAllocStringLen(units, 3);
    EXPECT_EQ(SysStringLen(text), 3u);
    // Index 3 lies just past the counted units: the allocation adds a terminator that the length
    // leaves out.
    EXPECT_EQ(text[3], u'\0');
    EXPECT_EQ(CComBSTR(std::u16string_view(units, 3)).View(), std::u16string_view(units, 3));
    SysFreeString(text);

    BSTR zeroed = SysAllocStringLen(nullptr, 4);
    // Five units are compared: the four asked for, zero-filled because there is no source text,
    // and the terminator.
    EXPECT_EQ(std::u16string_view(zeroed, 5), std::u16string_view(u"\0\0\0\0\0", 5));
    SysFreeString(zeroed);
}

TEST(BstrTest, OwnerHandsOverAndTakesBack)
{
    CComBSTR owner(u"text");
    BSTR taken = owner.Detach();
    EXPECT_EQ(owner.m_str, nullptr);
    // Detach left the caller as the owner, so the string must go back through Attach or be freed
    // by hand.
    owner.Attach(taken);
    EXPECT_EQ(owner.View(), u"text");
    *owner.Receive() = SysAllocString(u"other");
    EXPECT_EQ(owner.View(), u"other");
}

} // namespace
