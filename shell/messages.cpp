/*
 * Puts together and shows the program's system-modal message boxes, both titled with Caption. An
 * error report is built from a text for its code and an optional extra text; one character count
 * runs through all the appends, so the limit holds for the whole message and not for each part.
 */
#include "shell/messages.h"

#include <cstdio>
#include <string>

#include "platform/win/win.h"

char Caption[60] = "Quorb";

namespace {

constexpr size_t MaxCharacters = 127;
constexpr ULONG BoxId = 256;

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// Appends as much of text as fits in the character limit, cutting only between characters
// (texts are UTF-8; a byte that does not continue a character counts as one).
void AppendCut(std::string* out, size_t* characters, const char* text) {
  for (const char* at = text; *at; ++at) {
    if (StartsCharacter(*at)) {
      // Checked only where a character starts, so the continuation bytes of the 127th character
      // still go through: 127 two-byte Cyrillic letters take 254 bytes.
      if (*characters == MaxCharacters) return;
      ++*characters;
    }
    out->push_back(*at);
  }
}

const char* CodeText(int32_t code) {
  switch (code) {
    case 1:
      return "Нет файла";
    case 2:
      return "Ошибка чтения";
    case 3:
      return "Ошибка записи";
    case 40:
      return "Не могу выделить память";
    default:
      return nullptr;
  }
}

}  // namespace

ULONG ShowStartupError(const char* text) {
  WinAlarm(HWND_DESKTOP, WA_NOTE);
  return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, Caption, BoxId,
                       MB_OK | MB_ICONASTERISK | MB_SYSTEMMODAL);
}

int32_t ReportError(int32_t code, int32_t passThrough, const char* extra) {
  std::string text;
  size_t characters = 0;
  if (code > 0) {
    char numbered[32];
    const char* known = CodeText(code);
    // The largest code, 2147483647, makes 18 characters and the closing zero, which fit in the 32
    // bytes.
    if (!known) std::snprintf(numbered, sizeof numbered, "Error #%i ", static_cast<int>(code));
    AppendCut(&text, &characters, known ? known : numbered);
  }
  if (extra && *extra) {
    AppendCut(&text, &characters, " ");
    AppendCut(&text, &characters, extra);
  }
  if (code >= 0) WinAlarm(HWND_DESKTOP, WA_ERROR);
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), Caption, BoxId,
                MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
  return passThrough;
}
