#include "ResourceScript.h"

#include "Unicode.h"
#include "WindowStyles.h"

#include <cctype>
#include <unordered_map>

namespace mlt::rc {
namespace {

const std::unordered_map<std::string, unsigned long>& StyleNames()
{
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
        MLT_STYLE(SS_BITMAP),
        MLT_STYLE(SS_NOPREFIX),
        MLT_STYLE(SS_NOTIFY),
        MLT_STYLE(SS_CENTERIMAGE),
        MLT_STYLE(BS_PUSHBUTTON),
        MLT_STYLE(BS_DEFPUSHBUTTON),
        MLT_STYLE(BS_OWNERDRAW),
    };
#undef MLT_STYLE
    return names;
}

enum class TokenKind { Number, Word, Text, Comma, Bar, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text; // a word, or a text with its escapes resolved (UTF-8)
    unsigned long number = 0;
    int line = 0;
};

class Lexer {
public:
    Lexer(const std::string& source, const std::string& fileName) : m_source(source), m_fileName(fileName) {}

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
            token.kind = TokenKind::Word;
            while (m_pos < m_source.size()
                && (std::isalnum(static_cast<unsigned char>(m_source[m_pos])) || m_source[m_pos] == '_'))
                token.text += m_source[m_pos++];
        } else {
            Fail(std::string("unexpected character '") + c + "'");
        }
        return token;
    }

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw ScriptError(m_fileName + ":" + std::to_string(m_line) + ": " + what);
    }

private:
    void SkipBlanksAndComments()
    {
        while (m_pos < m_source.size()) {
            const char c = m_source[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_source.size() && m_source[m_pos + 1] == '/') {
                while (m_pos < m_source.size() && m_source[m_pos] != '\n')
                    ++m_pos;
            } else {
                break;
            }
        }
    }

    unsigned long ReadNumber()
    {
        const bool hex = m_source.compare(m_pos, 2, "0x") == 0 || m_source.compare(m_pos, 2, "0X") == 0;
        size_t used = 0;
        const unsigned long value = std::stoul(m_source.substr(m_pos, 20), &used, hex ? 16 : 10);
        m_pos += used;
        return value;
    }

    std::string ReadText()
    {
        std::string text;
        ++m_pos; // opening quote
        while (true) {
            if (m_pos >= m_source.size() || m_source[m_pos] == '\n')
                Fail("text without its closing quote");
            const char c = m_source[m_pos++];
            if (c == '"')
                return text;
            if (c != '\\') {
                text += c;
                continue;
            }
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
            default:
                Fail(std::string("unknown escape \\") + e);
            }
        }
    }

    const std::string& m_source;
    const std::string& m_fileName;
    size_t m_pos = 0;
    int m_line = 1;
};

class Parser {
public:
    Parser(const std::string& source, const std::string& fileName, Script& script)
        : m_lexer(source, fileName),
          m_script(script)
    {
        Advance();
    }

    void ParseAll()
    {
        while (m_token.kind != TokenKind::End) {
            if (IsWord("STRINGTABLE")) {
                Advance();
                ParseStringTable();
                continue;
            }
            const unsigned id = ExpectNumber();
            const std::string kind = ExpectWord();
            if (kind == "DIALOG")
                ParseDialog(id);
            else if (kind == "BITMAP")
                AddBinary(BinaryKind::Bitmap, id);
            else if (kind == "GIF")
                AddBinary(BinaryKind::Gif, id);
            else if (kind == "CURSOR")
                AddBinary(BinaryKind::Cursor, id);
            else
                m_lexer.Fail("unknown resource kind " + kind);
        }
    }

private:
    void Advance() { m_token = m_lexer.Next(); }
    bool IsWord(const char* word) const { return m_token.kind == TokenKind::Word && m_token.text == word; }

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

    int ExpectCoordinate() { return static_cast<int>(ExpectNumber()); }

    std::string ExpectWord()
    {
        if (m_token.kind != TokenKind::Word)
            m_lexer.Fail("expected a keyword");
        std::string word = m_token.text;
        Advance();
        return word;
    }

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

    void ParseStringTable()
    {
        if (ExpectWord() != "BEGIN")
            m_lexer.Fail("expected BEGIN");
        while (!IsWord("END")) {
            const unsigned id = ExpectNumber();
            ExpectComma();
            if (!m_script.strings.emplace(id, ExpectText()).second)
                m_lexer.Fail("string " + std::to_string(id) + " defined twice");
        }
        Advance();
    }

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
            } else {
                m_lexer.Fail("unknown dialog attribute " + attribute);
            }
        }
        Advance();
        while (!IsWord("END")) {
            if (ExpectWord() != "CONTROL")
                m_lexer.Fail("expected CONTROL or END");
            dialog.items.push_back(ParseControl());
        }
        Advance();
        if (!m_script.dialogs.emplace(id, std::move(dialog)).second)
            m_lexer.Fail("dialog " + std::to_string(id) + " defined twice");
    }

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
        if (m_token.kind == TokenKind::Comma) {
            Advance();
            item.exStyle = ExpectStyle();
        }
        return item;
    }

    void AddBinary(BinaryKind kind, unsigned id)
    {
        Binary binary;
        binary.kind = kind;
        binary.id = id;
        if (m_token.kind != TokenKind::Text)
            m_lexer.Fail("expected a file name");
        binary.fileName = m_token.text;
        Advance();
        if (kind == BinaryKind::Cursor) {
            ExpectComma();
            binary.hotSpotX = ExpectCoordinate();
            ExpectComma();
            binary.hotSpotY = ExpectCoordinate();
        }
        for (const Binary& other : m_script.binaries) {
            if (other.kind == kind && other.id == id)
                m_lexer.Fail("resource " + std::to_string(id) + " defined twice");
        }
        m_script.binaries.push_back(binary);
    }

    Lexer m_lexer;
    Script& m_script;
    Token m_token;
};

} // namespace

void ParseScript(const std::string& text, const std::string& fileName, Script& script)
{
    Parser(text, fileName, script).ParseAll();
}

} // namespace mlt::rc
