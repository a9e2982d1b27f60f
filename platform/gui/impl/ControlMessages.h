#pragma once
// What the control classes share in wrapping their messages: pointers and indexes as message parameters, and
// item texts read into a buffer that grows until they fit.

#include "CString.h"
#include "WinTypes.h"

#include <vector>

namespace mlt::gui::impl {

template <typename Pointer>
LPARAM AsParam(Pointer pointer)
{
    return reinterpret_cast<LPARAM>(pointer);
}

inline WPARAM AsIndex(int index)
{
    return static_cast<WPARAM>(static_cast<INT_PTR>(index));
}

// read(buffer, size) asks the control for the text into the buffer of size characters; false when the control
// has no such item, which gives an empty text.
template <typename Read>
CString ReadItemText(const Read& read)
{
    for (int size = 256;; size *= 4) {
        std::vector<char16_t> buffer(static_cast<size_t>(size));
        if (!read(buffer.data(), size))
            return CString();
        CString text(buffer.data());
        if (text.GetLength() < size - 1)
            return text;
    }
}

} // namespace mlt::gui::impl
