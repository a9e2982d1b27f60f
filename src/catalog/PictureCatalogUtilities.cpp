#include "CatalogPaths.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "SharedHelpers.h"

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

void CPictureCatalog::SplitKeywords(const CString& text, std::vector<CString>& words)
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
