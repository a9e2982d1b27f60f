/*
 * Converts single values between the web channel's QVariant and COM's VARIANT. The two directions
 * are not exact inverses: a number that went out as text comes back as text.
 */
#include "ScriptValues.h"

#include <QString>

#include <cmath>
#include <limits>

namespace mlt::page_bridge {

HRESULT ScriptValueToVariant(const QVariant& value, VARIANT* variant)
{
    VariantInit(variant);
    // VariantInit has already made the result VT_EMPTY.
    if (!value.isValid() || value.isNull())
        return S_OK;
    switch (value.typeId()) {
    case QMetaType::Bool:
        variant->vt = VT_BOOL;
        variant->boolVal = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // 2147483647.0 passes and becomes VT_I4; 2147483648.0 and 0.5 fail and leave the switch to
        // become text. NaN equals nothing, itself included, so it becomes text too.
        if (std::trunc(number) == number && number >= std::numeric_limits<LONG>::min()
            && number <= std::numeric_limits<LONG>::max()) {
            variant->vt = VT_I4;
            variant->lVal = static_cast<LONG>(number);
            return S_OK;
        }
        break;
    }
    case QMetaType::QString:
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    // Taken from the original value and not from the double, so a large 64-bit integer keeps all
    // its digits.
    const QString text = value.toString();
    variant->vt = VT_BSTR;
    variant->bstrVal
        = SysAllocStringLen(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<UINT>(text.size()));
    return S_OK;
}

QVariant VariantToScriptValue(const VARIANT& variant)
{
    switch (variant.vt) {
    case VT_I2:
        return static_cast<int>(variant.iVal);
    case VT_I4:
        return static_cast<int>(variant.lVal);
    case VT_BOOL:
        // VARIANT_TRUE is -1, so the test is against false.
        return variant.boolVal != VARIANT_FALSE;
    case VT_BSTR:
        if (!variant.bstrVal)
            return {};
        // Unit for unit: the text's converter would drop a leading byte order mark, or swap every unit after a
        // reversed one.
        return QString(
            reinterpret_cast<const QChar*>(variant.bstrVal), static_cast<qsizetype>(SysStringLen(variant.bstrVal)));
    // Other types, floating point and by-reference ones among them, reach the page as no value.
    default:
        return {};
    }
}

} // namespace mlt::page_bridge
