#pragma once
// Profile (INI) files read and written key by key, with the semantics the program's settings rely on:
// sections and keys match without case, a key may end with a colon ("ShowMode:"), a missing file, section or
// key gives the default, and writing creates the file, the section and the key. Files are UTF-8. Writers in
// this process take turns, and a write replaces the whole file at once, so a reader never sees half a file.

#include "CString.h"

#include <mutex>

// The value of the key, with surrounding blanks and one pair of enclosing quotes removed, cut to
// maxLength - 1 characters; the default when the file, the section or the key is missing.
CString GetPrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
    const CString& file, int maxLength = 4096);

// The key's value read as a decimal (or 0x hexadecimal) integer with optional sign, as far as it goes; the
// default when the key is missing or empty.
int GetPrivateProfileInt(const char16_t* section, const char16_t* key, int defaultValue, const CString& file);

// Sets the key's value, adding the section and the key as needed. A null value removes the key; a null key
// removes the whole section. False when the file cannot be written.
bool WritePrivateProfileString(
    const char16_t* section, const char16_t* key, const char16_t* value, const CString& file);

// Holds a profile file for a read, change and write of its own (a counter taken and written back): every profile
// write of this process waits meanwhile, and so does every profile write of another process to a file in the
// same folder (an flock(2) on the folder). The write calls take it themselves; a thread that holds it may still
// call them.
class CProfileFileLock {
public:
    explicit CProfileFileLock(const CString& file);
    ~CProfileFileLock();
    CProfileFileLock(const CProfileFileLock&) = delete;
    CProfileFileLock& operator=(const CProfileFileLock&) = delete;

private:
    std::unique_lock<std::recursive_mutex> m_processLock;
    // The folder's descriptor while this object holds its flock; -1 when an outer lock of this thread holds it or
    // the folder cannot be opened (the process lock still holds).
    int m_folder = -1;
};
