#pragma once
// A new message in the user's mail program, ready for the user to add recipients and send: the desktop's mail
// launcher (xdg-email) gets the subject, the body and each attachment as arguments of their own.

#include "CString.h"

#include <vector>

// True when the mail program took the message (or is still opening it after a short wait); false when there is
// no mail launcher or mail program, or it refused the message. Files that do not exist are not attached.
bool ComposeMail(const CString& subject, const CString& body, const std::vector<CString>& attachments);
