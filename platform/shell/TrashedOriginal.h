#pragma once
// A file that a successor is to take the place of, sent to the desktop's trash in the order that never loses it:
// the file enters the trash first, with the record of where it came from, while it keeps its own name (a second
// name of it, or a copy where the file system refuses one); only then does its own name go, replaced by the
// successor in one rename or removed. At every moment, a kill or a power cut included, the name holds the file or
// its whole successor, and once the file has left its name the trash holds it. When the object goes while the file
// is still under its name, the trash gives it up again: nothing happened.

#include "CString.h"

#include <string>

class CTrashedOriginal {
public:
    explicit CTrashedOriginal(const CString& path);
    CTrashedOriginal(const CTrashedOriginal&) = delete;
    CTrashedOriginal& operator=(const CTrashedOriginal&) = delete;
    ~CTrashedOriginal();

    // 0, or why the file cannot go to the trash (SendToTrash's errors, or why it could not be copied there), when
    // nothing was made there and nothing else can be done.
    int Error() const { return m_error; }
    // Renames the successor, a finished file in the same folder, over the file's name; 0, or the error number
    // with both where they were.
    int ReplaceBy(const CString& successor);
    // Removes the file's own name, for a successor that took another; 0 or the error number.
    int RemoveName();
    // Takes the file out of the trash back under its name, in the place of whatever holds the name now: the step
    // back when what followed the replacement failed. 0, or the error number with the file left in the trash.
    int PutBack();

private:
    enum class State { NotInTrash, BesideItsName, InTrashOnly, BackUnderItsName };

    State m_state = State::NotInTrash;
    int m_error = 0;
    std::string m_original;
    std::string m_file;
    std::string m_record;
};
