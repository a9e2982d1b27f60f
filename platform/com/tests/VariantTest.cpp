/*
 * Checks VARIANT conversion and copying through both VariantChangeType and the CComVariant
 * wrapper. A table covers conversions to numbers and booleans with their error codes; the other
 * tests cover conversion to text and the ownership of strings. Throughout, a null string, an empty
 * string and an empty variant are kept apart.
 */
#include "Variant.h"

#include <gtest/gtest.h>

namespace {

// Takes the length from SysStringLen, which is 0 for a null string, so a null value gives an empty
// view.
std::u16string_view TextOf(const VARIANT& value)
{
    return {value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal)};
}

TEST(VariantTest, ConvertsBetweenNumbersBooleansAndText)
{
    struct Case {
        CComVariant source;
        VARTYPE target;
        HRESULT result;
        LONG number;
    };
    // 40000 and 70000 exceed the 16-bit maximum of 32767 and overflow, while "4x" and empty text
    // are no numbers and mismatch. An empty variant, unlike empty text, converts to 0. Any
    // non-zero number becomes VARIANT_TRUE, which is -1, as the 3 shows.
    const Case cases[] = {
        {CComVariant(u"42"), VT_I4, S_OK, 42},
        {CComVariant(u" -7 "), VT_I4, S_OK, -7},
        {CComVariant(u"+5"), VT_I2, S_OK, 5},
        {CComVariant(u"40000"), VT_I2, DISP_E_OVERFLOW, 0},
        {CComVariant(u"4x"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {CComVariant(u""), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {CComVariant(u"True"), VT_BOOL, S_OK, VARIANT_TRUE},
        {CComVariant(LONG{3}), VT_BOOL, S_OK, VARIANT_TRUE},
        {CComVariant(SHORT{-2}), VT_I4, S_OK, -2},
        {CComVariant(LONG{70000}), VT_I2, DISP_E_OVERFLOW, 0},
        {CComVariant(), VT_I4, S_OK, 0},
    };
    for (const Case& test : cases) {
        CComVariant result;
        EXPECT_EQ(VariantChangeType(&result, &test.source, 0, test.target), test.result) << TextOf(test.source).size();
        if (test.result == S_OK) {
            EXPECT_EQ(result.vt, test.target);
            // The boolean cases are read through iVal as well, since boolVal is a 16-bit member of
            // the same union.
            EXPECT_EQ(test.target == VT_I4 ? result.lVal : result.iVal, test.number);
        }
    }
}

TEST(VariantTest, NumbersBecomeDecimalTextAndEmptyBecomesEmptyText)
{
    CComVariant number(LONG{-15});
    ASSERT_EQ(number.ChangeType(VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(number), u"-15");

    CComVariant flag(true);
    ASSERT_EQ(flag.ChangeType(VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(flag), u"True");

    CComVariant nothing;
    ASSERT_EQ(nothing.ChangeType(VT_BSTR), S_OK);
    // SysStringLen returns 0 for null too, so the pointer is checked separately to prove that a
    // real empty string was allocated.
    ASSERT_NE(nothing.bstrVal, nullptr);
    EXPECT_EQ(SysStringLen(nothing.bstrVal), 0u);

    VARIANT null;
    VariantInit(&null);
    // VT_NULL is not VT_EMPTY: it has no text form and is refused.
    null.vt = VT_NULL;
    CComVariant result;
    EXPECT_EQ(VariantChangeType(&result, &null, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
}

TEST(VariantTest, CopiesAreDeepAndKeepANullString)
{
    CComVariant original(u"abc");
    CComVariant copy(original);
    // Different pointers show that each variant owns its string; sharing one would free it twice.
    EXPECT_NE(copy.bstrVal, original.bstrVal);
    EXPECT_EQ(TextOf(copy), u"abc");

    CComVariant null(static_cast<const OLECHAR*>(nullptr));
    CComVariant nullCopy;
    ASSERT_EQ(VariantChangeType(&nullCopy, &null, 0, VT_BSTR), S_OK);
    EXPECT_EQ(nullCopy.vt, VT_BSTR);
    // A null string must not turn into an allocated empty one on the way.
    EXPECT_EQ(nullCopy.bstrVal, nullptr);
}

} // namespace
