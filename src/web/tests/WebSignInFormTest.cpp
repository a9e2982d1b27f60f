#include "WebSignInForm.h"
#include "SignInState.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlEncode, KeepsLettersAndDigitsOnly)
{
    EXPECT_EQ("a%2Db%5Fc%2Ed", UrlEncode("a-b_c.d"));
    EXPECT_EQ("%E4%B8%AD", UrlEncode("\xe4\xb8\xad"));
    EXPECT_EQ("AZaz09+++++%00%2F%25", UrlEncode(std::string("AZaz09 \t\n\v\r\0/%", 14)));
    EXPECT_EQ("", UrlEncode(""));
}

TEST(WebSignInForm, CarriesTheEncodedAuthenticationString)
{
    g_authString = "a b/c+d";
    std::vector<BYTE> form;
    EXPECT_EQ(0, BuildWebSignInForm(form));
    const std::string expected = "keepIt=1&authstring=a+b%2Fc%2Bd";
    EXPECT_EQ(std::vector<BYTE>(expected.begin(), expected.end()), form);
    g_authString.clear();
}

} // namespace
