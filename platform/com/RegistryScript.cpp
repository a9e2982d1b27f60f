/*
 * Turns the text of a registry script into keys and values in memory, without touching the
 * registry. Parse reads each root name and leaves the braces after it to ParseBlock, which calls
 * itself for every nested key. Both pull tokens from Next, which cuts them at the shared position
 * m_pos and fills in replacements. A failure travels straight up as false or an empty optional, so
 * the caller gets either the whole script or nothing.
 */
#include "RegistryScript.h"

#include "Guid.h"

namespace mlt::com {

namespace {

bool IsBlank(char16_t ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n';
}

bool IsKeyword(const CString& word, const char16_t* keyword)
{
    return word.CompareNoCase(keyword) == 0;
}

// Reads a script into its keys. Any text that is not a script makes the whole read fail.
class ScriptParser {
public:
    // Both arguments are kept as a view and a reference, so the text and the map must outlive the
    // parser.
    ScriptParser(std::u16string_view script, const std::map<CString, CString>& replacements)
        : m_script(script),
          m_replacements(replacements)
    {}

    // An empty or blank script succeeds with an empty list. A root named twice gives two entries,
    // in script order.
    std::optional<std::vector<ScriptRoot>> Parse()
    {
        std::vector<ScriptRoot> roots;
        while (SkipBlanks()) {
            ScriptRoot root;
            const std::optional<Token> name = Next();
            // The root name has to be unquoted. The assignment inside the condition stores the
            // handle, and a null one, meaning an unknown root, ends the read before the brace is
            // looked for.
            if (!name || name->kind != Token::Word || !(root.root = RootKey(name->text)) || !Expect(u'{'))
                return std::nullopt;
            // The null values list is what forbids values directly under a root. This block counts
            // as depth 1, so 32 nested blocks are accepted and the 33rd fails.
            if (!ParseBlock(root.keys, nullptr, 1))
                return std::nullopt;
            roots.push_back(std::move(root));
        }
        return roots;
    }

private:
    // Blocks deeper than this are refused rather than risking the stack on a hostile script.
    static constexpr int kMaxDepth = 32;

    // The kind keeps quoted text apart from bare words, so a quoted 'val' or '{' is plain text and
    // not syntax.
    struct Token {
        enum Kind { Word, Quoted, Symbol } kind = Word;
        CString text;
    };

    static HKEY RootKey(const CString& name)
    {
        if (IsKeyword(name, u"HKCR") || IsKeyword(name, u"HKEY_CLASSES_ROOT"))
            return HKEY_CLASSES_ROOT;
        if (IsKeyword(name, u"HKCU") || IsKeyword(name, u"HKEY_CURRENT_USER"))
            return HKEY_CURRENT_USER;
        return nullptr;
    }

    // False at the end of the script.
    bool SkipBlanks()
    {
        while (m_pos < m_script.size() && IsBlank(m_script[m_pos]))
            ++m_pos;
        return m_pos < m_script.size();
    }

    // Copies text and swaps each %NAME% for its replacement; a doubled percent gives one. With
    // MODULE set to a.dll, "%MODULE%,1%%" becomes "a.dll,1%". An unknown name or an unpaired
    // percent fails. Inserted text is not scanned again, so percents inside a replacement stay as
    // they are.
    std::optional<CString> Replaced(std::u16string_view text) const
    {
        CString result;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != u'%') {
                result += text[i];
                continue;
            }
            const size_t end = text.find(u'%', i + 1);
            if (end == std::u16string_view::npos)
                return std::nullopt;
            if (end == i + 1) {
                result += u'%';
            } else {
                const auto found = m_replacements.find(CString(text.substr(i + 1, end - i - 1)));
                if (found == m_replacements.end())
                    return std::nullopt;
                result += found->second;
            }
            // Lands on the closing percent; the loop's own increment then steps past it.
            i = end;
        }
        return result;
    }

    // Replacement happens after the token is cut, so blanks, quotes or braces inside a replacement
    // can't split it or act as syntax. The result is empty both at the end of the script and for a
    // malformed token.
    std::optional<Token> Next()
    {
        if (!SkipBlanks())
            return std::nullopt;
        const char16_t first = m_script[m_pos];
        // A class id stands unquoted as a key name, braces and all.
        if (first == u'{') {
            // If the text up to the next closing brace does not parse as a GUID, the brace falls
            // through and becomes an ordinary block symbol.
            const size_t close = m_script.find(u'}', m_pos);
            if (close != std::u16string_view::npos && GuidFromString(m_script.substr(m_pos, close + 1 - m_pos))) {
                const std::u16string_view id = m_script.substr(m_pos, close + 1 - m_pos);
                m_pos = close + 1;
                return Token{Token::Word, CString(id)};
            }
        }
        if (first == u'{' || first == u'}' || first == u'=') {
            ++m_pos;
            return Token{Token::Symbol, CString(first)};
        }
        std::u16string raw;
        Token::Kind kind = Token::Word;
        if (first == u'\'') {
            kind = Token::Quoted;
            // Two quotes in a row stand for one, so 'it''s' reads as it's. Line breaks are kept,
            // and a missing closing quote fails.
            for (++m_pos;; ++m_pos) {
                if (m_pos >= m_script.size())
                    return std::nullopt;
                if (m_script[m_pos] == u'\'') {
                    if (m_pos + 1 < m_script.size() && m_script[m_pos + 1] == u'\'') {
                        raw += u'\'';
                        ++m_pos;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                raw += m_script[m_pos];
            }
        } else {
            while (m_pos < m_script.size() && !IsBlank(m_script[m_pos]) && m_script[m_pos] != u'{'
                && m_script[m_pos] != u'}' && m_script[m_pos] != u'=' && m_script[m_pos] != u'\'')
                raw += m_script[m_pos++];
        }
        std::optional<CString> text = Replaced(raw);
        if (!text)
            return std::nullopt;
        return Token{kind, std::move(*text)};
    }

    // Restores the position, so the token is read again later. A malformed token looks like "no
    // match" here and fails at the next real read.
    std::optional<Token> Peek()
    {
        const size_t saved = m_pos;
        std::optional<Token> token = Next();
        m_pos = saved;
        return token;
    }

    static bool IsSymbol(const std::optional<Token>& token, char16_t symbol)
    {
        return token && token->kind == Token::Symbol && token->text.GetLength() == 1 && token->text[0] == symbol;
    }

    // Consumes the token even when it does not match, which is harmless because callers then give
    // up the whole read.
    bool Expect(char16_t symbol) { return IsSymbol(Next(), symbol); }

    // "= s 'text'"
    std::optional<CString> StringAssignment()
    {
        // The caller has already consumed the equals sign. The type must be a bare s, while the
        // text may be quoted or a single bare word.
        const std::optional<Token> type = Next();
        if (!type || type->kind != Token::Word || !IsKeyword(type->text, u"s"))
            return std::nullopt;
        std::optional<Token> text = Next();
        if (!text || text->kind == Token::Symbol)
            return std::nullopt;
        return std::move(text->text);
    }

    // A backslash is refused because it separates the parts of a key path.
    static bool IsName(const std::optional<Token>& token)
    {
        return token && token->kind != Token::Symbol && !token->text.IsEmpty() && token->text.Find(u'\\') < 0;
    }

    // Entries up to the closing brace; values are allowed inside a key only.
    bool ParseBlock(std::vector<ScriptKey>& keys, std::vector<ScriptValue>* values, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        for (;;) {
            std::optional<Token> token = Next();
            if (!token)
                return false;
            if (IsSymbol(token, u'}'))
                return true;
            // Only a bare word counts as a keyword, so a key called val has to be quoted unless a
            // removal word precedes it.
            if (token->kind == Token::Word && IsKeyword(token->text, u"val")) {
                const std::optional<Token> name = Next();
                // A value name may be empty or hold a backslash, unlike a key name.
                if (!values || !name || name->kind == Token::Symbol || !Expect(u'='))
                    return false;
                std::optional<CString> text = StringAssignment();
                if (!text)
                    return false;
                values->push_back({name->text, std::move(*text)});
                continue;
            }
            ScriptKey key;
            if (token->kind == Token::Word && IsKeyword(token->text, u"NoRemove")) {
                key.removal = ScriptKey::Removal::NoRemove;
                token = Next();
            } else if (token->kind == Token::Word && IsKeyword(token->text, u"ForceRemove")) {
                key.removal = ScriptKey::Removal::ForceRemove;
                token = Next();
            }
            if (!IsName(token))
                return false;
            key.name = std::move(token->text);
            // The default value, if present, must come before the nested block, as in Name = s
            // 'text' { ... }. Either part may be missing.
            if (IsSymbol(Peek(), u'=')) {
                Next();
                key.defaultValue = StringAssignment();
                if (!key.defaultValue)
                    return false;
            }
            if (IsSymbol(Peek(), u'{')) {
                Next();
                if (!ParseBlock(key.subkeys, &key.values, depth + 1))
                    return false;
            }
            // Keys are added after their block is complete, and repeated names are kept as
            // separate entries in script order.
            keys.push_back(std::move(key));
        }
    }

    std::u16string_view m_script;
    const std::map<CString, CString>& m_replacements;
    size_t m_pos = 0;
};

} // namespace

std::optional<std::vector<ScriptRoot>> ParseRegistryScript(
    std::u16string_view script, const std::map<CString, CString>& replacements)
{
    return ScriptParser(script, replacements).Parse();
}

} // namespace mlt::com
