#include "CatalogText.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The C run-time's decimal reading: leading blanks, a sign, then digits up to the first other character; 0
// when there are none.
int DecimalValue(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return static_cast<int>(negative ? -value : value);
}

// The id whose item ListItem writes as the text: digits without a leading zero, after a minus for a negative id;
// none for any other text, which no removal matches.
std::optional<int> WrittenId(std::u16string_view text)
{
    const bool negative = !text.empty() && text[0] == u'-';
    const std::u16string_view digits = text.substr(negative ? 1 : 0);
    if (digits.empty() || (digits[0] == u'0' && (negative || digits.size() > 1)))
        return std::nullopt;
    long long value = 0;
    for (const char16_t digit : digits) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        value = value * 10 + (digit - u'0');
        if (value > -static_cast<long long>(std::numeric_limits<int>::min()))
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

CString ListItem(int pictureId)
{
    CString item;
    item.Format(u"|%d|", pictureId);
    return item;
}

} // namespace

void SplitIdList(const CString& list, std::vector<int>& ids)
{
    const std::u16string_view text = list.View();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'|', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        ids.push_back(DecimalValue(text.substr(start, end - start)));
        start = end + 1;
    }
}

int PicListContains(const CString& list, int pictureId)
{
    return (u"|" + list).Find(ListItem(pictureId)) >= 0 ? 1 : 0;
}

CString PicListItem(int pictureId)
{
    // Written without the formatting machinery: an import lists every picture it adds, and an id is digits only.
    char digits[std::numeric_limits<int>::digits10 + 3];
    const char* const first = std::begin(digits);
    const char* const last = std::to_chars(std::begin(digits), std::end(digits), pictureId).ptr;
    std::u16string item(first, last);
    item += u'|';
    return CString(std::move(item));
}

void RemoveIdFromList(CString& list, int pictureId)
{
    RemoveIdsFromList(list, {pictureId});
}

void RemoveIdsFromList(CString& list, std::vector<int> pictureIds)
{
    std::sort(pictureIds.begin(), pictureIds.end());
    const std::u16string_view text = list.View();
    std::u16string kept;
    kept.reserve(text.size());
    size_t start = 0;
    for (size_t bar = text.find(u'|'); bar != std::u16string_view::npos;
         start = bar + 1, bar = text.find(u'|', start)) {
        const std::optional<int> id = WrittenId(text.substr(start, bar - start));
        if (!id || !std::binary_search(pictureIds.begin(), pictureIds.end(), *id))
            kept.append(text.substr(start, bar + 1 - start));
    }
    kept.append(text.substr(start));
    kept.erase(0, kept.find_first_not_of(u'|'));
    list = CString(std::move(kept));
}

CString RemoveIdFromListCopy(CString& list, int pictureId)
{
    RemoveIdFromList(list, pictureId);
    return list;
}

void InsertIdsIntoList(CString& list, CString ids, int position)
{
    if (ids.IsEmpty() || ids[ids.GetLength() - 1] != u'|')
        ids += u'|';
    if (position == -1) {
        list += ids;
        return;
    }
    int insertAt = 0;
    if (position != 0) {
        const CString item = ListItem(position);
        // Found in "|" + list at index i, the item ends in the list itself at i + length - 1.
        if (const int found = (u"|" + list).Find(item); found >= 0)
            insertAt = found + item.GetLength() - 1;
    }
    list.Insert(insertAt, ids);
}

void EscapeSql(CString& text)
{
    text.Trim(u' ');
    text.Replace(u"'", u"''");
}

void CollapseSemicolons(CString& text)
{
    if (text.IsEmpty())
        return;
    text.Trim(u';');
    CString collapsed;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] != u';' || collapsed.Right(1) != u";")
            collapsed += text[i];
    text = collapsed;
}

void SplitKeywords(const CString& text, std::vector<CString>& words)
{
    words.clear();
    if (text.IsEmpty())
        return;
    if (text.Find(u'"') >= 0) {
        CString phrase = text;
        if (phrase.Left(1) == u"\"")
            phrase = phrase.Mid(1);
        if (phrase.Right(1) == u"\"")
            phrase = phrase.Left(phrase.GetLength() - 1);
        words.push_back(phrase);
        return;
    }
    // Words are cut at single blanks, so two blanks in a row give an empty word; trailing blanks give none.
    CString rest = text;
    rest.TrimRight(u' ');
    rest += u' ';
    for (int blank = rest.Find(u' '); blank >= 0; blank = rest.Find(u' ')) {
        words.push_back(rest.Left(blank));
        rest = rest.Mid(blank + 1);
    }
}

int TextHasWord(const CString& text, const CString& word)
{
    if (text.Find(u'"') >= 0)
        return 0;
    CString paddedText = text;
    paddedText.Trim(u' ');
    paddedText += u' ';
    CString paddedWord = word;
    paddedWord.Trim(u' ');
    paddedWord += u' ';
    return paddedText.Find(paddedWord) >= 0 ? 1 : 0;
}

// A word of the base counts as shared when another text holds it anywhere (a plain search: "ab" lies in
// "cab"); in a text that is one quoted phrase, a word met at or after the quote drops it at once.
CString CommonTagWords(const std::vector<CString>& texts)
{
    if (texts.empty())
        return {};
    const auto base = std::min_element(
        texts.begin(), texts.end(), [](const CString& a, const CString& b) { return a.GetLength() < b.GetLength(); });
    std::vector<CString> words;
    SplitKeywords(*base, words);
    CString common;
    for (const CString& word : words) {
        const CString probe = word + u" ";
        bool counted = false;
        bool dropped = false;
        for (auto text = texts.begin(); text != texts.end() && !dropped; ++text) {
            if (text == base)
                continue;
            const CString padded = *text + u" ";
            const int found = padded.Find(probe);
            const int quote = padded.Find(u'"');
            if (quote < 0)
                counted = counted || found >= 0;
            else
                dropped = found >= 0 && found >= quote;
        }
        if (counted && !dropped)
            common += probe;
    }
    common.TrimRight(u' ');
    return common;
}
