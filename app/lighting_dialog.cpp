#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/dialogs.h"
#include "geom/light.h"
#include "platform/win/win.h"

namespace {

constexpr ULONG BrightnessField = 100;
constexpr ULONG ColourField = 101;
constexpr ULONG OkButton = 1;
constexpr ULONG CancelButton = 2;
constexpr LONG FieldTextLimit = 81;  // at most 80 characters and the terminating zero

constexpr float LeastBrightness = 0.001f;
constexpr float MostBrightness = 255.0f;
constexpr int32_t LeastColour = 1;
constexpr int32_t MostColour = 0xFFFFFF;
constexpr int32_t ColourBeyondRange = 0x101010;

// The last values read successfully, kept for the whole run: an empty or unreadable field
// gives these instead.
float ScratchBrightness = 10.0f;
int32_t ScratchColour = 4;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void StoreFields(HWND dialog) {
  char text[FieldTextLimit];
  WinQueryDlgItemText(dialog, BrightnessField, FieldTextLimit, text);
  if (std::optional<float> value = ScanBrightness(text)) ScratchBrightness = *value;
  // "Not greater than" also takes a NaN to the least brightness.
  if (!(ScratchBrightness > LeastBrightness)) ScratchBrightness = LeastBrightness;
  if (ScratchBrightness > MostBrightness) ScratchBrightness = MostBrightness;
  StoreLampBrightness(ScratchBrightness);

  WinQueryDlgItemText(dialog, ColourField, FieldTextLimit, text);
  if (std::optional<int32_t> value = ScanColour(text)) ScratchColour = *value;
  if (ScratchColour <= LeastColour) ScratchColour = LeastColour;
  if (ScratchColour > MostColour) ScratchColour = ColourBeyondRange;
  StoreBackgroundColour(static_cast<uint32_t>(ScratchColour));
}

}  // namespace

std::optional<float> ScanBrightness(const char* text) {
  if (!text) return std::nullopt;
  // A comma reads as the decimal point, as people write it in many languages; the scan
  // itself runs in the C numeric locale, which reads only the point.
  std::string copy = text;
  std::replace(copy.begin(), copy.end(), ',', '.');
  float value = 0.0f;
  if (std::sscanf(copy.c_str(), "%f", &value) != 1) return std::nullopt;
  return value;
}

std::optional<int32_t> ScanColour(const char* text) {
  if (!text) return std::nullopt;
  const char* at = text;
  while (std::isspace(static_cast<unsigned char>(*at))) ++at;
  bool negative = false;
  if (*at == '+' || *at == '-') negative = *at++ == '-';
  // A "0x" prefix counts only when a digit follows it; "0x" alone is the number 0.
  if (at[0] == '0' && (at[1] == 'x' || at[1] == 'X') && HexDigit(at[2]) >= 0) at += 2;
  if (HexDigit(*at) < 0) return std::nullopt;
  uint64_t magnitude = 0;
  for (; HexDigit(*at) >= 0; ++at) {
    magnitude = magnitude * 16 + static_cast<uint64_t>(HexDigit(*at));
    if (magnitude > UINT32_MAX) magnitude = uint64_t{UINT32_MAX} + 1;  // saturated
  }
  if (magnitude > UINT32_MAX) return negative ? INT32_MIN : INT32_MAX;
  // As "%x" stores it: the unsigned 32-bit value, negated for a minus sign, read as signed.
  uint32_t bits = static_cast<uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

MRESULT LightingDialogProc(HWND dialog, ULONG message, MPARAM param1, MPARAM param2) {
  switch (message) {
    case WM_INITDLG: {
      char text[32];
      std::snprintf(text, sizeof text, "%.3f", static_cast<double>(LoadLampBrightness()));
      WinSetDlgItemText(dialog, BrightnessField, text);
      std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(LoadBackgroundColour()));
      WinSetDlgItemText(dialog, ColourField, text);
      return 0;
    }
    case WM_COMMAND:
      switch (static_cast<USHORT>(SHORT1FROMMP(param1))) {
        case OkButton:
          StoreFields(dialog);
          WinDismissDlg(dialog, 1);
          return 0;
        case CancelButton:
          WinDismissDlg(dialog, 1);
          return 0;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return WinDefDlgProc(dialog, message, param1, param2);
}
