#include "DownloadedPictures.h"

#include "xImage.h"

DownloadSettings g_downloadSettings;
std::atomic<int> g_webIdRangeEnd{0};
CxImage g_downloadWatermarkImage;

namespace {

// C0 and C1 controls and DEL: a line feed, an escape or a zero in a name would cut it or garble every list that
// shows it.
bool IsUnsafeInFileName(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || CString(u"/\\:*?\"><|").Find(c) >= 0;
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

CString CutToUtf8Bytes(const CString& text, std::size_t maxBytes)
{
    std::size_t bytes = 0;
    int kept = 0;
    while (kept < text.GetLength()) {
        const char16_t c = text[kept];
        const bool pair = IsHighSurrogate(c) && kept + 1 < text.GetLength() && IsLowSurrogate(text[kept + 1]);
        // A lone surrogate becomes U+FFFD, three bytes.
        const std::size_t length = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        kept += pair ? 2 : 1;
    }
    return text.Left(kept);
}

CString SafeDownloadName(const CString& name, const CString& fallback)
{
    CString safe = name;
    for (int i = 0; i < safe.GetLength(); ++i)
        if (IsUnsafeInFileName(safe[i]))
            safe.SetAt(i, u'_');
    safe.Trim();
    safe = CutToUtf8Bytes(safe, kMaxFileNameBytes);
    safe.TrimRight();
    if (safe.IsEmpty() || safe == u"." || safe == u"..")
        return fallback;
    return safe;
}
