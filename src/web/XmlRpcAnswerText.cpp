/*
 * Reads a reply's UTF-8 string as wide text of limited length, without cutting a surrogate pair in
 * half.
 */
#include "XmlRpcAnswerText.h"

#include "Unicode.h"

namespace {

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

} // namespace

CString AnswerText(XmlRpc::XmlRpcVariant& value, int maxLength)
{
    const CString text = Utf8ToCString(value.asString());
    if (text.GetLength() <= maxLength || maxLength <= 0)
        return text.Left(maxLength);
    // With maxLength 5 and a high surrogate at index 4, only 4 units are kept.
    const int length = IsHighSurrogate(text[maxLength - 1]) ? maxLength - 1 : maxLength;
    return text.Left(length);
}
