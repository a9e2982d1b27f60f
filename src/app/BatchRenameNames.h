#pragma once
// The batch rename's names: each picture's new name from one template ("*" the old base name, "#" a counter in
// digits or letters) with a change of case, and the checks that every new path passes before any file is
// touched.

#include "CString.h"

#include <vector>

// The counter kinds and case modes as the dialog's radio group and case list count them.
enum BatchRenameCounter : int { kCounterDigits = 0, kCounterLetters = 1 };
enum BatchRenameCase : int {
    kCaseKept = 0,
    kCaseLowerBase = 1,
    kCaseLowerExtension = 2,
    kCaseLowerBoth = 3,
    kCaseUpperBase = 4,
    kCaseUpperExtension = 5,
    kCaseUpperBoth = 6,
};

// The next count in capitals with "A" as zero: A → B, AZ → BA, Z → BA, ZZ → BAA.
CString IncrementLetters(const CString& text);

// The name with the case of its base name and extension (from the last ".") changed as the mode says; only
// A–Z and a–z change.
CString ApplyNameCase(const CString& name, int caseMode);

struct BatchRenameTemplate {
    CString pattern;
    // The counter's first value: decimal digits or capitals by the kind; empty removes every "#".
    CString start;
    int counterKind = kCounterDigits;
    int caseMode = kCaseKept;
    // The number of selected items: digits are padded to at least its width.
    int itemCount = 0;
};

// The new name of each current name, in order: the counter of row i is the start advanced by i.
std::vector<CString> MakeBatchRenameNames(const std::vector<CString>& currentNames, const BatchRenameTemplate& form);

struct PlannedRename {
    int pictureId = 0;
    CString oldPath;
    CString newPath;
};

enum class BatchRenameProblem {
    None,
    // Two pictures would take the same path.
    SamePath,
    // Empty, "." or "..", or holding a separator.
    InvalidName,
    // Longer than the file system takes.
    TooLong,
    // Another file has the path already.
    ExistsOnDisk,
};

struct BatchRenameCheck {
    BatchRenameProblem problem = BatchRenameProblem::None;
    // The new path the problem concerns.
    CString path;
};

// The first problem of the plan, or None. A picture whose new path is its old one needs no rename and is
// checked for clashes only.
BatchRenameCheck CheckBatchRename(const std::vector<PlannedRename>& plan);
