#pragma once
// The conversions between a page script's values (as the web channel hands them over) and variants:
// numbers that fit 32 bits become VT_I4 (others their decimal text), booleans VT_BOOL, strings VT_BSTR, null and
// undefined VT_EMPTY; any other value (an array, an object) cannot be passed.

#include "Variant.h"

#include <QVariant>

namespace mlt::page_bridge {

HRESULT ScriptValueToVariant(const QVariant& value, VARIANT* variant);
QVariant VariantToScriptValue(const VARIANT& variant);

} // namespace mlt::page_bridge
