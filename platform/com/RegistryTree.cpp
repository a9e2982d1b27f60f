/*
 * Holds the registry as a tree in memory and converts it to and from its text form. The text is a
 * header, then for each node a "key" line with its full path, followed by its "value" lines.
 * Reading goes line by line: a key line selects or creates the current node, and the value lines
 * after it are stored there. One bad line fails the whole read. Lookups ignore case, which also
 * keeps names unique among a node's children and among its values.
 */
#include "RegistryTree.h"

#include "Unicode.h"

#include <algorithm>
#include <charconv>

namespace mlt::com {

namespace {

// The reader compares this line exactly, so changing it makes existing files unreadable.
constexpr std::string_view kHeader = "MltRegistry 1";
// These two numbers match REG_SZ and REG_DWORD in Registry.h and must stay equal to them if node
// types are passed through unconverted.
constexpr DWORD kStringType = 1;
constexpr DWORD kDwordType = 4;

// Names compare without case over their whole length (a name may hold a zero).
int CompareNames(const CString& a, const CString& b)
{
    // The first differing folded unit decides, and a name that is a prefix of the other sorts
    // first: "Ab" equals "AB" and comes before "abc".
    const std::u16string_view left = a.View();
    const std::u16string_view right = b.View();
    for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
        const char16_t l = FoldToLower(left[i]);
        const char16_t r = FoldToLower(right[i]);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

bool SameName(const CString& a, const CString& b)
{
    return CompareNames(a, b) == 0;
}

// A linear search that gives the end iterator when nothing matches. nameOf picks the name out of
// an item, which lets one search serve both children and values.
template <typename Items, typename NameOf>
auto FindByName(Items& items, const CString& name, NameOf nameOf)
{
    return std::find_if(items.begin(), items.end(), [&](const auto& item) { return SameName(nameOf(item), name); });
}

// Text between quotes, with backslash, quote and control characters escaped.
void AppendQuoted(std::string& out, std::u16string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (const char ch : WideToUtf8(text)) {
        // char may be signed, and UTF-8 bytes from 0x80 up would then be negative and pass the
        // "below 0x20" test. As unsigned they are written unchanged.
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20 || byte == 0x7F) {
            // A line feed, 0x0A, becomes \x0A: the high half gives 0 and the low half gives A.
            // Unescaped, it would end the line early for the reader.
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += ch;
        }
    }
    out += '"';
}

// Writes the node before its children, depth first. path holds the chain from the root down to
// this node and is shared by the recursion, so each push needs its matching pop or later siblings
// would get wrong paths. A key without values still gets its line, so empty keys survive.
void AppendNode(std::string& out, const RegistryNode& node, std::vector<const RegistryNode*>& path)
{
    path.push_back(&node);
    out += "key";
    for (const RegistryNode* part : path) {
        out += ' ';
        AppendQuoted(out, part->Name().View());
    }
    out += '\n';
    for (const RegistryValue& value : node.Values()) {
        out += "value ";
        AppendQuoted(out, value.name.View());
        if (value.type == kDwordType) {
            // Numbers are written in decimal, which is what ReadValue parses. A value of any type
            // other than dword is written as a string.
            out += " dword " + std::to_string(value.number);
        } else {
            out += " sz ";
            AppendQuoted(out, value.text);
        }
        out += '\n';
    }
    for (const auto& child : node.Children())
        AppendNode(out, *child, path);
    path.pop_back();
}

int HexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

// Reads the words and quoted texts of one line.
class LineReader {
public:
    // Keeps a view of the line, and Word returns views into it, so the line's text must outlive
    // both.
    explicit LineReader(std::string_view line) : m_line(line) {}

    // Skips blanks first, so a line with only trailing blanks left counts as finished.
    bool AtEnd()
    {
        SkipBlanks();
        return m_pos == m_line.size();
    }

    std::optional<std::string_view> Word()
    {
        SkipBlanks();
        const size_t start = m_pos;
        while (m_pos < m_line.size() && m_line[m_pos] != ' ' && m_line[m_pos] != '\t')
            ++m_pos;
        if (m_pos == start)
            return std::nullopt;
        return m_line.substr(start, m_pos - start);
    }

    // Undoes AppendQuoted. Bytes are gathered first and converted from UTF-8 together at the
    // closing quote, since one character can span several bytes. A missing closing quote or an
    // unknown escape gives nothing.
    std::optional<CString> Quoted()
    {
        SkipBlanks();
        if (m_pos == m_line.size() || m_line[m_pos] != '"')
            return std::nullopt;
        std::string text;
        for (++m_pos; m_pos < m_line.size(); ++m_pos) {
            const char ch = m_line[m_pos];
            if (ch == '"') {
                ++m_pos;
                return Utf8ToCString(text);
            }
            if (ch != '\\') {
                text += ch;
                continue;
            }
            if (++m_pos == m_line.size())
                return std::nullopt;
            const char escaped = m_line[m_pos];
            if (escaped == '"' || escaped == '\\') {
                text += escaped;
            } else if (escaped == 'x' && m_pos + 2 < m_line.size() && HexValue(m_line[m_pos + 1]) >= 0
                && HexValue(m_line[m_pos + 2]) >= 0) {
                // For \x0A this computes 0 * 16 + 10. The position then moves from the x to the
                // second digit, and the loop's increment goes past it.
                text += static_cast<char>(HexValue(m_line[m_pos + 1]) * 16 + HexValue(m_line[m_pos + 2]));
                m_pos += 2;
            } else {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

private:
    void SkipBlanks()
    {
        while (m_pos < m_line.size() && (m_line[m_pos] == ' ' || m_line[m_pos] == '\t'))
            ++m_pos;
    }

    std::string_view m_line;
    size_t m_pos = 0;
};

// The same rule that scripts follow: a name is not empty and holds no backslash, since that
// separates path parts.
bool IsValidKeyName(const CString& name)
{
    return !name.IsEmpty() && name.Find(u'\\') < 0;
}

// A "key" line's path; nothing when a name is missing or not a key name.
std::optional<std::vector<CString>> ReadKeyPath(LineReader& reader)
{
    std::vector<CString> path;
    // Everything left on the line must be quoted names, from the root down.
    while (!reader.AtEnd()) {
        auto name = reader.Quoted();
        if (!name || !IsValidKeyName(*name))
            return std::nullopt;
        path.push_back(std::move(*name));
    }
    if (path.empty())
        return std::nullopt;
    return path;
}

std::optional<RegistryValue> ReadValue(LineReader& reader)
{
    RegistryValue value;
    // Name and type are both read before either is checked; if the name fails, the type read after
    // it is simply dropped.
    auto name = reader.Quoted();
    const auto type = reader.Word();
    if (!name || !type)
        return std::nullopt;
    value.name = std::move(*name);
    if (*type == "sz") {
        auto text = reader.Quoted();
        if (!text)
            return std::nullopt;
        value.type = kStringType;
        value.text = text->Str();
    } else if (*type == "dword") {
        const auto digits = reader.Word();
        if (!digits)
            return std::nullopt;
        // The whole word must be a number that fits. For "12x" parsing stops at the x, short of
        // the word's end, and a number too large sets the error; both refuse the line.
        const auto [end, error] = std::from_chars(digits->data(), digits->data() + digits->size(), value.number);
        if (error != std::errc() || end != digits->data() + digits->size())
            return std::nullopt;
        value.type = kDwordType;
    } else {
        return std::nullopt;
    }
    // Extra text after the value makes the line invalid instead of being ignored.
    if (!reader.AtEnd())
        return std::nullopt;
    return value;
}

} // namespace

// The tree keeps ownership of the returned node. Nodes sit behind unique pointers, so adding
// siblings does not move them; the pointer holds until the node is removed.
RegistryNode* RegistryNode::FindChild(const CString& name) const
{
    // The explicit return type hands back a reference; without it the lambda would return a copy
    // of every name compared.
    const auto found = FindByName(m_children, name, [](const auto& child) -> const CString& { return child->Name(); });
    return found == m_children.end() ? nullptr : found->get();
}

RegistryNode& RegistryNode::AddChild(const CString& name)
{
    // A name that differs only in case finds the existing child, which keeps its first spelling.
    if (RegistryNode* existing = FindChild(name))
        return *existing;
    // Children stay sorted without case, so the file lists them in a stable order.
    const auto position = std::find_if(
        m_children.begin(), m_children.end(), [&](const auto& child) { return CompareNames(child->Name(), name) > 0; });
    // Inserts before the first greater name, or at the end if there is none: adding B to a and c
    // puts it between them.
    return **m_children.insert(position, std::make_unique<RegistryNode>(name));
}

bool RegistryNode::RemoveChild(const CString& name)
{
    const auto found = FindByName(m_children, name, [](const auto& child) -> const CString& { return child->Name(); });
    if (found == m_children.end())
        return false;
    // Destroys the child with everything under it, so pointers into that subtree become invalid.
    m_children.erase(found);
    return true;
}

// The result points at the stored value itself, so removing that value leaves it dangling.
const RegistryValue* RegistryNode::FindValue(const CString& name) const
{
    const auto found
        = FindByName(m_values, name, [](const RegistryValue& value) -> const CString& { return value.name; });
    return found == m_values.end() ? nullptr : &*found;
}

// Replaces type and data together when the name exists. New values go at the end, so unlike
// children they keep the order in which they were added.
void RegistryNode::SetValue(RegistryValue value)
{
    const auto found
        = FindByName(m_values, value.name, [](const RegistryValue& v) -> const CString& { return v.name; });
    if (found != m_values.end()) {
        // The name keeps the case it was first given.
        value.name = found->name;
        *found = std::move(value);
    } else
        m_values.push_back(std::move(value));
}

bool RegistryNode::RemoveValue(const CString& name)
{
    const auto found
        = FindByName(m_values, name, [](const RegistryValue& value) -> const CString& { return value.name; });
    if (found == m_values.end())
        return false;
    m_values.erase(found);
    return true;
}

// Both roots exist from the start, even in an otherwise empty tree. FindOrCreate does not add
// roots, so a path that starts with another name is refused.
RegistryTree::RegistryTree()
{
    m_roots.push_back(std::make_unique<RegistryNode>(kClassesRootName));
    m_roots.push_back(std::make_unique<RegistryNode>(kCurrentUserName));
}

RegistryNode* RegistryTree::Root(const CString& rootName) const
{
    for (const auto& root : m_roots)
        if (SameName(root->Name(), rootName))
            return root.get();
    return nullptr;
}

RegistryNode* RegistryTree::Find(const std::vector<CString>& path) const
{
    if (path.empty())
        return nullptr;
    RegistryNode* node = Root(path.front());
    // The first name picked the root, so the walk starts at the second and stops as soon as a part
    // is missing.
    for (size_t i = 1; node && i < path.size(); ++i)
        node = node->FindChild(path[i]);
    return node;
}

RegistryNode* RegistryTree::FindOrCreate(const std::vector<CString>& path, bool* created)
{
    // Set before the early returns, so the caller gets a definite answer on failure too.
    if (created)
        *created = false;
    if (path.empty())
        return nullptr;
    RegistryNode* node = Root(path.front());
    for (size_t i = 1; node && i < path.size(); ++i) {
        RegistryNode* child = node->FindChild(path[i]);
        if (!child) {
            child = &node->AddChild(path[i]);
            // True if any part of the path was new, not just the last. With A present, the path
            // root, A, B creates only B and still reports true.
            if (created)
                *created = true;
        }
        node = child;
    }
    return node;
}

std::string RegistryToText(const RegistryTree& tree)
{
    std::string out(kHeader);
    out += '\n';
    std::vector<const RegistryNode*> path;
    for (const auto& root : tree.Roots())
        AppendNode(out, *root, path);
    return out;
}

std::optional<RegistryTree> RegistryFromText(std::string_view text)
{
    // Text with no lines, or only blank ones, yields this tree with its bare roots and is not an
    // error.
    RegistryTree tree;
    RegistryNode* current = nullptr;
    bool headerSeen = false;
    while (!text.empty()) {
        // A last line without a line feed still counts: for "ab" the search finds nothing, end
        // becomes 2, and the clamped removal leaves the text empty, which ends the loop.
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        LineReader reader(line);
        if (reader.AtEnd())
            continue;
        if (!headerSeen) {
            // Compares the raw line, so blanks around the header are refused, although blank lines
            // before it are skipped.
            if (line != kHeader)
                return std::nullopt;
            headerSeen = true;
            continue;
        }
        const auto kind = reader.Word();
        if (kind == "key") {
            const auto path = ReadKeyPath(reader);
            // A key listed twice leads to the same node, so its values are merged.
            current = path ? tree.FindOrCreate(*path) : nullptr;
            if (!current)
                return std::nullopt;
        } else if (kind == "value") {
            auto value = ReadValue(reader);
            // A value line before the first key line has no node to belong to and fails the read.
            if (!value || !current)
                return std::nullopt;
            // If a name repeats under one key, the later line wins.
            current->SetValue(std::move(*value));
        } else {
            return std::nullopt;
        }
    }
    return tree;
}

} // namespace mlt::com
