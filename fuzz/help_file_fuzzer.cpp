// The help library reader: the bytes are the text of a library.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/win/help_library.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "help_file: %s\n", what);
  std::abort();
}

// The lines that start a panel, counted independently of the reader.
size_t PanelLines(std::string_view text) {
  size_t count = 0;
  for (size_t start = 0; start < text.size();) {
    if (text.compare(start, 7, ".panel ") == 0) ++count;
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<HostHelpPanel> panels;
  ParseHelpLibrary(text, &panels);
  Require(panels.size() == PanelLines(text), "one panel per panel line");
  for (const HostHelpPanel& panel : panels) {
    Require(panel.title.find('\n') == std::string::npos, "a title holds one line");
    Require(panel.text.empty() || panel.text.back() == '\n', "a text is whole lines");
  }
  return 0;
}
