#pragma once
// Text that holds a secret (a password in UTF-8, its digest) and is cleared when it goes, with a clear that the
// optimiser may not drop.

#include "CString.h"

#include <string.h>
#include <string>

class CWipedText {
public:
    // A short text would move by a copy of its characters that leaves them behind: it is copied, and wiped.
    explicit CWipedText(std::string text) : m_text(text) { explicit_bzero(text.data(), text.size()); }
    CWipedText(const CWipedText&) = delete;
    CWipedText& operator=(const CWipedText&) = delete;
    ~CWipedText() { explicit_bzero(m_text.data(), m_text.size()); }

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// Clears a text that held a secret, and the memory that held it. (The text's characters are its own, not shared,
// so writing through its pointer touches no other text.)
inline void WipeText(CString& text)
{
    explicit_bzero(const_cast<char16_t*>(text.GetString()), static_cast<size_t>(text.GetLength()) * sizeof(char16_t));
    text.Empty();
}
