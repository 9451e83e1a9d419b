/*
 * Rewrites the text in one pass from the left, so that an "&" it has written is not doubled again.
 */
#include "platform/host/qt/mnemonics.h"

std::string ToQtMnemonics(const std::string& text) {
  std::string shown;
  shown.reserve(text.size() + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      shown += "&&";
    } else if (text[i] == '~') {
      if (i + 1 < text.size() && text[i + 1] == '~') {
        shown += '~';
        // Skips the pair's second "~": "~~~x" gives "~&x".
        ++i;
      } else {
        shown += '&';
      }
    } else {
      shown += text[i];
    }
  }
  return shown;
}
