#pragma once
// The reader's table of element positions, built in one pass over a document. Record 0 stands for the document
// itself; every start tag adds the next record, so position numbers follow the document's order. Elements are
// linked to their parent, first child and siblings by position number.

#include "CString.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct XmlPosition {
    // Flags beside the nesting level, which takes the low 16 bits of flagsAndLevel.
    static constexpr std::uint32_t kLevelMask = 0xFFFF;
    static constexpr std::uint32_t kNotEnded = 0x10000;
    static constexpr std::uint32_t kContainsError = 0x20000;
    static constexpr std::uint32_t kNotWellFormed = 0x40000; // record 0 only

    std::int32_t start = 0; // offset of the element's '<'
    std::int32_t length = 0; // of the whole element
    std::int32_t startTagLength = 0;
    std::uint32_t flagsAndLevel = 0;
    std::int32_t parent = 0;
    std::int32_t firstChild = 0;
    std::int32_t nextSibling = 0;
    // For a first child: the parent's last child, so that appending a child needs no walk.
    std::int32_t previousSibling = 0;
};
static_assert(sizeof(XmlPosition) == 32);

// Offsets and position numbers are 32-bit: longer documents are refused before they reach the table.
constexpr std::size_t kMaxXmlDocumentLength = 0x7FFFFFFF;

struct XmlParseResult {
    bool wellFormed = false;
    // The first error met, with its offset in UTF-16 units; empty for a well-formed document.
    CString error;
};

// Rebuilds the table for a document (at most kMaxXmlDocumentLength long). Errors never stop the pass: the table
// holds every element the tags allow, and only the result reports the first problem.
XmlParseResult BuildXmlPositionTable(std::u16string_view document, std::vector<XmlPosition>& table);
