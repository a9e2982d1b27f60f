#pragma once
// A text of the service's answer as the program keeps it: a record field of a fixed number of UTF-16 units.

#include "CString.h"
#include "XmlRpcVariant.h"

// The string value converted from UTF-8 and cut to at most maxLength units. A character beyond the first 65536
// takes two units; when the cut would fall between them, the character is left out whole.
CString AnswerText(XmlRpc::XmlRpcVariant& value, int maxLength);
