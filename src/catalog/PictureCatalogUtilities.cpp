/*
 * Supplies the catalogue's helpers for file facts and for keyword text. The file helpers report a
 * failure through the value itself: empty text when the times cannot be read, 0 in place of a
 * negative size. The keyword helpers take a double quote as the mark of a phrase: SplitKeywords
 * keeps such a text as one entry, and TextHasWord finds nothing in it.
 */
#include "CatalogPaths.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "SharedHelpers.h"

#include <algorithm>

CString CPictureCatalog::FolderOfPath(const CString& path)
{
    return FolderPartOf(path);
}

CString CPictureCatalog::GetFileDate(const CString& path)
{
    FileTimes times;
    if (!GetFileTimes(path, times))
        return {};
    return FormatDateText(CTime(times.creation));
}

CString CPictureCatalog::GetFileModifyTimeText(const CString& path)
{
    FileTimes times;
    if (!GetFileTimes(path, times))
        return {};
    return FormatModifyTimeText(CTime(times.lastWrite));
}

CString CPictureCatalog::FormatModifyTimeText(const CTime& time)
{
    CString text;
    // The parts are not padded with zeros, as in 2024-3-5 9:7:2, so these texts do not sort in
    // time order.
    text.Format(u"%d-%d-%d %d:%d:%d", time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute(),
        time.GetSecond());
    return text;
}

std::int64_t CPictureCatalog::GetFileLength(const CString& path)
{
    return std::max<std::int64_t>(GetRegularFileSize(path), 0);
}

void CPictureCatalog::CollapseSemicolons(CString& text)
{
    if (text.IsEmpty())
        return;
    // Outer semicolons go first, which leaves the loop inner runs to shorten: ";a;;b;" becomes
    // "a;;b", then "a;b".
    text.Trim(u';');
    CString collapsed;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] != u';' || collapsed.Right(1) != u";")
            collapsed += text[i];
    text = collapsed;
}

void CPictureCatalog::SplitKeywords(const CString& text, std::vector<CString>& words)
{
    words.clear();
    if (text.IsEmpty())
        return;
    // A quote anywhere makes the whole text one phrase, blanks included; at most one quote is
    // taken off each end.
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
    // The added blank ends the last word too, so the loop needs no case for it. A text of blanks
    // alone gives one empty word.
    rest += u' ';
    for (int blank = rest.Find(u' '); blank >= 0; blank = rest.Find(u' ')) {
        words.push_back(rest.Left(blank));
        rest = rest.Mid(blank + 1);
    }
}

int CPictureCatalog::TextHasWord(const CString& text, const CString& word)
{
    if (text.Find(u'"') >= 0)
        return 0;
    CString paddedText = text;
    paddedText.Trim(u' ');
    paddedText += u' ';
    CString paddedWord = word;
    paddedWord.Trim(u' ');
    // The blank after both texts ties the match to a word's end: "car" is found in "red car" but
    // not in "red cars".
    paddedWord += u' ';
    return paddedText.Find(paddedWord) >= 0 ? 1 : 0;
}
