/*
 * Turns an error number into a text for the user by looking it up in a table of number and string
 * id pairs. FileErrorCause gives the text alone, and FileErrorText puts the path before it. The
 * number comes in as an argument and errno is not read here, so a caller must save it before other
 * calls change it.
 */
#include "FileErrorCause.h"

#include "ShellFileOperation.h"
#include "StringTable.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

constexpr UINT kDiskFullText = 30731;
constexpr UINT kReadOnlyDiskText = 30732;
constexpr UINT kNoPermissionText = 30733;
constexpr UINT kNotThereText = 30734;
constexpr UINT kNameTakenText = 30735;
constexpr UINT kNameTooLongText = 30736;
constexpr UINT kDiskErrorText = 30737;
constexpr UINT kNotAFolderText = 30738;
constexpr UINT kIntoItselfText = 30739;
constexpr UINT kInUseText = 30740;
constexpr UINT kNoFileKindText = 30741;
constexpr UINT kLinkLoopText = 30742;
constexpr UINT kNoMemoryText = 30743;
constexpr UINT kTooManyOpenText = 30744;
constexpr UINT kNoPrivateTrashText = 30745;
constexpr UINT kNoPictureOfThatKindText = 30747;
constexpr UINT kIsAFolderText = 30748;
constexpr UINT kDisconnectedText = 30749;
constexpr UINT kTooLargeText = 30750;
constexpr UINT kOtherDiskText = 30751;
constexpr UINT kPictureCutShortText = 30752;
// The one text that is a format: it takes the error number.
constexpr UINT kOtherCauseText = 30746;

struct Cause {
    int error;
    UINT text;
};

// Several numbers may share a text, as ENOSPC and EDQUOT do, but each number needs one row only,
// since the search stops at the first match. The program's own codes sit beside the system's and
// must not equal any of them.
constexpr Cause kCauses[] = {{ENOSPC, kDiskFullText}, {EDQUOT, kDiskFullText}, {EROFS, kReadOnlyDiskText},
    {EACCES, kNoPermissionText}, {EPERM, kNoPermissionText}, {ENOENT, kNotThereText}, {EEXIST, kNameTakenText},
    {ENOTEMPTY, kNameTakenText}, {ENAMETOOLONG, kNameTooLongText}, {EIO, kDiskErrorText}, {ENOTDIR, kNotAFolderText},
    {EINVAL, kIntoItselfText}, {EBUSY, kInUseText}, {ETXTBSY, kInUseText}, {EOPNOTSUPP, kNoFileKindText},
    {ELOOP, kLinkLoopText}, {ENOMEM, kNoMemoryText}, {EMFILE, kTooManyOpenText}, {ENFILE, kTooManyOpenText},
    {kNoPrivateTrash, kNoPrivateTrashText}, {EILSEQ, kNoPictureOfThatKindText}, {EISDIR, kIsAFolderText},
    {ENODEV, kDisconnectedText}, {ENXIO, kDisconnectedText}, {ENOMEDIUM, kDisconnectedText},
    {ESTALE, kDisconnectedText}, {ENOTCONN, kDisconnectedText}, {ETIMEDOUT, kDisconnectedText},
    {EHOSTDOWN, kDisconnectedText}, {EHOSTUNREACH, kDisconnectedText}, {EFBIG, kTooLargeText}, {EXDEV, kOtherDiskText},
    {kPictureCutShort, kPictureCutShortText}};

} // namespace

CString FileErrorCause(int error)
{
    const auto cause = std::find_if(
        std::begin(kCauses), std::end(kCauses), [error](const Cause& known) { return known.error == error; });
    // A row added to the table needs nothing more here; a number without a row falls through to
    // the format below.
    if (cause != std::end(kCauses))
        return LoadStringResource(cause->text);
    CString text;
    text.Format(LoadStringResource(kOtherCauseText), error);
    return text;
}

CString FileErrorText(int error, const CString& path)
{
    const CString cause = FileErrorCause(error);
    // For "/a/b.jpg" and ENOSPC the result is "/a/b.jpg", a line break and text 30731.
    return path.IsEmpty() ? cause : path + u"\n" + cause;
}
