#pragma once
// The form that signs the user in on the service's web pages with the sign-in's authentication string.

#include "WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

// Form encoding of a byte string: letters and digits stay, white space becomes "+", every other byte (bytes
// from 0x80 up included) "%" and two upper-case hexadecimal digits.
std::string UrlEncode(std::string_view text);

// Appends "keepIt=1&authstring=" and the encoded authentication string to the form, without a terminating
// zero. Always 0.
int BuildWebSignInForm(std::vector<BYTE>& form);
