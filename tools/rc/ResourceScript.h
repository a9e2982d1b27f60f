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
//
// In a CONTROL line a number in place of the text names a static's bitmap. Texts are UTF-8 with the escapes
// \n \r \t \\ \".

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
};

enum class BinaryKind { Bitmap, Gif, Cursor };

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
};

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Adds the statements of one script to the model; throws ScriptError with the file and line of a mistake.
void ParseScript(const std::string& text, const std::string& fileName, Script& script);

} // namespace mlt::rc
