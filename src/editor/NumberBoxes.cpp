/*
 * Reads, writes and limits whole numbers held as text in edit boxes.
 */
#include "NumberBoxes.h"

#include "Unicode.h"

#include <cstdlib>

int LeadingNumber(const CEdit& box)
{
    CString text;
    box.GetWindowText(text);
    // Parsing stops at the first character that is no digit: "12px" gives 12, and text without a
    // leading number gives 0.
    return static_cast<int>(std::strtol(WideToUtf8(text).c_str(), nullptr, 10));
}

void WriteNumber(CEdit& box, int value)
{
    CString text;
    text.Format(u"%d", value);
    box.SetWindowText(text);
}

void TieSpin(CSpinButtonCtrl& spin, CEdit& box, int low, int high)
{
    spin.SetBuddy(&box);
    spin.SetRange32(low, high);
}

std::optional<int> ReadClampedBox(CEdit& box, int low, int high)
{
    if (!box.GetSafeHwnd() || box.GetWindowTextLength() == 0)
        return std::nullopt;
    const int value = LeadingNumber(box);
    if (value >= low && value <= high)
        return value;
    WriteNumber(box, value > high ? high : low);
    const int length = box.GetWindowTextLength();
    // Puts the caret behind the new number, so typing continues at its end.
    box.SetSel(length, length);
    return std::nullopt;
}
