#pragma once
// Edit boxes that hold one whole number, as the editor's side views and batch views use them.

#include "Edit.h"
#include "SpinButtonCtrl.h"

#include <optional>

// The box's number, put back to the nearer limit when beyond one; nothing for an empty box. The replaced text
// tells its change again, so a caller acts only when the number was in range.
std::optional<int> ReadClampedBox(CEdit& box, int low, int high);
int LeadingNumber(const CEdit& box);
void WriteNumber(CEdit& box, int value);
// The spin steps the number in its box within [low, high]; its steps change the box as typing does.
void TieSpin(CSpinButtonCtrl& spin, CEdit& box, int low, int high);
