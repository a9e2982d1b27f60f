#pragma once
// The pictures handed to the user's mail program: one new message with every picture attached, a fixed subject
// and a body that counts and lists them, opened in the compose window for the user to address and send.

#include "CString.h"
#include "WinTypes.h"

#include <cstddef>
#include <vector>

// At most this many pictures go into one message.
constexpr std::size_t kMaxMailPictures = 20;

constexpr char16_t kPictureMailSubject[] = u"来自Mirelto的图片";

// The note text: the count, each picture's file name numbered from 1, and the closing lines with the service's
// home page.
CString MakePictureMailBody(const std::vector<CString>& paths);

class CMapiMailer {
public:
    // TRUE when the mail program took the message. A missing picture is listed in the body but not attached.
    BOOL SendPictures(const std::vector<CString>& paths, const CString& subject) const;
};
