/*
 * Splits paths at their last separator and normalises trailing ones.
 */
#include "CatalogPaths.h"

CString WithoutTrailingSeparators(const CString& path)
{
    CString trimmed = path;
    trimmed.TrimRight(kPathSeparator);
    return trimmed;
}

CString WithOneTrailingSeparator(const CString& path)
{
    return WithoutTrailingSeparators(path) + kPathSeparator;
}

CString FolderPartOf(const CString& path)
{
    const int separator = path.ReverseFind(kPathSeparator);
    return separator < 0 ? CString() : path.Left(separator);
}

CString FileNamePartOf(const CString& path)
{
    // Without a separator ReverseFind gives -1, so Mid(0) returns the whole path as the name.
    return path.Mid(path.ReverseFind(kPathSeparator) + 1);
}
