#pragma once
// String tables: texts addressed by numeric id, one table per deliverable. No window system is needed to read
// them, so the catalogue, the web client and the three libraries show their texts from here too.

#include "CString.h"

#include <span>
#include <string_view>

struct StringResource {
    UINT id;
    std::u16string_view text;
};

class CStringTable {
public:
    // The entries must be sorted by id, as the resource compiler writes them.
    constexpr explicit CStringTable(std::span<const StringResource> entries) : m_entries(entries) {}

    // Null when the table holds no text with this id.
    const std::u16string_view* Find(UINT id) const;
    // The text, or an empty text when there is none.
    CString Load(UINT id) const;
    // The framework's form: FALSE and an empty text when the id is unknown.
    BOOL LoadString(CString& text, UINT id) const;
    size_t GetCount() const { return m_entries.size(); }

private:
    std::span<const StringResource> m_entries;
};

// The program's table (library mlt_strings) and those of the upload control, the face search library and the
// shell extension (libraries mlt_strings_upload_control, mlt_strings_face_search, mlt_strings_shell_ext).
const CStringTable& ProgramStringTable();
const CStringTable& UploadControlStringTable();
const CStringTable& FaceSearchStringTable();
const CStringTable& ShellExtStringTable();

// A text of the program's table; empty when there is none.
CString LoadStringResource(UINT id);
