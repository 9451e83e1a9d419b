// The two modal dialogs of the menu: the lighting dialog (template 201: lamp brightness and
// background colour) and the product information (template 260).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/types.h"

MRESULT LightingDialogProc(HWND dialog, ULONG message, MPARAM param1, MPARAM param2);
MRESULT ProductInfoDialogProc(HWND dialog, ULONG message, MPARAM param1, MPARAM param2);

// The lighting dialog's reading of its fields, as "%f" and "%x" scan them: leading blanks
// skipped, the longest number taken, the rest ignored; the brightness takes a comma for the
// decimal point too. Nothing when the text holds no number.
// A hexadecimal magnitude beyond 32 bits counts as the largest int (or, negative, the
// smallest), where the C library's scan would be undefined.
std::optional<float> ScanBrightness(const char* text);
std::optional<int32_t> ScanColour(const char* text);
