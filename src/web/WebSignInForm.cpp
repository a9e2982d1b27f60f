/*
 * Turns the authentication string of the sign-in into the body of a web form: BuildWebSignInForm
 * reads g_authString, has UrlEncode make it fit for a form and appends the result to the caller's
 * bytes.
 */
#include "WebSignInForm.h"

#include "SignInState.h"

namespace {

// The web pages keep the user signed in.
constexpr int kKeepSignedIn = 1;

bool IsAsciiAlphanumeric(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
}

bool IsAsciiSpace(unsigned char byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

} // namespace

std::string UrlEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // Three characters per byte is the worst case, so the string never grows again.
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would give a negative index into kHex; as
        // unsigned, 0xE9 becomes "%E9".
        const auto byte = static_cast<unsigned char>(c);
        if (IsAsciiAlphanumeric(byte)) {
            encoded += c;
        } else if (IsAsciiSpace(byte)) {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

int BuildWebSignInForm(std::vector<BYTE>& form)
{
    const std::string text = "keepIt=" + std::to_string(kKeepSignedIn) + "&authstring=" + UrlEncode(g_authString);
    form.insert(form.end(), text.begin(), text.end());
    return 0;
}
