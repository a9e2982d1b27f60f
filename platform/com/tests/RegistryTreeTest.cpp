/*
 * Checks that a RegistryTree survives being written as text and read back, and that malformed text
 * is refused. The first two tests build a tree with FindOrCreate, pass it through RegistryToText
 * and RegistryFromText, and compare the text of both trees as well as chosen keys and values. The
 * last test feeds RegistryFromText hand-written input and looks at whether the optional it returns
 * holds a tree.
 */
#include "RegistryTree.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using mlt::com::kClassesRootName;
using mlt::com::kCurrentUserName;
using mlt::com::RegistryFromText;
using mlt::com::RegistryNode;
using mlt::com::RegistryToText;
using mlt::com::RegistryTree;

TEST(RegistryTreeTest, TextKeepsEveryNameAndValueExactly)
{
    RegistryTree tree;
    // Holds the characters a quoted, line-based format has to escape or carry through: quotes, a
    // backslash, a line break, a tab and non-ASCII text. The key name below leaves out the
    // backslash, since a key name containing one is refused on reading.
    const std::u16string awkward = u"a \"quoted\" back\\slash\nnew line\ttab 明星搜";
    const CString keyName = u"a \"quoted\" name\nwith a new line and 明星搜";
    RegistryNode* key = tree.FindOrCreate({kCurrentUserName, u"Software", keyName});
    ASSERT_NE(key, nullptr);
    key->SetValue({u"", 1, awkward, 0});
    // 4294967295 is the largest 32-bit number; one more is among the refused texts below.
    key->SetValue({CString(awkward), 4, u"", 4294967295u});
    tree.FindOrCreate({kClassesRootName, u"Empty"});

    const std::optional<RegistryTree> read = RegistryFromText(RegistryToText(tree));
    ASSERT_TRUE(read);
    EXPECT_EQ(RegistryToText(*read), RegistryToText(tree));
    // The key was made as "Software", so finding it as "software" also shows that lookup ignores
    // case after reading.
    const RegistryNode* readKey = read->Find({kCurrentUserName, u"software", keyName});
    ASSERT_NE(readKey, nullptr);
    EXPECT_EQ(readKey->FindValue(u"")->text, awkward);
    EXPECT_EQ(readKey->FindValue(CString(awkward))->number, 4294967295u);
    EXPECT_NE(read->Find({kClassesRootName, u"EMPTY"}), nullptr);
}

TEST(RegistryTreeTest, NamesDifferingAfterAZeroStayApart)
{
    RegistryTree tree;
    // The explicit length of 3 keeps the zero and the letter after it. From a plain pointer both
    // names would end at the zero as "a", and the second FindOrCreate would find the first key.
    const CString first(std::u16string_view(u"a\0b", 3));
    const CString second(std::u16string_view(u"a\0c", 3));
    tree.FindOrCreate({kClassesRootName, first});
    tree.FindOrCreate({kClassesRootName, second});
    ASSERT_EQ(tree.Root(kClassesRootName)->Children().size(), 2u);
    const std::optional<RegistryTree> read = RegistryFromText(RegistryToText(tree));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Root(kClassesRootName)->Children().size(), 2u);
    EXPECT_EQ(RegistryToText(*read), RegistryToText(tree));
}

TEST(RegistryTreeTest, RefusesTextThatIsNoRegistry)
{
    // After the wrong header come a value before its key, an unknown root, a backslash in a key
    // name, an empty key name, an open quote, a number of 2^32, trailing letters in a number, an
    // unknown type, an unknown escape, extra words and an unknown line.
    const char* const texts[] = {
        "something else\n",
        "MltRegistry 1\nvalue \"\" sz \"no key yet\"\n",
        "MltRegistry 1\nkey \"HKEY_NOWHERE\" \"a\"\n",
        "MltRegistry 1\nkey \"HKEY_CURRENT_USER\" \"a\\\\b\"\n",
        "MltRegistry 1\nkey \"HKEY_CURRENT_USER\" \"\"\n",
        "MltRegistry 1\nkey \"HKEY_CURRENT_USER\" \"unterminated\n",
        "MltRegistry 1\nkey \"HKEY_CURRENT_USER\" \"a\"\nvalue \"x\" dword 4294967296\n",
        "MltRegistry 1\nkey \"HKEY_CURRENT_USER\" \"a\"\nvalue \"x\" dword 12z\n",
        "MltRegistry 1\nkey \"HKEY_CURRENT_USER\" \"a\"\nvalue \"x\" binary \"00\"\n",
        "MltRegistry 1\nkey \"HKEY_CURRENT_USER\" \"a\"\nvalue \"x\" sz \"bad \\q escape\"\n",
        "MltRegistry 1\nkey \"HKEY_CURRENT_USER\" \"a\"\nvalue \"x\" sz \"v\" extra\n",
        "MltRegistry 1\nunknown line\n",
    };
    for (const char* text : texts)
        EXPECT_FALSE(RegistryFromText(text)) << text;
    // Empty input counts as a registry, even without the header line.
    EXPECT_TRUE(RegistryFromText(""));
    // Windows line ends and blank lines are accepted too.
    EXPECT_TRUE(RegistryFromText("MltRegistry 1\r\n\r\nkey \"HKEY_CLASSES_ROOT\" \"x\"\r\n"));
}

} // namespace
