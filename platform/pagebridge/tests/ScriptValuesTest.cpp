// The page's arguments as the component gets them, and its answers as the page gets them back.

#include "ScriptValues.h"

#include <QVariantList>

#include <gtest/gtest.h>

namespace {

using mlt::page_bridge::ScriptValueToVariant;
using mlt::page_bridge::VariantToScriptValue;

QString Units(std::u16string_view units)
{
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

// Whatever text the page passes comes back to it unit for unit, byte order marks and lone surrogates included.
TEST(ScriptValuesTest, TextCrossesBothWaysUnitForUnit)
{
    for (const QString& text : {Units(u"\uFEFFmark"), Units(u"\uFFFEswapped"), Units(u"lone \xD800 half"),
             Units(u"\U0001F600 图片"), QString(), QStringLiteral("2147483648")}) {
        CComVariant variant;
        ASSERT_EQ(S_OK, ScriptValueToVariant(text, &variant));
        EXPECT_EQ(VT_BSTR, variant.vt);
        EXPECT_EQ(text, VariantToScriptValue(variant).toString());
    }
}

TEST(ScriptValuesTest, NumbersThatFit32BitsAreIntegersAndOthersTheirText)
{
    const std::pair<QVariant, VARTYPE> cases[] = {
        {QVariant(2147483647.0), VT_I4},
        {QVariant(qint64{-2147483648LL}), VT_I4},
        {QVariant(2147483648.0), VT_BSTR},
        {QVariant(0.5), VT_BSTR},
        {QVariant(true), VT_BOOL},
        {QVariant(), VT_EMPTY},
    };
    for (const auto& [value, type] : cases) {
        CComVariant variant;
        ASSERT_EQ(S_OK, ScriptValueToVariant(value, &variant)) << value.toString().toStdString();
        EXPECT_EQ(type, variant.vt) << value.toString().toStdString();
        if (type != VT_EMPTY) {
            EXPECT_EQ(value.toString(), VariantToScriptValue(variant).toString());
        }
    }
    CComVariant variant;
    EXPECT_EQ(DISP_E_TYPEMISMATCH, ScriptValueToVariant(QVariantList{1, 2}, &variant));
}

} // namespace
