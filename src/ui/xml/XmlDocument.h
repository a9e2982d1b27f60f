#pragma once
// CXmlDocument: a small, non-validating XML reader for the program's settings file and the web client's task
// lists. It loads a whole UTF-8 file as UTF-16 text, builds a table of element positions in one pass, and lets
// its callers walk the elements and read attributes; it never writes. A caller holds one for the length of a
// read: SetDoc(nullptr), Load, then a loop of FindChildElem and GetChildAttrib.
//
// Nothing here needs a window system, so libraries without Qt read XML with it too.

#include "CString.h"
#include "WinTypes.h"
#include "XmlPositionTable.h"

#include <vector>

class CXmlDocument {
public:
    CXmlDocument();

    // Takes a copy of the text (null means empty) and parses it. TRUE when the document is well formed.
    BOOL SetDoc(const char16_t* text);
    // Reads a UTF-8 file and parses it: FALSE when the file cannot be read (the previous document stays), else
    // whether it is well formed. The error text starts with a report of the conversion.
    BOOL Load(const char16_t* path);

    // The next element after the current one among the current parent's children (the first when there is no
    // current element) whose name matches (any name for null or empty); it becomes current and the current child
    // is cleared. FALSE, with nothing changed, when there is none.
    BOOL FindElem(const char16_t* name = nullptr);
    // The next matching child of the current element after the current child; it becomes the current child. When
    // there is no current element, the first element is found first.
    BOOL FindChildElem(const char16_t* name = nullptr);
    // One level down: the current element becomes the parent and the current child the current element.
    BOOL IntoElem();

    // An attribute of the current child, with references decoded; empty when absent.
    CString GetChildAttrib(const char16_t* name) const;
    // An attribute of the element at a position (position numbers count start tags from 1 in document order);
    // empty for position 0, a null name or an absent attribute.
    CString GetAttribAt(int position, const char16_t* name) const;

    // Empty, or the load report and the first parse error with its offset in UTF-16 units.
    const CString& GetError() const { return m_error; }

private:
    BOOL Parse();
    const XmlPosition& At(int position) const { return m_positions[static_cast<std::size_t>(position)]; }
    // The first element at or after the position, along its siblings, whose name matches; 0 when none.
    int FindSibling(int position, const char16_t* name) const;

    std::u16string m_document;
    CString m_error;
    int m_parent = 0;
    int m_element = 0;
    int m_child = 0;
    std::vector<XmlPosition> m_positions;
};
