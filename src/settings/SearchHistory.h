#pragma once
// The picture search box's remembered texts, kept in "search.ini" in the program folder: in the order they were
// first searched, each text once, at most eleven.

#include "CString.h"

#include <vector>

class CSearchHistory {
public:
    static constexpr int kMaxTexts = 11;

    // Replaces the texts with those stored in the file, skipping empty entries; a missing file gives none.
    void Load(const CString& file);
    // Writes the count and every text numbered from 0; false when the file could not be written.
    bool Save(const CString& file) const;
    // Appends a searched text; false (nothing changed) when it is empty, already remembered or the list is full.
    bool Remember(const CString& text);

    const std::vector<CString>& Texts() const { return m_texts; }

private:
    std::vector<CString> m_texts;
};

// "search.ini" in the program folder.
CString SearchHistoryFile();
