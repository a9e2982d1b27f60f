#pragma once
// The page that runs the current upload visit must lie under the service's host; the queue and the catalogue
// lookups ask before they read the catalogue, and the upload worker again before each picture it sends, since the
// page may have gone elsewhere since the pictures were queued. Any thread may ask.

#include <functional>

// Installed by ShowUI for the length of a visit; an empty check ends it. The check is called on the thread that
// asks.
void SetUploadPageCheck(std::function<bool()> check);
// False when no visit runs or its page is not (any more) under the service's host.
bool IsUploadPageTrusted();
