/*
 * Runs registration scripts against a temporary registry and compares the resulting tree, dumped
 * as sorted lines, with the expected one. One long script serves for registering, unregistering
 * and replacing a stale key. Short broken scripts show that a script is checked as a whole before
 * anything is written.
 */
#include "Registrar.h"

#include "ComTestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::DumpRegistry;
using Lines = std::vector<std::string>;

// An equals sign gives a key its default value and val a named one; a doubled quote or percent
// sign stands for a single one, and %MODULE% is replaced. ForceRemove clears a key before writing
// it, and NoRemove keeps it when unregistering. Sample.Thing is listed twice, so the second block
// has to merge into the first.
constexpr std::u16string_view kScript = uR"(
HKCR
{
	Sample.Thing = s 'Thing Class'
	{
		CLSID = s '{11111111-2222-3333-4444-555555555555}'
	}
	Sample.Thing = s 'Thing Class'
	{
		CLSID = s '{11111111-2222-3333-4444-555555555555}'
		CurVer = s 'Sample.Thing'
	}
	NoRemove CLSID
	{
		ForceRemove {11111111-2222-3333-4444-555555555555} = s 'Thing Class'
		{
			ForceRemove 'Programmable'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			'It''s quoted' = s '100%% sure'
		}
	}
	NoRemove '*'
	{
		NoRemove ShellEx
		{
			Handler = s 'value'
		}
	}
}
HKEY_CURRENT_USER
{
	Software
	{
		val Kept = s 'no'
	}
}
)";

class RegistrarTest : public testing::Test {
protected:
    // The apostrophe would end the quoted value early if the replacement were put in before the
    // script is parsed.
    RegistrarTest() { m_registrar.AddReplacement(u"MODULE", u"/opt/it's here/Thing.so"); }

    // New for each test; the exact dumps below rely on starting from an empty registry.
    mlt::test::CTempRegistry m_registry;
    CRegistrar m_registrar;
};

TEST_F(RegistrarTest, RegisteringWritesEveryListedKeyAndValue)
{
    ASSERT_EQ(m_registrar.StringRegister(kScript), S_OK);
    // A line without an equals sign is a key, and "@" marks a default value. Programmable has no
    // value line because the script gives it none.
    EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT),
        (Lines{
            "HKCR\\*",
            "HKCR\\*\\ShellEx",
            "HKCR\\*\\ShellEx\\Handler",
            "HKCR\\*\\ShellEx\\Handler @ = value",
            "HKCR\\CLSID",
            "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}",
            "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555} @ = Thing Class",
            "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32",
            "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32 @ = /opt/it's here/Thing.so",
            "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32 ThreadingModel = Apartment",
            "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\It's quoted",
            "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\It's quoted @ = 100% sure",
            "HKCR\\CLSID\\{11111111-2222-3333-4444-555555555555}\\Programmable",
            "HKCR\\Sample.Thing",
            "HKCR\\Sample.Thing @ = Thing Class",
            "HKCR\\Sample.Thing\\CLSID",
            "HKCR\\Sample.Thing\\CLSID @ = {11111111-2222-3333-4444-555555555555}",
            "HKCR\\Sample.Thing\\CurVer",
            "HKCR\\Sample.Thing\\CurVer @ = Sample.Thing",
        }));
    EXPECT_EQ(DumpRegistry(HKEY_CURRENT_USER), (Lines{"HKCU\\Software", "HKCU\\Software Kept = no"}));
}

TEST_F(RegistrarTest, UnregisteringLeavesOnlyKeptKeysAndForeignEntries)
{
    ASSERT_EQ(m_registrar.StringRegister(kScript), S_OK);
    // Someone else's entries under the same keys.
    CRegKey foreign;
    ASSERT_EQ(
        foreign.Create(HKEY_CLASSES_ROOT, u"CLSID\\{11111111-2222-3333-4444-555555555555}\\Extra"), ERROR_SUCCESS);
    ASSERT_EQ(foreign.Create(HKEY_CURRENT_USER, u"Software\\Other"), ERROR_SUCCESS);
    foreign.Close();

    ASSERT_EQ(m_registrar.StringUnregister(kScript), S_OK);
    // ForceRemove takes the class key away with all that lies below it, the foreign Extra
    // included. The three keys left are those marked NoRemove; the unmarked Handler and
    // Sample.Thing are gone.
    EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT), (Lines{"HKCR\\*", "HKCR\\*\\ShellEx", "HKCR\\CLSID"}));
    // Software has no mark, yet it stays because a foreign key lies below it; only the script's
    // own value Kept is removed.
    EXPECT_EQ(DumpRegistry(HKEY_CURRENT_USER), (Lines{"HKCU\\Software", "HKCU\\Software\\Other"}));
    // A second time there is nothing left to remove.
    EXPECT_EQ(m_registrar.StringUnregister(kScript), S_OK);
}

TEST_F(RegistrarTest, ForceRemoveStartsTheKeyAfresh)
{
    CRegKey stale;
    // Planted before registration under the key that the script marks ForceRemove, so it has to
    // vanish although the script never names it.
    ASSERT_EQ(stale.Create(HKEY_CLASSES_ROOT, u"CLSID\\{11111111-2222-3333-4444-555555555555}\\Stale"), ERROR_SUCCESS);
    stale.Close();
    ASSERT_EQ(m_registrar.StringRegister(kScript), S_OK);
    CRegKey key;
    EXPECT_EQ(key.Open(HKEY_CLASSES_ROOT, u"CLSID\\{11111111-2222-3333-4444-555555555555}\\Stale", KEY_READ),
        ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistrarTest, AScriptThatCannotBeReadWritesNothing)
{
    // The faults in order: unsupported root, open quote, unknown value type, value without a name,
    // value directly under the root, unknown replacement, lone percent sign, backslash in a key
    // name, open brace, missing brace. In the eighth a valid key comes before the fault, and even
    // that key must not be written.
    const char16_t* const scripts[] = {
        u"HKLM { Key }",
        u"HKCR { Key = s 'unterminated }",
        u"HKCR { Key = d '1' }",
        u"HKCR { Key { val = s 'x' } }",
        u"HKCR { val Name = s 'values belong in a key' }",
        u"HKCR { Key = s '%UNKNOWN%' }",
        u"HKCR { Key = s '50%' }",
        u"HKCR { Good { } Bad\\Name }",
        u"HKCR { Key",
        u"HKCR Key",
    };
    for (const char16_t* script : scripts) {
        EXPECT_EQ(m_registrar.StringRegister(script), E_FAIL) << WideToUtf8(script);
        EXPECT_TRUE(DumpRegistry(HKEY_CLASSES_ROOT).empty()) << WideToUtf8(script);
    }
    // A hundred nested keys with matching braces are well formed, so the depth alone is the reason
    // for the refusal.
    std::u16string deep = u"HKCR";
    for (int i = 0; i < 100; ++i)
        deep += u" { K";
    deep += std::u16string(100, u'}');
    EXPECT_EQ(m_registrar.StringRegister(deep), E_FAIL);
}

TEST_F(RegistrarTest, AReplacementCannotChangeTheScript)
{
    // A separate registrar, because the fixture's own already has a value for MODULE.
    CRegistrar registrar;
    registrar.AddReplacement(u"MODULE", u"x' } Injected = s 'y");
    ASSERT_EQ(registrar.StringRegister(u"HKCR { Key = s '%MODULE%' }"), S_OK);
    // Quote and brace arrive as plain characters of the value, and no key or value named Injected
    // appears.
    EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT), (Lines{"HKCR\\Key", "HKCR\\Key @ = x' } Injected = s 'y"}));
}

} // namespace
