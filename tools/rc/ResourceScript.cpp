/*
 * Turns the text of a resource script into entries of a Script: string tables, dialogs, menus,
 * accelerator tables and the file names of binary resources. ParseScript builds a Parser, which
 * pulls tokens one at a time from its Lexer and holds a single token of lookahead. Each parsing
 * method expects that token to be the first of its construct and leaves it on the first one after
 * it, so the methods can call each other without backing up. Style and virtual-key names are
 * looked up in two tables built on first use. A finished resource goes straight into the caller's
 * Script, and a syntax error leaves by a ScriptError carrying file and line.
 */
#include "ResourceScript.h"

#include "Unicode.h"
#include "VirtualKeys.h"
#include "WindowStyles.h"

#include <cctype>
#include <unordered_map>

namespace mlt::rc {
namespace {

// Maps the style names a script may write to their bits. The callers compare find() of one call
// with end() of another, which works because each call returns the same static map.
const std::unordered_map<std::string, unsigned long>& StyleNames()
{
// The # operator takes the argument as written, before any macro expansion, so the key is the
// name's spelling while the second use gives its value.
#define MLT_STYLE(name)                                                                                                \
    {                                                                                                                  \
#name, name                                                                                                    \
    }
    static const std::unordered_map<std::string, unsigned long> names = {
        MLT_STYLE(WS_OVERLAPPED),
        MLT_STYLE(WS_TABSTOP),
        MLT_STYLE(WS_GROUP),
        MLT_STYLE(WS_THICKFRAME),
        MLT_STYLE(WS_SYSMENU),
        MLT_STYLE(WS_HSCROLL),
        MLT_STYLE(WS_VSCROLL),
        MLT_STYLE(WS_DLGFRAME),
        MLT_STYLE(WS_BORDER),
        MLT_STYLE(WS_CAPTION),
        MLT_STYLE(WS_CLIPCHILDREN),
        MLT_STYLE(WS_CLIPSIBLINGS),
        MLT_STYLE(WS_DISABLED),
        MLT_STYLE(WS_VISIBLE),
        MLT_STYLE(WS_CHILD),
        MLT_STYLE(WS_POPUP),
        MLT_STYLE(WS_EX_DLGMODALFRAME),
        MLT_STYLE(WS_EX_TOPMOST),
        MLT_STYLE(WS_EX_TRANSPARENT),
        MLT_STYLE(WS_EX_TOOLWINDOW),
        MLT_STYLE(WS_EX_CLIENTEDGE),
        MLT_STYLE(WS_EX_STATICEDGE),
        MLT_STYLE(DS_MODALFRAME),
        MLT_STYLE(DS_SETFONT),
        MLT_STYLE(DS_CENTER),
        MLT_STYLE(SS_LEFT),
        MLT_STYLE(SS_CENTER),
        MLT_STYLE(SS_RIGHT),
        MLT_STYLE(SS_ICON),
        MLT_STYLE(SS_BLACKFRAME),
        MLT_STYLE(SS_BITMAP),
        MLT_STYLE(SS_NOPREFIX),
        MLT_STYLE(SS_NOTIFY),
        MLT_STYLE(SS_CENTERIMAGE),
        MLT_STYLE(BS_PUSHBUTTON),
        MLT_STYLE(BS_DEFPUSHBUTTON),
        MLT_STYLE(BS_CHECKBOX),
        MLT_STYLE(BS_AUTOCHECKBOX),
        MLT_STYLE(BS_RADIOBUTTON),
        MLT_STYLE(BS_AUTORADIOBUTTON),
        MLT_STYLE(BS_OWNERDRAW),
        MLT_STYLE(BS_GROUPBOX),
        MLT_STYLE(WS_MAXIMIZE),
        MLT_STYLE(WS_MINIMIZE),
        MLT_STYLE(WS_MINIMIZEBOX),
        MLT_STYLE(WS_MAXIMIZEBOX),
        MLT_STYLE(WS_OVERLAPPEDWINDOW),
        MLT_STYLE(WS_POPUPWINDOW),
        MLT_STYLE(WS_EX_ACCEPTFILES),
        MLT_STYLE(WS_EX_WINDOWEDGE),
        MLT_STYLE(WS_EX_APPWINDOW),
        MLT_STYLE(WS_EX_LAYERED),
        MLT_STYLE(ES_LEFT),
        MLT_STYLE(ES_CENTER),
        MLT_STYLE(ES_RIGHT),
        MLT_STYLE(ES_MULTILINE),
        MLT_STYLE(ES_UPPERCASE),
        MLT_STYLE(ES_LOWERCASE),
        MLT_STYLE(ES_PASSWORD),
        MLT_STYLE(ES_AUTOVSCROLL),
        MLT_STYLE(ES_AUTOHSCROLL),
        MLT_STYLE(ES_NOHIDESEL),
        MLT_STYLE(ES_READONLY),
        MLT_STYLE(ES_WANTRETURN),
        MLT_STYLE(ES_NUMBER),
        MLT_STYLE(CBS_SIMPLE),
        MLT_STYLE(CBS_DROPDOWN),
        MLT_STYLE(CBS_DROPDOWNLIST),
        MLT_STYLE(CBS_OWNERDRAWFIXED),
        MLT_STYLE(CBS_OWNERDRAWVARIABLE),
        MLT_STYLE(CBS_AUTOHSCROLL),
        MLT_STYLE(CBS_SORT),
        MLT_STYLE(CBS_HASSTRINGS),
        MLT_STYLE(CBS_NOINTEGRALHEIGHT),
        MLT_STYLE(CBS_DISABLENOSCROLL),
    };
#undef MLT_STYLE
    return names;
}

// The names of virtual keys an accelerator may give instead of a character.
const std::unordered_map<std::string, unsigned>& VirtualKeyNames()
{
// Pairs a key's spelling with its code, in the same way as the style table.
#define MLT_KEY(name)                                                                                                  \
    {                                                                                                                  \
#name, name                                                                                                    \
    }
    // Built by a lambda because the numbered keys are added in loops, and the finished map can
    // still be const. It runs once, on the first call.
    static const std::unordered_map<std::string, unsigned> names = [] {
        std::unordered_map<std::string, unsigned> keys = {
            MLT_KEY(VK_BACK),
            MLT_KEY(VK_TAB),
            MLT_KEY(VK_CLEAR),
            MLT_KEY(VK_RETURN),
            MLT_KEY(VK_SHIFT),
            MLT_KEY(VK_CONTROL),
            MLT_KEY(VK_MENU),
            MLT_KEY(VK_PAUSE),
            MLT_KEY(VK_CAPITAL),
            MLT_KEY(VK_ESCAPE),
            MLT_KEY(VK_SPACE),
            MLT_KEY(VK_PRIOR),
            MLT_KEY(VK_NEXT),
            MLT_KEY(VK_END),
            MLT_KEY(VK_HOME),
            MLT_KEY(VK_LEFT),
            MLT_KEY(VK_UP),
            MLT_KEY(VK_RIGHT),
            MLT_KEY(VK_DOWN),
            MLT_KEY(VK_SNAPSHOT),
            MLT_KEY(VK_INSERT),
            MLT_KEY(VK_DELETE),
            MLT_KEY(VK_HELP),
            MLT_KEY(VK_APPS),
            MLT_KEY(VK_MULTIPLY),
            MLT_KEY(VK_ADD),
            MLT_KEY(VK_SEPARATOR),
            MLT_KEY(VK_SUBTRACT),
            MLT_KEY(VK_DECIMAL),
            MLT_KEY(VK_DIVIDE),
            MLT_KEY(VK_NUMLOCK),
            MLT_KEY(VK_SCROLL),
            MLT_KEY(VK_OEM_1),
            MLT_KEY(VK_OEM_PLUS),
            MLT_KEY(VK_OEM_COMMA),
            MLT_KEY(VK_OEM_MINUS),
            MLT_KEY(VK_OEM_PERIOD),
            MLT_KEY(VK_OEM_2),
            MLT_KEY(VK_OEM_3),
            MLT_KEY(VK_OEM_4),
            MLT_KEY(VK_OEM_5),
            MLT_KEY(VK_OEM_6),
            MLT_KEY(VK_OEM_7),
        };
        // Relies on the ten keypad codes being consecutive: VK_NUMPAD7 is VK_NUMPAD0 + 7.
        for (unsigned n = 0; n <= 9; ++n)
            keys.emplace("VK_NUMPAD" + std::to_string(n), VK_NUMPAD0 + n);
        // Function keys count from 1, hence the - 1: VK_F1 gets VK_F1 + 0 and VK_F24 gets VK_F1 +
        // 23.
        for (unsigned n = 1; n <= 24; ++n)
            keys.emplace("VK_F" + std::to_string(n), VK_F1 + n - 1);
        return keys;
    }();
#undef MLT_KEY
    return names;
}

// Keywords, style names and key names are all Word; the parser tells them apart by where they
// stand. Quoted content is Text, so a quoted "END" does not close a block.
enum class TokenKind { Number, Word, Text, Comma, Bar, End };

// One lexical unit. The kind decides which field counts: text for Word and Text, number for
// Number.
struct Token {
    // End is the default, so a token that Next() leaves untouched already means the end of the
    // source.
    TokenKind kind = TokenKind::End;
    std::string text; // a word, or a text with its escapes resolved (UTF-8)
    unsigned long number = 0;
    int line = 0;
};

// Splits a script into tokens on demand. Its state is the read position and the line count, both
// of which move only forward.
class Lexer {
public:
    Lexer(const std::string& source, const std::string& fileName) : m_source(source), m_fileName(fileName) {}

    // Gives the next token and moves past it. At the end of the source the position stays put, so
    // further calls keep giving End.
    Token Next()
    {
        SkipBlanksAndComments();
        Token token;
        token.line = m_line;
        if (m_pos >= m_source.size())
            return token;
        const char c = m_source[m_pos];
        if (c == ',') {
            ++m_pos;
            token.kind = TokenKind::Comma;
        } else if (c == '|') {
            ++m_pos;
            token.kind = TokenKind::Bar;
        } else if (c == '"') {
            token.kind = TokenKind::Text;
            token.text = ReadText();
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            token.kind = TokenKind::Number;
            token.number = ReadNumber();
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            // A word starts with a letter or underscore and may go on with digits, so VK_F12 is
            // one token. A digit in front would have been taken as a number above.
            token.kind = TokenKind::Word;
            while (m_pos < m_source.size()
                && (std::isalnum(static_cast<unsigned char>(m_source[m_pos])) || m_source[m_pos] == '_'))
                token.text += m_source[m_pos++];
        } else {
            // Whatever starts no token ends here, among it '-', '#' and a single '/'. Scripts
            // therefore have no signed numbers and no preprocessor lines.
            Fail(std::string("unexpected character '") + c + "'");
        }
        return token;
    }

    // Throws the message with its place in front, such as "a.rc:12: expected BEGIN". Being
    // noreturn, it lets callers go on as if the checked condition holds, for instance to use a
    // lookup result right after testing it.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw ScriptError(m_fileName + ":" + std::to_string(m_line) + ": " + what);
    }

private:
    // Stops at the first character that may begin a token, or at the end of the source.
    void SkipBlanksAndComments()
    {
        while (m_pos < m_source.size()) {
            const char c = m_source[m_pos];
            // Tested before isspace, which also accepts a newline; otherwise lines would be
            // skipped without being counted.
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_source.size() && m_source[m_pos + 1] == '/') {
                // The newline is left for the next round of the outer loop, which counts it.
                while (m_pos < m_source.size() && m_source[m_pos] != '\n')
                    ++m_pos;
            } else {
                break;
            }
        }
    }

    // Reads decimal, or hexadecimal after 0x or 0X. A leading zero does not mean octal: 010 is 10,
    // while 0x10 is 16.
    unsigned long ReadNumber()
    {
        const bool hex = m_source.compare(m_pos, 2, "0x") == 0 || m_source.compare(m_pos, 2, "0X") == 0;
        size_t used = 0;
        // stoul accepts the 0x prefix itself when the base is 16, and the count it returns
        // includes those two characters. It throws std::out_of_range for a value too large for
        // unsigned long.
        const unsigned long value = std::stoul(m_source.substr(m_pos, 20), &used, hex ? 16 : 10);
        m_pos += used;
        return value;
    }

    // Reads from the opening quote past the closing one and gives the content with escapes
    // resolved. Other bytes are copied as they are, which keeps UTF-8 sequences whole, since none
    // of their bytes beyond ASCII can equal a quote or a backslash.
    std::string ReadText()
    {
        std::string text;
        ++m_pos; // opening quote
        while (true) {
            // A text must end on its own line. This keeps a forgotten quote from swallowing the
            // following lines, and means no newline has to be counted here.
            if (m_pos >= m_source.size() || m_source[m_pos] == '\n')
                Fail("text without its closing quote");
            const char c = m_source[m_pos++];
            if (c == '"')
                return text;
            if (c != '\\') {
                text += c;
                continue;
            }
            // Checked separately because the test at the top of the loop covered the backslash,
            // not the character after it.
            if (m_pos >= m_source.size())
                Fail("escape at the end of the file");
            switch (const char e = m_source[m_pos++]) {
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case '\\':
                text += '\\';
                break;
            case '"':
                text += '"';
                break;
            // Other escapes are refused instead of being passed through, including a backslash at
            // the end of a line.
            default:
                Fail(std::string("unknown escape \\") + e);
            }
        }
    }

    // Held by reference, so both strings must outlive the lexer.
    const std::string& m_source;
    const std::string& m_fileName;
    size_t m_pos = 0;
    int m_line = 1;
};

// A recursive-descent parser that writes into a Script owned by the caller. What was added before
// an error stays there when the exception leaves.
class Parser {
public:
    Parser(const std::string& source, const std::string& fileName, Script& script)
        : m_lexer(source, fileName),
          m_script(script)
    {
        // Loads the first token, since the parsing methods look at m_token before they advance.
        // The lexer is already built by then, as members are initialised before this body runs.
        Advance();
    }

    // Reads resources until the source ends; an empty script adds nothing. A string table starts
    // with its keyword, while the other resources start with a number and then their kind.
    void ParseAll()
    {
        while (m_token.kind != TokenKind::End) {
            if (IsWord("STRINGTABLE")) {
                Advance();
                ParseStringTable();
                continue;
            }
            // Identifiers must be numeric; a symbolic name in this place fails with "expected a
            // number".
            const unsigned id = ExpectNumber();
            const std::string kind = ExpectWord();
            if (kind == "DIALOG")
                ParseDialog(id);
            else if (kind == "MENU")
                ParseMenu(id);
            else if (kind == "ACCELERATORS")
                ParseAccelerators(id);
            else if (kind == "BITMAP")
                AddBinary(BinaryKind::Bitmap, id);
            else if (kind == "GIF")
                AddBinary(BinaryKind::Gif, id);
            else if (kind == "CURSOR")
                AddBinary(BinaryKind::Cursor, id);
            else if (kind == "ICON")
                AddBinary(BinaryKind::Icon, id);
            else if (kind == "PNG")
                AddBinary(BinaryKind::Png, id);
            else if (kind == "ICO")
                AddBinary(BinaryKind::Ico, id);
            else if (kind == "WAVE")
                AddBinary(BinaryKind::Wave, id);
            else
                m_lexer.Fail("unknown resource kind " + kind);
        }
    }

private:
    // Replaces the lookahead token, so whatever is needed from the old one must be copied first.
    void Advance() { m_token = m_lexer.Next(); }
    bool IsWord(const char* word) const { return m_token.kind == TokenKind::Word && m_token.text == word; }

    // Checks the lookahead's kind and steps over it. It suits tokens whose content does not
    // matter, such as commas.
    void Expect(TokenKind kind, const char* what)
    {
        if (m_token.kind != kind)
            m_lexer.Fail(std::string("expected ") + what);
        Advance();
    }
    void ExpectComma() { Expect(TokenKind::Comma, "','"); }

    unsigned ExpectNumber()
    {
        if (m_token.kind != TokenKind::Number)
            m_lexer.Fail("expected a number");
        const auto value = static_cast<unsigned>(m_token.number);
        Advance();
        return value;
    }

    // Also used for font sizes and hot spots. A minus sign is refused by the lexer before it gets
    // here.
    int ExpectCoordinate() { return static_cast<int>(ExpectNumber()); }

    // The word comes back unchecked; the caller compares it with the keywords it accepts.
    std::string ExpectWord()
    {
        if (m_token.kind != TokenKind::Word)
            m_lexer.Fail("expected a keyword");
        std::string word = m_token.text;
        Advance();
        return word;
    }

    // Gives the quoted text as UTF-16, converted from the token's UTF-8. An empty text is accepted
    // here, and callers that can't use one test for it.
    std::u16string ExpectText()
    {
        if (m_token.kind != TokenKind::Text)
            m_lexer.Fail("expected a quoted text");
        std::u16string text = Utf8ToCString(m_token.text).Str();
        Advance();
        return text;
    }

    // name | name | number ...
    unsigned long ExpectStyle()
    {
        // Bits are only ever added: 0x10 | 0x4 gives 0x14. At least one operand is needed, and
        // after a bar another must follow.
        unsigned long style = 0;
        while (true) {
            if (m_token.kind == TokenKind::Number) {
                style |= m_token.number;
                Advance();
            } else {
                const std::string name = ExpectWord();
                const auto found = StyleNames().find(name);
                if (found == StyleNames().end())
                    m_lexer.Fail("unknown style " + name);
                style |= found->second;
            }
            if (m_token.kind != TokenKind::Bar)
                return style;
            Advance();
        }
    }

    void ExpectBegin()
    {
        if (ExpectWord() != "BEGIN")
            m_lexer.Fail("expected BEGIN");
    }

    // Identifiers must be unique over all blocks, and over all scripts parsed into the same
    // Script, because they share one map.
    void ParseStringTable()
    {
        ExpectBegin();
        // A block may be empty. If the source ends before END, the End token is no number and
        // ExpectNumber() fails, so the loop can't run on; the other END loops stop in the same
        // way.
        while (!IsWord("END")) {
            const unsigned id = ExpectNumber();
            ExpectComma();
            if (!m_script.strings.emplace(id, ExpectText()).second)
                m_lexer.Fail("string " + std::to_string(id) + " defined twice");
        }
        Advance();
    }

    // Reads x, y, width and height, then attributes in any order up to BEGIN, then the controls.
    // An attribute given twice keeps the later value, and one left out keeps the default of
    // Dialog.
    void ParseDialog(unsigned id)
    {
        Dialog dialog;
        dialog.id = id;
        dialog.x = ExpectCoordinate();
        ExpectComma();
        dialog.y = ExpectCoordinate();
        ExpectComma();
        dialog.cx = ExpectCoordinate();
        ExpectComma();
        dialog.cy = ExpectCoordinate();
        while (!IsWord("BEGIN")) {
            const std::string attribute = ExpectWord();
            if (attribute == "STYLE") {
                dialog.style = ExpectStyle();
            } else if (attribute == "EXSTYLE") {
                dialog.exStyle = ExpectStyle();
            } else if (attribute == "CAPTION") {
                dialog.caption = ExpectText();
            } else if (attribute == "FONT") {
                dialog.pointSize = ExpectCoordinate();
                ExpectComma();
                dialog.fontName = ExpectText();
            } else if (attribute == "CLASS") {
                dialog.className = ExpectText();
                if (dialog.className.empty())
                    m_lexer.Fail("empty dialog class");
            } else {
                m_lexer.Fail("unknown dialog attribute " + attribute);
            }
        }
        // Steps over BEGIN, which the loop condition only looked at.
        Advance();
        while (!IsWord("END")) {
            if (ExpectWord() != "CONTROL")
                m_lexer.Fail("expected CONTROL or END");
            dialog.items.push_back(ParseControl());
        }
        Advance();
        // The message uses the parameter id because the dialog may have been moved from by now,
        // even when the insertion fails.
        if (!m_script.dialogs.emplace(id, std::move(dialog)).second)
            m_lexer.Fail("dialog " + std::to_string(id) + " defined twice");
    }

    void ParseMenu(unsigned id)
    {
        Menu menu;
        menu.id = id;
        // An empty menu is refused because the source writer emits its items as a plain array,
        // without the filler row it gives an empty dialog or accelerator table.
        menu.items = ParseMenuItems();
        if (menu.items.empty())
            m_lexer.Fail("menu " + std::to_string(id) + " has no items");
        if (!m_script.menus.emplace(id, std::move(menu)).second)
            m_lexer.Fail("menu " + std::to_string(id) + " defined twice");
    }

    // BEGIN, the items of one menu, END.
    std::vector<MenuEntry> ParseMenuItems()
    {
        // Calls itself for each pop-up, so menus nest to any depth, and each level consumes its
        // own BEGIN and END.
        ExpectBegin();
        std::vector<MenuEntry> items;
        while (!IsWord("END")) {
            const std::string kind = ExpectWord();
            MenuEntry item;
            if (kind == "POPUP") {
                item.text = ExpectText();
                // A pop-up's options stand between its text and its BEGIN, so they are read before
                // the nested items. It is given no command id. It needs at least one item, since
                // the end of a level is marked on the last item of that level.
                item.flags = kMenuPopup | ParseMenuOptions();
                item.items = ParseMenuItems();
                if (item.items.empty())
                    m_lexer.Fail("a pop-up without items");
            } else if (kind == "MENUITEM" && IsWord("SEPARATOR")) {
                // Reached for the bare word SEPARATOR; in quotes it would be a Text token and an
                // ordinary item's caption. A separator takes no text, id or options.
                Advance();
                item.flags = kMenuSeparator;
            } else if (kind == "MENUITEM") {
                item.text = ExpectText();
                ExpectComma();
                item.id = ExpectNumber();
                item.flags = ParseMenuOptions();
            } else {
                m_lexer.Fail("expected POPUP, MENUITEM or END");
            }
            items.push_back(std::move(item));
        }
        Advance();
        return items;
    }

    // , GRAYED , CHECKED ... after an item.
    unsigned ParseMenuOptions()
    {
        unsigned flags = 0;
        // A comma announces each option, so the first token that is not a comma ends the list, and
        // an item without options gives 0. Order and repetition make no difference, as the flags
        // are ORed.
        while (m_token.kind == TokenKind::Comma) {
            Advance();
            const std::string option = ExpectWord();
            if (option == "GRAYED")
                flags |= kMenuGrayed;
            else if (option == "INACTIVE")
                flags |= kMenuDisabled;
            else if (option == "CHECKED")
                flags |= kMenuChecked;
            else if (option == "MENUBREAK")
                flags |= kMenuBreak;
            else if (option == "MENUBARBREAK")
                flags |= kMenuBarBreak;
            else
                m_lexer.Fail("unknown menu item option " + option);
        }
        return flags;
    }

    // A table may be empty, unlike a menu; the source writer then emits a filler row and a span of
    // length 0.
    void ParseAccelerators(unsigned id)
    {
        AcceleratorTable table;
        table.id = id;
        ExpectBegin();
        while (!IsWord("END"))
            table.entries.push_back(ParseAccelerator());
        Advance();
        if (!m_script.accelerators.emplace(id, std::move(table)).second)
            m_lexer.Fail("accelerator table " + std::to_string(id) + " defined twice");
    }

    // "C", id, VIRTKEY, CONTROL | VK_DELETE, id, VIRTKEY | "^C", id | 65, id, VIRTKEY
    Accelerator ParseAccelerator()
    {
        Accelerator entry;
        std::u16string text;
        bool named = false;
        if (m_token.kind == TokenKind::Text) {
            // The text is kept and not turned into a key yet, because its meaning depends on
            // VIRTKEY, which comes later. Length counts UTF-16 units, so a character that needs a
            // surrogate pair has length 2 and is refused for not starting with ^. A lone "^" is
            // the caret itself.
            text = ExpectText();
            if (text.empty() || text.size() > 2 || (text.size() == 2 && text[0] != u'^'))
                m_lexer.Fail("an accelerator's text is one character, or ^ and a letter");
        } else if (m_token.kind == TokenKind::Number) {
            // A number is taken as the key code unchanged, with or without VIRTKEY.
            entry.key = ExpectNumber();
        } else {
            const std::string name = ExpectWord();
            const auto found = VirtualKeyNames().find(name);
            if (found == VirtualKeyNames().end())
                m_lexer.Fail("unknown virtual key " + name);
            entry.key = found->second;
            // Remembered for the check after the options: a key name makes sense only as a virtual
            // key.
            named = true;
        }
        ExpectComma();
        entry.command = ExpectNumber();
        // Options may come in any order. VIRTKEY and ASCII set and clear the same flag, so the
        // later of the two counts; the others add up.
        while (m_token.kind == TokenKind::Comma) {
            Advance();
            const std::string option = ExpectWord();
            if (option == "VIRTKEY")
                entry.flags |= kAcceleratorVirtualKey;
            else if (option == "ASCII")
                entry.flags &= ~kAcceleratorVirtualKey;
            else if (option == "SHIFT")
                entry.flags |= kAcceleratorShift;
            else if (option == "CONTROL")
                entry.flags |= kAcceleratorControl;
            else if (option == "ALT")
                entry.flags |= kAcceleratorAlt;
            else if (option == "NOINVERT")
                entry.flags |= kAcceleratorNoInvert;
            else
                m_lexer.Fail("unknown accelerator option " + option);
        }
        // Read only after the last option, when the flag is final.
        const bool virtualKey = (entry.flags & kAcceleratorVirtualKey) != 0;
        if (named && !virtualKey)
            m_lexer.Fail("a virtual key's accelerator needs VIRTKEY");
        if (text.size() == 2) {
            // ^C: the control character of the letter.
            const auto letter
                = static_cast<char16_t>(text[1] >= u'a' && text[1] <= u'z' ? text[1] - u'a' + u'A' : text[1]);
            if (letter < u'@' || letter > u'_' || virtualKey)
                m_lexer.Fail("^ takes a letter, and no VIRTKEY");
            // The allowed range from '@' to '_' gives 0 to 31. "^c" is first raised to 'C', 67,
            // and less 64 gives 3.
            entry.key = static_cast<unsigned>(letter - u'@');
        } else if (!text.empty()) {
            // A virtual key is the letter's upper-case code; a character is itself.
            const char16_t c = text[0];
            // "c" gives 67 with VIRTKEY and 99 without. Characters outside a to z keep their code
            // in both cases.
            entry.key = virtualKey && c >= u'a' && c <= u'z' ? static_cast<unsigned>(c - u'a' + u'A') : c;
        }
        return entry;
    }

    // Reads the fields after the word CONTROL, which the caller has consumed: text or image
    // number, id, class, style, x, y, width, height and an optional extended style. A number in
    // the first place goes to imageId and leaves the text at its default.
    ControlItem ParseControl()
    {
        ControlItem item;
        if (m_token.kind == TokenKind::Number)
            item.imageId = ExpectNumber();
        else
            item.text = ExpectText();
        ExpectComma();
        item.id = ExpectNumber();
        ExpectComma();
        item.className = ExpectText();
        ExpectComma();
        item.style = ExpectStyle();
        ExpectComma();
        item.x = ExpectCoordinate();
        ExpectComma();
        item.y = ExpectCoordinate();
        ExpectComma();
        item.cx = ExpectCoordinate();
        ExpectComma();
        item.cy = ExpectCoordinate();
        // Only a further comma announces the extended style; without one, the next token is left
        // for the caller, which expects CONTROL or END.
        if (m_token.kind == TokenKind::Comma) {
            Advance();
            item.exStyle = ExpectStyle();
        }
        return item;
    }

    // Records a resource kept in a file of its own. The file is not opened here, so a missing one
    // shows up only when the module source is written.
    void AddBinary(BinaryKind kind, unsigned id)
    {
        Binary binary;
        binary.kind = kind;
        binary.id = id;
        if (m_token.kind != TokenKind::Text)
            m_lexer.Fail("expected a file name");
        // Taken from the token directly, not through ExpectText(), because the name is used as a
        // narrow-string path and needs no UTF-16.
        binary.fileName = m_token.text;
        Advance();
        // A cursor must give its hot spot after the file name; the other kinds take none.
        if (kind == BinaryKind::Cursor) {
            ExpectComma();
            binary.hotSpotX = ExpectCoordinate();
            ExpectComma();
            binary.hotSpotY = ExpectCoordinate();
        }
        // Identifiers are unique within a kind only, so BITMAP 100 and PNG 100 can stand side by
        // side. The list is a vector that refuses no duplicates itself, hence the search before
        // adding.
        for (const Binary& other : m_script.binaries) {
            if (other.kind == kind && other.id == id)
                m_lexer.Fail("resource " + std::to_string(id) + " defined twice");
        }
        m_script.binaries.push_back(binary);
    }

    Lexer m_lexer;
    // Not owned; it may already hold the resources of scripts parsed earlier.
    Script& m_script;
    Token m_token;
};

} // namespace

// Adds the script's resources to those already in the Script, so several files can be gathered by
// calling this once for each, and a duplicate across files is caught too. The file name serves
// only for error messages. The parser lives just for this statement, within the lifetime of the
// strings it refers to.
void ParseScript(const std::string& text, const std::string& fileName, Script& script)
{
    Parser(text, fileName, script).ParseAll();
}

} // namespace mlt::rc
