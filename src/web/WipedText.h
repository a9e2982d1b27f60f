#pragma once
// Text that holds a secret (a password in UTF-8, its digest) and is cleared when it goes, with a clear that the
// optimiser may not drop.

#include <string.h>
#include <string>

class CWipedText {
public:
    explicit CWipedText(std::string text) : m_text(std::move(text)) {}
    CWipedText(const CWipedText&) = delete;
    CWipedText& operator=(const CWipedText&) = delete;
    ~CWipedText() { explicit_bzero(m_text.data(), m_text.size()); }

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};
