/*
 * Turns an errno value into a text from the string table, optionally with the file's path on the
 * line above. Several codes can share one text: ENOSPC and EDQUOT both load 30763.
 */
#include "FileErrorText.h"

#include "StringTable.h"

#include <cerrno>

CString FileErrorCause(int error)
{
    static constexpr struct {
        int error;
        UINT text;
    } kCauses[]
        = {{EEXIST, 30760}, {ENOTEMPTY, 30760}, {EROFS, 30761}, {EACCES, 30762}, {EPERM, 30762}, {ENOSPC, 30763},
            {EDQUOT, 30763}, {ENOENT, 30764}, {ENAMETOOLONG, 30765}, {EIO, 30766}, {EBUSY, 30767}, {ETXTBSY, 30767},
            {EILSEQ, 30790}, {ENOTDIR, 30791}, {EISDIR, 30792}, {ENODEV, 30793}, {ENXIO, 30793}, {ENOMEDIUM, 30793},
            {ESTALE, 30793}, {ENOTCONN, 30793}, {ETIMEDOUT, 30793}, {EHOSTDOWN, 30793}, {EHOSTUNREACH, 30793},
            {ENOMEM, 30794}, {EMFILE, 30794}, {ENFILE, 30794}, {EFBIG, 30795}, {ELOOP, 30796}, {EXDEV, 30797}};
    // The system's own words for the rest are English: the number tells the one who helps the user.
    constexpr UINT kOtherCause = 30768;
    // A code missing from the table falls through to the general text below, which is a format
    // string that takes the number.
    for (const auto& cause : kCauses) {
        if (cause.error == error)
            return LoadStringResource(cause.text);
    }
    CString text;
    text.Format(LoadStringResource(kOtherCause), error);
    return text;
}

CString FileErrorText(int error, const CString& path)
{
    CString text = FileErrorCause(error);
    // An empty path leaves the cause alone, without a blank first line.
    if (!path.IsEmpty())
        text = path + u"\n" + text;
    return text;
}
