#pragma once
// The page that runs the current upload visit must lie under the service's host; the queue and the catalogue
// lookups ask before they upload or read the catalogue. The check runs on the page's thread.

#include <functional>

// Installed by ShowUI for the length of a visit; an empty check ends it.
void SetUploadPageCheck(std::function<bool()> check);
// False when no visit runs or its page is not (any more) under the service's host.
bool IsUploadPageTrusted();
