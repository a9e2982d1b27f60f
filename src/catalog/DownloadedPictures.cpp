/*
 * Holds the download settings and turns a suggested name into a usable file name, so "a:b.jpg"
 * becomes "a_b.jpg".
 */
#include "DownloadedPictures.h"

#include "xImage.h"

DownloadSettings g_downloadSettings;
std::atomic<int> g_webIdRangeEnd{0};
CxImage g_downloadWatermarkImage;

namespace {

bool IsUnsafeInFileName(char16_t c)
{
    return c < 0x20 || c == 0x7F || CString(u"/\\:*?\"><|").Find(c) >= 0;
}

} // namespace

CString SafeDownloadName(const CString& name, const CString& fallback)
{
    CString safe = name;
    for (int i = 0; i < safe.GetLength(); ++i)
        if (IsUnsafeInFileName(safe[i]))
            safe.SetAt(i, u'_');
    safe.Trim();
    // The names "." and ".." mean folders, so they take the fallback as an empty name does.
    if (safe.IsEmpty() || safe == u"." || safe == u"..")
        return fallback;
    return safe;
}
