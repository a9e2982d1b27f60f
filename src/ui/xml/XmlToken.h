#pragma once
// The tokens of an XML document as the reader sees them: markup that may open or close an element, and everything
// else, which it steps over.

#include "CString.h"

#include <cstddef>
#include <string_view>

enum class XmlTokenKind {
    Text,
    Whitespace,
    StartTag,
    EmptyElementTag,
    EndTag,
    Comment,
    CDataSection,
    ProcessingInstruction,
    Declaration,
    Doctype,
    // Markup the reader cannot take; the error says why and where.
    Error,
};

struct XmlToken {
    XmlTokenKind kind = XmlTokenKind::Text;
    std::size_t start = 0;
    // Never 0, so that a scan always moves on. An unterminated token runs to the end of the document; an
    // incorrect one covers only its '<', and what follows is read again as text.
    std::size_t length = 0;
    CString error;
};

// The token that starts at offset start (below the document's length).
XmlToken ScanXmlToken(std::u16string_view document, std::size_t start);
