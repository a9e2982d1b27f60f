#pragma once
// What every browsing test starts from: a fresh catalogue in a temporary program folder, the font and the
// decorations a cell draws with, and the browsing state as a new run has it.

#include "CString.h"

#include <gtest/gtest.h>

::testing::AssertionResult OpenBrowseTestCatalogue(const CString& programFolder);
void CloseBrowseTestCatalogue();
