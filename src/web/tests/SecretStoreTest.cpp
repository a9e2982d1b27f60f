// The secrets against a real secret store (the program runs on a private session bus with an unlocked keyring
// daemon), and the program without one.

#include "SecretStore.h"
#include "ProfileFile.h"
#include "ProxyConfig.h"
#include "ProxySettingsScope.h"
#include "RememberedLogin.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using mlt::test::CTempFolder;
using mlt::test::ReadFileBytes;
using mlt::test::WriteFileBytes;

// Runs each test on the program's shared store with both passwords removed first, since what one
// test stores would still be there for the next.
class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on against a
        // store that isn't there.
        ASSERT_TRUE(m_store.Available()) << "the test program runs without its secret store";
        m_store.Remove(kProxyPasswordSecret);
        m_store.Remove(kSignInPasswordSecret);
    }

    ISecretStore& m_store = GetSecretStore();
    CTempFolder m_folder;
    mlt::test::CProxySettingsScope m_proxyScope;
};

TEST_F(SecretStoreTest, KeepsReplacesAndForgetsASecret)
{
    EXPECT_FALSE(m_store.Lookup(kProxyPasswordSecret));
    ASSERT_TRUE(m_store.Store(kProxyPasswordSecret, "first"));
    // Storing under the same name replaces the first value. The two bytes of the accented letter
    // in UTF-8 must come back unchanged.
    ASSERT_TRUE(m_store.Store(kProxyPasswordSecret, "sec\xc3\xa9ret"));
    ASSERT_TRUE(m_store.Store(kSignInPasswordSecret, "other"));
    EXPECT_EQ("sec\xc3\xa9ret", m_store.Lookup(kProxyPasswordSecret));
    EXPECT_EQ("other", m_store.Lookup(kSignInPasswordSecret));
    EXPECT_TRUE(m_store.Remove(kProxyPasswordSecret));
    EXPECT_FALSE(m_store.Lookup(kProxyPasswordSecret));
    // Removing one secret must leave the other in place.
    EXPECT_EQ("other", m_store.Lookup(kSignInPasswordSecret));
    // The notice is due only when the store can't be reached, so none may be waiting after calls
    // that worked.
    EXPECT_FALSE(m_store.TakeUnavailableNotice());
}

TEST_F(SecretStoreTest, ProxyPasswordGoesToTheStoreAndTheFileKeepsItsKeyEmpty)
{
    const CString config = m_folder.File(u"config.ini");
    // The password is distinctive enough to be searched for in the bytes of the file below.
    ProxyForm form{true, u"10.1.2.3", u"3128", u"ann", u"pa55"};
    ASSERT_EQ(ProxyFormResult::Applied, ApplyProxyForm(form));
    WriteProxySettings(config, m_store);
    EXPECT_EQ("pa55", m_store.Lookup(kProxyPasswordSecret));
    const std::string file = ReadFileBytes(config);
    EXPECT_EQ(std::string::npos, file.find("pa55"));
    // The default "absent" tells a missing key from an empty one: the key must still be there,
    // with nothing in it.
    EXPECT_EQ(CString(u""), GetPrivateProfileString(u"PROXY", u"PASSWD", u"absent", config));

    // Wiped so that the password can only come back from the store and the header must be built
    // again: "ann:pa55" encodes to "YW5uOnBhNTU=".
    g_proxyUse = 0;
    g_proxyPassword[0] = '\0';
    g_proxyAuthHeader.clear();
    ReadProxySettings(config, m_store);
    EXPECT_EQ(1, g_proxyUse);
    EXPECT_STREQ("pa55", g_proxyPassword);
    EXPECT_EQ("Proxy-Authorization: Basic YW5uOnBhNTU=\r\n", g_proxyAuthHeader);
}

TEST_F(SecretStoreTest, PasswordOfAnOlderConfigMovesIntoTheStore)
{
    const CString config = m_folder.File(u"config.ini");
    WriteFileBytes(config, "[PROXY]\nUSE=1\nSERVER=10.1.2.3\nPORT=3128\nUSER=ann\nPASSWD=old\n");
    // Reading also writes here: the password found in the file is used, put into the store and
    // then blanked in the file, while the other keys keep their values and order.
    ReadProxySettings(config, m_store);
    EXPECT_EQ(1, g_proxyUse);
    EXPECT_STREQ("old", g_proxyPassword);
    EXPECT_EQ("old", m_store.Lookup(kProxyPasswordSecret));
    EXPECT_EQ("[PROXY]\nUSE=1\nSERVER=10.1.2.3\nPORT=3128\nUSER=ann\nPASSWD=\n", ReadFileBytes(config));
}

TEST_F(SecretStoreTest, RememberedSignInKeepsTheNameInTheFileAndThePasswordInTheStore)
{
    const CString file = m_folder.File(u"WebConfig.dat");
    ASSERT_TRUE(SaveRememberedLogin(file, {u"ann", u"pa55"}, m_store));
    const std::string bytes = ReadFileBytes(file);
    // Must hold before the copy below, which takes block.size() bytes from the string without
    // looking at its length.
    ASSERT_EQ(64u, bytes.size());
    RememberedLoginBlock block{};
    std::memcpy(block.data(), bytes.data(), block.size());
    // Decodes the file's bytes directly, because LoadRememberedLogin would add the password from
    // the store and hide whether the file holds one.
    const RememberedLogin inFile = UnscrambleRememberedLogin(block);
    EXPECT_EQ(CString(u"ann"), inFile.userName);
    EXPECT_TRUE(inFile.password.IsEmpty());

    const auto loaded = LoadRememberedLogin(file, m_store);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(CString(u"ann"), loaded->userName);
    EXPECT_EQ(CString(u"pa55"), loaded->password);
}

TEST_F(SecretStoreTest, PasswordOfAnOlderRememberedSignInMovesIntoTheStore)
{
    const CString file = m_folder.File(u"WebConfig.dat");
    // An older file: 64 bytes, longer than the block, which stays as long.
    const RememberedLoginBlock old = ScrambleRememberedLogin({u"ann", u"old"});
    // The "tail" stands for bytes after the block, which the load must leave as they are when it
    // rewrites the block without the password.
    WriteFileBytes(file, std::string(old.begin(), old.end()) + "tail");
    const auto loaded = LoadRememberedLogin(file, m_store);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(CString(u"old"), loaded->password);
    EXPECT_EQ("old", m_store.Lookup(kSignInPasswordSecret));
    // The expected file is made by scrambling the same name with an empty password, which works
    // because the same login scrambles to the same bytes each time.
    const RememberedLoginBlock blanked = ScrambleRememberedLogin({u"ann", u""});
    EXPECT_EQ(std::string(blanked.begin(), blanked.end()) + "tail", ReadFileBytes(file));
}

// Name and password share one block as a single text with a bar between them, so a long name takes
// room from the password.
TEST(RememberedLoginBlock, ReadsBackWhatItScrambled)
{
    struct Case {
        std::u16string name;
        std::u16string password;
        std::u16string readName;
        std::u16string readPassword;
    };
    // A bar inside the password survives, since the text is split at the first one. Name, bar and
    // password together get 63 bytes: "ann" and the bar take 4, which leaves 59 of the 70 letters,
    // and a name of 62 with its bar leaves none. Lengths count in UTF-8 bytes, not characters.
    const Case cases[] = {
        {u"ann", u"pa|55", u"ann", u"pa|55"},
        {u"", u"", u"", u""},
        {u"张三", u"密码", u"张三", u"密码"},
        // The name is cut to 62 bytes, so that the bar follows it; the password to what is left.
        {std::u16string(70, u'n'), u"x", std::u16string(62, u'n'), u""},
        {u"ann", std::u16string(70, u'p'), u"ann", std::u16string(59, u'p')},
        // Cut between characters: 20 three-byte characters are 60 bytes.
        {std::u16string(25, u'张'), u"", std::u16string(20, u'张'), u""},
    };
    for (const Case& c : cases) {
        const RememberedLoginBlock block = ScrambleRememberedLogin({c.name, c.password});
        const RememberedLogin read = UnscrambleRememberedLogin(block);
        EXPECT_EQ(CString(c.readName), read.userName) << WideToUtf8(CString(c.name));
        EXPECT_EQ(CString(c.readPassword), read.password) << WideToUtf8(CString(c.name));
    }
}

// The program run without a session bus: the store keeps nothing, says so once, and the files still work.
TEST(WithoutSecretStore, NothingIsRememberedAndTheUserIsToldOnce)
{
    // The test opens a store of its own. It expects a run without a session bus and fails at the
    // next line where a secret store can be reached.
    const std::unique_ptr<ISecretStore> store = OpenSecretStore();
    EXPECT_FALSE(store->Available());
    EXPECT_FALSE(store->Store(kProxyPasswordSecret, "pa55"));
    EXPECT_FALSE(store->Lookup(kProxyPasswordSecret));
    // Taking the notice also clears it, so the second call returns false and the user isn't told
    // again.
    EXPECT_TRUE(store->TakeUnavailableNotice());
    EXPECT_FALSE(store->TakeUnavailableNotice());

    CTempFolder folder;
    mlt::test::CProxySettingsScope proxyScope;
    const CString file = folder.File(u"WebConfig.dat");
    // Saving succeeds although the store can't take the password: the name is written, and the
    // load below returns it with an empty password.
    ASSERT_TRUE(SaveRememberedLogin(file, {u"ann", u"pa55"}, *store));
    const auto loaded = LoadRememberedLogin(file, *store);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(CString(u"ann"), loaded->userName);
    EXPECT_TRUE(loaded->password.IsEmpty());

    // An older file's password serves this run and stays in the file until the next write.
    const CString config = folder.File(u"config.ini");
    WriteFileBytes(config, "[PROXY]\nUSE=1\nSERVER=10.1.2.3\nPORT=3128\nUSER=ann\nPASSWD=old\n");
    ReadProxySettings(config, *store);
    // The proxy is on only with a complete set of settings, so the password must have been taken
    // from the file even though it couldn't be moved.
    EXPECT_EQ(1, g_proxyUse);
    WriteProxySettings(config, *store);
    // The write empties the key even when the store has kept nothing, so after it the password is
    // no longer in the file.
    EXPECT_EQ(CString(u""), GetPrivateProfileString(u"PROXY", u"PASSWD", u"absent", config));
}

} // namespace
