/*
 * Keeps a document's text with its table of element positions and moves a three-level cursor over
 * them. Text arrives from memory or from a file, and both ways end in Parse, which rebuilds the
 * table and resets the cursor. The cursor's parent, element and child are indexes into the table,
 * where 0 means none or, as a parent, the document itself. Searches follow the sibling links, and
 * attributes are read from the text on demand through the stored offsets.
 */
#include "XmlDocument.h"

#include "FileSystem.h"
#include "Unicode.h"
#include "XmlAttributes.h"
#include "XmlNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The C library's text for an error number, up to its first line break.
CString SystemErrorText(int error)
{
    std::string text = std::generic_category().message(error);
    text.erase(std::min(text.find_first_of("\r\n"), text.size()));
    return Utf8ToCString(text);
}

// The whole file, or false with the reason it cannot be read.
bool ReadWholeFile(const CString& path, std::string& bytes, CString& failure)
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(ToFsPath(path).c_str(), "rb"));
    if (!file) {
        failure = SystemErrorText(errno);
        return false;
    }
    char buffer[65536];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, file.get())) {
        // Tested before appending, so the collected bytes never exceed the limit.
        if (bytes.size() + read > kMaxXmlDocumentLength) {
            failure = SystemErrorText(EFBIG);
            return false;
        }
        bytes.append(buffer, read);
    }
    // fread returns 0 both at the end of the file and on failure; only ferror tells them apart.
    if (std::ferror(file.get())) {
        failure = SystemErrorText(errno);
        return false;
    }
    return true;
}

} // namespace

// One entry stands for the empty document, so At(0) is valid before anything has been parsed.
CXmlDocument::CXmlDocument() : m_positions(1) {}

BOOL CXmlDocument::SetDoc(const char16_t* text)
{
    m_document = text ? text : u"";
    return Parse();
}

BOOL CXmlDocument::Load(const char16_t* path)
{
    std::string bytes;
    CString failure;
    if (!ReadWholeFile(path, bytes, failure)) {
        m_error = failure;
        return FALSE;
    }
    m_document = Utf8ToCString(bytes).Str();
    CString report;
    report.Format(u"%d bytes to %d wide chars", bytes.size(), m_document.size());
    const BOOL wellFormed = Parse();
    // Parse overwrites m_error, so the report is joined on afterwards. An empty file gives "0
    // bytes to 0 wide chars, Empty document".
    m_error = m_error.IsEmpty() ? report : report + u", " + m_error;
    return wellFormed;
}

BOOL CXmlDocument::Parse()
{
    // The old positions index a table that is about to be rebuilt.
    m_parent = m_element = m_child = 0;
    // Only a text handed to SetDoc can be this long; files are refused while they are read.
    const bool tooLong = m_document.size() > kMaxXmlDocumentLength;
    // The table is still built, from empty text, so that text and table agree; the size error then
    // replaces the parser's own message.
    if (tooLong)
        m_document.clear();
    const XmlParseResult result = BuildXmlPositionTable(m_document, m_positions);
    m_error = tooLong ? SystemErrorText(EFBIG) : result.error;
    return result.wellFormed && !tooLong ? TRUE : FALSE;
}

// The search includes the given position itself, so callers that want the next match pass the
// nextSibling.
int CXmlDocument::FindSibling(int position, const char16_t* name) const
{
    const bool anyName = !name || !*name;
    for (; position != 0; position = At(position).nextSibling) {
        const auto nameStart = static_cast<std::size_t>(At(position).start) + 1;
        if (anyName || XmlNameMatches(XmlNameAt(m_document, nameStart), name))
            return position;
    }
    return 0;
}

BOOL CXmlDocument::FindElem(const char16_t* name)
{
    // With no parent this reads entry 0, whose first child is the root element.
    const int found = FindSibling(m_element ? At(m_element).nextSibling : At(m_parent).firstChild, name);
    if (!found)
        return FALSE;
    m_element = found;
    m_child = 0;
    return TRUE;
}

BOOL CXmlDocument::FindChildElem(const char16_t* name)
{
    if (!m_element)
        FindElem();
    if (!m_element)
        return FALSE;
    const int found = FindSibling(m_child ? At(m_child).nextSibling : At(m_element).firstChild, name);
    if (!found)
        return FALSE;
    m_child = found;
    m_element = At(found).parent;
    m_parent = At(m_element).parent;
    return TRUE;
}

BOOL CXmlDocument::IntoElem()
{
    if (!m_element)
        return FALSE;
    m_parent = m_element;
    // The child may be 0. The next FindElem then starts at the first child of the new parent.
    m_element = m_child;
    m_child = 0;
    return TRUE;
}

CString CXmlDocument::GetChildAttrib(const char16_t* name) const
{
    return GetAttribAt(m_child, name);
}

CString CXmlDocument::GetAttribAt(int position, const char16_t* name) const
{
    // Callers may pass any number, and GetChildAttrib passes 0 when there is no current child.
    if (position <= 0 || static_cast<std::size_t>(position) >= m_positions.size() || !name)
        return {};
    const XmlPosition& element = At(position);
    const std::u16string_view startTag
        = std::u16string_view(m_document)
              .substr(static_cast<std::size_t>(element.start), static_cast<std::size_t>(element.startTagLength));
    const std::optional<std::u16string_view> value = FindXmlAttribute(startTag, name);
    return value ? DecodeXmlReferences(*value) : CString();
}
