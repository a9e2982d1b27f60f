/*
 * Feeds small resource scripts, written inline, through ParseScript and checks the model that
 * comes back. Three tests read menus, accelerators, and dialogs with data files, comparing flags,
 * ids, texts and kinds with literal values. The last runs faulty scripts and compares the whole
 * error message, file name and line included. Each script goes through the Parse helper, so no
 * test sees what another has parsed.
 */
#include "ResourceScript.h"

#include <gtest/gtest.h>

namespace {

using mlt::rc::Script;

Script Parse(const std::string& text)
{
    // ParseScript adds to the model it is given, so a fresh Script for each call keeps one case's
    // menus from counting as duplicates in the next.
    Script script;
    mlt::rc::ParseScript(text, "test.rc", script);
    return script;
}

TEST(ResourceScript, MenusKeepTheirPopupsItemsAndStates)
{
    // In a raw string the \t stays a backslash and a letter, so the parser itself has to decode
    // the escape; the expected text further down holds a real tab.
    const Script script = Parse(R"rc(
125 MENU
BEGIN
    POPUP "文件(&F)"
    BEGIN
        MENUITEM "复制(&C)\tCtrl+C", 57634
        MENUITEM SEPARATOR
        POPUP "排列(&I)", GRAYED
        BEGIN
            MENUITEM "按名称(&N)", 41888, CHECKED, MENUBREAK
        END
        MENUITEM "粘贴", 57637, GRAYED, INACTIVE
    END
END)rc");
    // The ASSERT forms stop the test here, before an index or at() reaches for an entry that was
    // not parsed.
    ASSERT_EQ(1u, script.menus.size());
    const mlt::rc::Menu& menu = script.menus.at(125);
    ASSERT_EQ(1u, menu.items.size());
    const mlt::rc::MenuEntry& file = menu.items[0];
    EXPECT_EQ(u"文件(&F)", file.text);
    EXPECT_EQ(mlt::rc::kMenuPopup, file.flags);
    ASSERT_EQ(4u, file.items.size());
    EXPECT_EQ(u"复制(&C)\tCtrl+C", file.items[0].text);
    EXPECT_EQ(57634u, file.items[0].id);
    EXPECT_EQ(mlt::rc::kMenuSeparator, file.items[1].flags);
    EXPECT_EQ(mlt::rc::kMenuPopup | mlt::rc::kMenuGrayed, file.items[2].flags);
    // CHECKED and MENUBREAK combine to 0x08 | 0x40 = 0x48. The item sits two pop-ups deep, so this
    // also checks the nesting.
    EXPECT_EQ(mlt::rc::kMenuChecked | mlt::rc::kMenuBreak, file.items[2].items[0].flags);
    EXPECT_EQ(mlt::rc::kMenuGrayed | mlt::rc::kMenuDisabled, file.items[3].flags);
}

TEST(ResourceScript, AcceleratorsAreKeysOrCharacters)
{
    const Script script = Parse(R"rc(
125 ACCELERATORS
BEGIN
    "c", 57634, VIRTKEY, CONTROL
    VK_DELETE, 40090, VIRTKEY
    VK_RETURN, 40089, VIRTKEY, CONTROL, NOINVERT
    "S", 32790, VIRTKEY, CONTROL, SHIFT
    "^Z", 41001
    "a", 1001, ALT
    0x70, 42413, VIRTKEY
END)rc");
    const std::vector<mlt::rc::Accelerator>& keys = script.accelerators.at(125).entries;
    ASSERT_EQ(7u, keys.size());
    using namespace mlt::rc;
    EXPECT_EQ('C', keys[0].key) << "a virtual key is the upper-case letter";
    EXPECT_EQ(kAcceleratorVirtualKey | kAcceleratorControl, keys[0].flags);
    EXPECT_EQ(0x2Eu, keys[1].key);
    EXPECT_EQ(kAcceleratorVirtualKey | kAcceleratorControl | kAcceleratorNoInvert, keys[2].flags);
    EXPECT_EQ(kAcceleratorVirtualKey | kAcceleratorControl | kAcceleratorShift, keys[3].flags);
    // The caret form gives the control character: Z is the 26th letter, so ^Z becomes 26, with no
    // CONTROL flag.
    EXPECT_EQ(26u, keys[4].key);
    EXPECT_EQ(0u, keys[4].flags);
    EXPECT_EQ('a', keys[5].key) << "a character stays as typed";
    EXPECT_EQ(kAcceleratorAlt, keys[5].flags);
    EXPECT_EQ(0x70u, keys[6].key);
}

TEST(ResourceScript, DialogsNameTheirClassAndDataKeepsItsKind)
{
    const Script script = Parse(R"rc(
100 DIALOG 0, 0, 120, 40
STYLE WS_POPUP | WS_MINIMIZEBOX
CLASS "mirelto bar"
BEGIN
    CONTROL "", 1, "Edit", ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, 0, 0, 10, 10, WS_EX_ACCEPTFILES
    CONTROL "", 2, "ComboBox", CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 10, 50
END
125 ICON "program.ico"
78 PNG "logo.png"
817 ICO "decoration.ico"
844 WAVE "chime.wav")rc");
    const mlt::rc::Dialog& dialog = script.dialogs.at(100);
    EXPECT_EQ(u"mirelto bar", dialog.className);
    // ES_MULTILINE (0x4) and ES_WANTRETURN (0x1000) make 0x1004; WS_VSCROLL adds 0x00200000.
    EXPECT_EQ(0x1004ul | 0x00200000ul, dialog.items[0].style);
    EXPECT_EQ(0x10ul, dialog.items[0].exStyle);
    EXPECT_EQ(0x103ul, dialog.items[1].style);
    // Binaries keep script order, and ICON and ICO stay separate kinds.
    ASSERT_EQ(4u, script.binaries.size());
    EXPECT_EQ(mlt::rc::BinaryKind::Icon, script.binaries[0].kind);
    EXPECT_EQ(mlt::rc::BinaryKind::Png, script.binaries[1].kind);
    EXPECT_EQ(mlt::rc::BinaryKind::Ico, script.binaries[2].kind);
    EXPECT_EQ(mlt::rc::BinaryKind::Wave, script.binaries[3].kind);
}

TEST(ResourceScript, MistakesNameTheirLine)
{
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"1 MENU\nBEGIN\nPOPUP \"a\"\nBEGIN\nEND\nEND", "test.rc:6: a pop-up without items"},
        {"1 MENU\nBEGIN\nMENUITEM \"a\", 2, BOLD\nEND", "test.rc:4: unknown menu item option BOLD"},
        {"1 MENU\nBEGIN\nEND", "test.rc:3: menu 1 has no items"},
        {"1 ACCELERATORS\nBEGIN\nVK_NOPE, 2, VIRTKEY\nEND", "test.rc:3: unknown virtual key VK_NOPE"},
        {"1 ACCELERATORS\nBEGIN\nVK_F1, 2\nEND", "test.rc:4: a virtual key's accelerator needs VIRTKEY"},
        {"1 ACCELERATORS\nBEGIN\n\"ab\", 2\nEND",
            "test.rc:3: an accelerator's text is one character, or ^ and a letter"},
        {"1 ACCELERATORS\nBEGIN\n\"^1\", 2\nEND", "test.rc:4: ^ takes a letter, and no VIRTKEY"},
        {"1 DIALOG 0, 0, 1, 1\nCLASS \"\"\nBEGIN\nEND", "test.rc:3: empty dialog class"},
        {"1 MENU\nBEGIN\nMENUITEM \"a\", 2\nEND\n1 MENU\nBEGIN\nMENUITEM \"b\", 3\nEND",
            "test.rc:8: menu 1 defined twice"},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.script);
            ADD_FAILURE() << "no error for " << c.script;
        } catch (const mlt::rc::ScriptError& error) {
            EXPECT_STREQ(c.error, error.what());
        }
    }
}

} // namespace
