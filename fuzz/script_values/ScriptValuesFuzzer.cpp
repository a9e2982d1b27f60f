// The arguments a page's script passes to a component it scripts: the web channel hands them over as the JSON
// values the page sent, and any page of the service may send anything. The input is read as such a JSON array,
// and as a string of UTF-16 units (lone surrogates included), which must cross unchanged.

#include "ScriptValues.h"

#include <QJsonDocument>
#include <QString>
#include <QVariant>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

using mlt::page_bridge::ScriptValueToVariant;
using mlt::page_bridge::VariantToScriptValue;

void Expect(bool holds)
{
    if (!holds)
        __builtin_trap();
}

bool FitsTheInteger(double number)
{
    return std::trunc(number) == number && number >= std::numeric_limits<LONG>::min()
        && number <= std::numeric_limits<LONG>::max();
}

// Converts the value and back, and checks the variant against the value.
void Convert(const QVariant& value)
{
    VARIANT variant;
    const HRESULT hr = ScriptValueToVariant(value, &variant);
    const QVariant back = VariantToScriptValue(variant);
    switch (value.typeId()) {
    case QMetaType::Bool:
        Expect(hr == S_OK && variant.vt == VT_BOOL && back == value);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        if (FitsTheInteger(value.toDouble()))
            Expect(hr == S_OK && variant.vt == VT_I4 && back.toDouble() == value.toDouble());
        else
            Expect(hr == S_OK && variant.vt == VT_BSTR && back.toString() == value.toString());
        break;
    case QMetaType::QString:
        Expect(hr == S_OK && variant.vt == VT_BSTR && back.toString() == value.toString());
        break;
    case QMetaType::Nullptr:
        Expect(hr == S_OK && variant.vt == VT_EMPTY);
        break;
    default:
        Expect(FAILED(hr) && variant.vt == VT_EMPTY);
        break;
    }
    VariantClear(&variant);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QVariant arguments = QJsonDocument::fromJson(bytes).toVariant();
    for (const QVariant& argument : arguments.toList())
        Convert(argument);
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    Convert(QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size())));
    return 0;
}
