#pragma once
// The resource scripts of the program and the libraries: a small subset of the usual resource-script syntax.
//
//   STRINGTABLE BEGIN 41303, "退出" ... END
//   609 DIALOG 0, 0, 198, 100
//   STYLE WS_POPUP | DS_CENTER
//   FONT 9, "宋体"
//   BEGIN CONTROL "否(N)", 7, "Button", BS_OWNERDRAW | WS_TABSTOP, 58, 77, 32, 11 ... END
//   578 BITMAP "caption_left.png"
//   610 GIF "busy.gif"
//   137 CURSOR "hand.png", 6, 1
//   125 ICON "program.ico"          (a window icon)
//   78 PNG "logo.png"               (data the program reads itself; also ICO)
//   125 MENU
//   BEGIN POPUP "文件(&F)" BEGIN MENUITEM "复制(&C)\tCtrl+C", 57634 MENUITEM SEPARATOR
//         MENUITEM "粘贴(&V)", 57637, GRAYED END END
//   125 ACCELERATORS
//   BEGIN "C", 57634, VIRTKEY, CONTROL   VK_DELETE, 40090, VIRTKEY   "^Z", 1000   "a", 1001 END
//
// In a CONTROL line a number in place of the text names a static's bitmap; a dialog's CLASS names the window
// class its window is made of. Texts are UTF-8 with the escapes \n \r \t \\ \".

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace mlt::rc {

struct ControlItem {
    unsigned id = 0;
    std::u16string className;
    std::u16string text;
    unsigned imageId = 0;
    unsigned long style = 0;
    unsigned long exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
    unsigned id = 0;
    unsigned long style = 0;
    unsigned long exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::u16string caption;
    std::u16string fontName;
    int pointSize = 0;
    std::vector<ControlItem> items;
    std::u16string className; // empty: the dialog class
};

// One item of a menu; a pop-up holds the items of its own menu.
struct MenuEntry {
    unsigned flags = 0; // the menu item flags: grey, checked, pop-up, separator, breaks
    unsigned id = 0;
    std::u16string text;
    std::vector<MenuEntry> items;
};

struct Menu {
    unsigned id = 0;
    std::vector<MenuEntry> items;
};

struct Accelerator {
    unsigned flags = 0; // FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT
    unsigned key = 0;
    unsigned command = 0;
};

struct AcceleratorTable {
    unsigned id = 0;
    std::vector<Accelerator> entries;
};

enum class BinaryKind { Bitmap, Gif, Cursor, Icon, Png, Ico, Wave };

struct Binary {
    BinaryKind kind = BinaryKind::Bitmap;
    unsigned id = 0;
    std::string fileName;
    int hotSpotX = 0, hotSpotY = 0;
};

struct Script {
    std::map<unsigned, std::u16string> strings;
    std::map<unsigned, Dialog> dialogs;
    std::vector<Binary> binaries;
    std::map<unsigned, Menu> menus;
    std::map<unsigned, AcceleratorTable> accelerators;
};

// The flags a menu item keeps in a menu template (and in the menu made from it).
constexpr unsigned kMenuGrayed = 0x0001;
constexpr unsigned kMenuDisabled = 0x0002;
constexpr unsigned kMenuChecked = 0x0008;
constexpr unsigned kMenuPopup = 0x0010;
constexpr unsigned kMenuBarBreak = 0x0020;
constexpr unsigned kMenuBreak = 0x0040;
constexpr unsigned kMenuSeparator = 0x0800;

// The flags of an accelerator.
constexpr unsigned kAcceleratorVirtualKey = 0x01;
constexpr unsigned kAcceleratorNoInvert = 0x02;
constexpr unsigned kAcceleratorShift = 0x04;
constexpr unsigned kAcceleratorControl = 0x08;
constexpr unsigned kAcceleratorAlt = 0x10;

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Adds the statements of one script to the model; throws ScriptError with the file and line of a mistake.
void ParseScript(const std::string& text, const std::string& fileName, Script& script);

} // namespace mlt::rc
