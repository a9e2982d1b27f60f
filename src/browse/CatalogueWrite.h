#pragma once
// A change the user made in a pane, written to the catalogue: when the catalogue refuses it (a full disk, a
// read-only file, a busy database) the user is told, once for this change, and the caller leaves its pane as it
// was.

#include <functional>

// The write's result; -1 (the catalogue's failure) has been told to the user.
int WriteToCatalogue(const std::function<int()>& write);
