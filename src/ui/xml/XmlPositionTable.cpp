/*
 * Turns a document into a table of elements linked by index, in one pass over its tokens. Start
 * tags append an entry and, unless the element is empty, push it on a stack of open elements; end
 * tags pop that stack and fix the final lengths. Entry 0 stands for the document, so index 0
 * serves both as the top parent and as "no link". Errors do not stop the pass: the first message
 * is kept, flags mark where errors occurred, and elements left open are closed at the end of the
 * text.
 */
#include "XmlPositionTable.h"

#include "XmlNames.h"
#include "XmlToken.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace {

// The elements whose end tag has not come yet, innermost last. An end tag closes the innermost element whose name
// it matches; the elements are also indexed by name, so that a document full of stray or mismatched end tags
// costs no walk down a deep stack for each of them.
class COpenElements {
public:
    bool IsEmpty() const { return m_stack.empty(); }
    std::size_t Depth() const { return m_stack.size(); }
    // With nothing open the answer is 0, the document's entry, so callers can use it as a parent
    // or error container without a special case.
    int Innermost() const { return m_stack.empty() ? 0 : m_stack.back().position; }

    void Push(int position, std::u16string_view name)
    {
        // The size before the push is the new element's index in the stack, so this line has to
        // come before push_back on m_stack.
        m_depthsByName[name].push_back(m_stack.size());
        ++m_namesOfLength[name.size()];
        m_stack.push_back({position, name});
    }

    int Pop()
    {
        // Copied because pop_back destroys the entry while its name is still needed.
        const Open open = m_stack.back();
        m_stack.pop_back();
        const auto depths = m_depthsByName.find(open.name);
        // Depths are added in rising order, so the stack's top element is also the last in its
        // name's list.
        depths->second.pop_back();
        if (depths->second.empty())
            m_depthsByName.erase(depths);
        if (--m_namesOfLength[open.name.size()] == 0)
            m_namesOfLength.erase(open.name.size());
        return open.position;
    }

    // How many elements lie above the one the end tag closes; nothing when it closes none. Names are compared as
    // callers' names are, so an element's name matches the end tag's whole name or its part before a '[' or ']';
    // only parts as long as some open element's name are looked up.
    std::optional<std::size_t> ElementsAboveMatch(std::u16string_view endTagName) const
    {
        std::optional<std::size_t> innermost;
        // For the end tag name "item[2]" the lengths tried are 4 (before '['), 6 (before ']') and
        // 7 (the whole name).
        for (std::size_t length = 1; length <= endTagName.size(); ++length) {
            if (length < endTagName.size() && !IsXmlRequestedNameEnd(endTagName[length]))
                continue;
            // Saves hashing a prefix that no open element could equal, which matters for a long
            // name full of brackets.
            if (!m_namesOfLength.contains(length))
                continue;
            const auto depths = m_depthsByName.find(endTagName.substr(0, length));
            if (depths != m_depthsByName.end())
                innermost = std::max(innermost.value_or(0), depths->second.back());
        }
        if (!innermost)
            return std::nullopt;
        // With three elements open and the match at depth 0, two lie above it.
        return m_stack.size() - 1 - *innermost;
    }

private:
    struct Open {
        int position = 0;
        // A view into the document, as are the keys of m_depthsByName, so the text must stay
        // unchanged while the table is built.
        std::u16string_view name;
    };
    std::vector<Open> m_stack;
    std::unordered_map<std::u16string_view, std::vector<std::size_t>> m_depthsByName;
    std::unordered_map<std::size_t, int> m_namesOfLength;
};

class CPositionTableBuilder {
public:
    CPositionTableBuilder(std::u16string_view document, std::vector<XmlPosition>& table)
        : m_document(document),
          m_table(table)
    {}

    XmlParseResult Build()
    {
        m_table.clear();
        m_table.reserve(m_document.size() / 64 + 8);
        // Entry 0 is the document itself, which makes the first element position 1.
        m_table.emplace_back().length = Offset(m_document.size());
        if (m_document.empty())
            RecordError(u"Empty document", 0);
        for (std::size_t offset = 0; offset < m_document.size();) {
            const XmlToken token = ScanXmlToken(m_document, offset);
            Take(token);
            // The loop ends only if each token has a length above zero.
            offset += token.length;
        }
        // Runs before the root check, so an unended element is reported in preference to a root
        // problem.
        CloseUnendedElements();
        CheckRoot();
        return {m_error.IsEmpty(), m_error};
    }

private:
    static std::int32_t Offset(std::size_t offset) { return static_cast<std::int32_t>(offset); }

    std::u16string_view ElementName(int position) const
    {
        return XmlNameAt(m_document, static_cast<std::size_t>(m_table[static_cast<std::size_t>(position)].start) + 1);
    }

    XmlPosition& At(int position) { return m_table[static_cast<std::size_t>(position)]; }

    void Take(const XmlToken& token)
    {
        switch (token.kind) {
        case XmlTokenKind::StartTag:
        case XmlTokenKind::EmptyElementTag:
            AddElement(token);
            break;
        case XmlTokenKind::EndTag:
            EndElement(token);
            break;
        case XmlTokenKind::Error:
            RecordError(token.error, m_open.Innermost());
            break;
        default:
            break;
        }
    }

    void AddElement(const XmlToken& token)
    {
        const int position = static_cast<int>(m_table.size());
        const int parent = m_open.Innermost();
        XmlPosition& element = m_table.emplace_back();
        element.start = Offset(token.start);
        element.startTagLength = Offset(token.length);
        // Final for an empty element tag; for a start tag it is replaced when the element is
        // closed.
        element.length = element.startTagLength;
        // The level shares its field with the flags, so a very deep element is held at the mask's
        // value instead of running into them.
        element.flagsAndLevel
            = static_cast<std::uint32_t>(std::min<std::size_t>(m_open.Depth(), XmlPosition::kLevelMask));
        element.parent = parent;
        AppendChild(parent, position);
        if (token.kind == XmlTokenKind::StartTag)
            m_open.Push(position, ElementName(position));
    }

    // The first child's previousSibling holds the last child, so appending needs no walk along the
    // list. After adding 2, 5 and 7, entry 2 points back to 7, 5 to 2 and 7 to 5, while the
    // nextSibling of 7 stays 0. A backward walk must therefore stop at the first child.
    void AppendChild(int parent, int child)
    {
        const int first = At(parent).firstChild;
        if (first == 0) {
            At(parent).firstChild = child;
            At(child).previousSibling = child;
            return;
        }
        const int last = At(first).previousSibling;
        At(last).nextSibling = child;
        At(child).previousSibling = last;
        At(first).previousSibling = child;
    }

    void EndElement(const XmlToken& token)
    {
        // Offsets of end tags in messages are those of their '/'.
        const int offset = Offset(token.start + 1);
        const std::u16string_view name = XmlNameAt(m_document, token.start + 2);
        const std::optional<std::size_t> above = m_open.ElementsAboveMatch(name);
        CString message;
        if (!above) {
            message.Format(u"No start tag for end tag '%s' at offset %d", name, offset);
            RecordError(message, m_open.Innermost());
            return;
        }
        // In "<a><b></a>" the end tag at 6 matches a, with b above it. The error is recorded in a,
        // b is cut to length 3 and marked as not ended, and a then closes with length 10. The
        // message is made before the pops because it names the innermost element.
        if (*above > 0) {
            const int innermost = m_open.Innermost();
            message.Format(u"End tag '%s' at offset %d does not match start tag '%s' at offset %d", name, offset,
                ElementName(innermost), At(innermost).start);
            RecordError(message, At(innermost).parent);
            for (std::size_t k = 0; k < *above; ++k)
                EndAsNotEnded(m_open.Pop(), token.start);
        }
        XmlPosition& element = At(m_open.Pop());
        element.length = Offset(token.start + token.length) - element.start;
    }

    // The element ends where the markup that closed it begins.
    void EndAsNotEnded(int position, std::size_t end)
    {
        XmlPosition& element = At(position);
        element.length = Offset(end) - element.start;
        element.flagsAndLevel |= XmlPosition::kNotEnded;
        At(element.parent).flagsAndLevel |= XmlPosition::kContainsError;
    }

    void CloseUnendedElements()
    {
        if (m_open.IsEmpty())
            return;
        const int innermost = m_open.Innermost();
        CString message;
        message.Format(u"Element '%s' at offset %d not ended", ElementName(innermost), At(innermost).start);
        RecordError(message, At(innermost).parent);
        // The message names only the innermost element, but every open one is closed at the text's
        // end and flagged.
        while (!m_open.IsEmpty())
            EndAsNotEnded(m_open.Pop(), m_document.size());
    }

    void CheckRoot()
    {
        const int root = At(0).firstChild;
        if (root == 0)
            RecordError(u"No root element", 0);
        else if (At(root).nextSibling != 0)
            RecordError(u"Root element has sibling", 0);
    }

    // Only the first error is reported; every one marks the document and the element it occurred in.
    void RecordError(const CString& message, int container)
    {
        if (m_error.IsEmpty())
            m_error = message;
        At(0).flagsAndLevel |= XmlPosition::kNotWellFormed;
        At(container).flagsAndLevel |= XmlPosition::kContainsError;
    }

    std::u16string_view m_document;
    std::vector<XmlPosition>& m_table;
    COpenElements m_open;
    CString m_error;
};

} // namespace

XmlParseResult BuildXmlPositionTable(std::u16string_view document, std::vector<XmlPosition>& table)
{
    return CPositionTableBuilder(document, table).Build();
}
