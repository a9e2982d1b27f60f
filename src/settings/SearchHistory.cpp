/*
 * Keeps the remembered search texts in memory and moves them to and from numbered profile keys.
 * Load replaces the list, Remember extends it, and Save writes it out; Remember alone does not
 * touch the file.
 */
#include "SearchHistory.h"

#include "ProfileFile.h"
#include "ProgramFolder.h"

#include <algorithm>

namespace {

constexpr const char16_t* kSection = u"SearchString";
constexpr const char16_t* kCountKey = u"Number:";
// What one entry can hold, terminating character included.
constexpr int kTextBufferLength = 260;
// A damaged count would have start-up read the file once per number; no history of ours ever held this many.
constexpr int kMaxKeysRead = 1000;

CString TextKey(int index)
{
    CString key;
    key.Format(u"Path %d:", index);
    return key;
}

} // namespace

void CSearchHistory::Load(const CString& file)
{
    m_texts.clear();
    // A negative count leaves the loop unentered.
    const int count = std::min(GetPrivateProfileInt(kSection, kCountKey, 0, file), kMaxKeysRead);
    for (int i = 0; i < count; ++i) {
        const CString text = GetPrivateProfileString(kSection, TextKey(i), u"", file, kTextBufferLength);
        // Skipped entries close up: "a", "" and "b" load as two texts, and the next Save numbers
        // them 0 and 1.
        if (!text.IsEmpty())
            m_texts.push_back(text);
    }
}

bool CSearchHistory::Save(const CString& file) const
{
    CString count;
    count.Format(u"%d", static_cast<int>(m_texts.size()));
    bool written = WritePrivateProfileString(kSection, kCountKey, count, file);
    for (int i = 0; i < static_cast<int>(m_texts.size()); ++i)
        written = WritePrivateProfileString(kSection, TextKey(i), m_texts[i], file) && written;
    return written;
}

bool CSearchHistory::Remember(const CString& text)
{
    // Load does not apply kMaxTexts, so the list may already be longer than the limit; >= refuses
    // additions then too.
    if (text.IsEmpty() || static_cast<int>(m_texts.size()) >= kMaxTexts
        || std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end())
        return false;
    m_texts.push_back(text);
    return true;
}

CString SearchHistoryFile()
{
    return ProgramFile(u"search.ini");
}
