/*
 * Turns help library files into panels: it opens the file under the given or a lower-case name,
 * reads a limited amount, and splits the text into lines. Panels are appended to the caller's
 * vector, so several libraries can be gathered in one list.
 */
#include "platform/win/help_library.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <sstream>

#include "platform/files/disk_file.h"

namespace {

// At most HelpLibraryMaxBytes of the file.
std::string ReadLimited(FILE* file) {
  std::string text;
  char buffer[16384];
  size_t count;
  while (static_cast<int64_t>(text.size()) < HelpLibraryMaxBytes &&
         (count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    // The last block is cut to the room left: with 1040000 bytes held and 16384 read, only 8576
    // are added.
    text.append(buffer, std::min<size_t>(count, static_cast<size_t>(HelpLibraryMaxBytes) - text.size()));
  }
  return text;
}

FILE* OpenLibrary(const std::string& name) {
  FILE* file = OpenDiskFile(name.c_str(), "rb", true);
  if (file != nullptr) return file;
  // Only the file's own name: the folders of a full path are as they are.
  std::string lower = name;
  const size_t base = lower.rfind('/') + 1;  // 0 for a bare name
  // The exact name is tried first; then "HELP/MAIN.HLP" becomes "HELP/main.hlp". The unsigned char
  // parameter matters because std::tolower is undefined for negative values.
  std::transform(lower.begin() + static_cast<std::ptrdiff_t>(base), lower.end(),
                 lower.begin() + static_cast<std::ptrdiff_t>(base),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return OpenDiskFile(lower.c_str(), "rb", true);
}

}  // namespace

void ParseHelpLibrary(std::string_view text, std::vector<HostHelpPanel>* panels) {
  size_t start = 0;
  while (start < text.size()) {
    // A last line without a newline ends at the end of the text; start then passes the size and
    // the loop stops.
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string line(text.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') continue;
    if (line.rfind(".panel ", 0) == 0) {
      std::istringstream header(line.substr(7));
      HostHelpPanel panel;
      // ".panel 12  Main menu" gives id 12 and title "Main menu". If no number follows, the id is
      // 0 and the title stays empty.
      header >> panel.panelId;
      std::getline(header >> std::ws, panel.title);
      panels->push_back(panel);
    } else if (!panels->empty()) {
      panels->back().text += line + "\n";
    }
  }
}

// A file that opens counts as read even if it holds no panels.
bool ReadHelpLibrary(const std::string& name, std::vector<HostHelpPanel>* panels) {
  FILE* file = OpenLibrary(name);
  if (file == nullptr) return false;
  const std::string text = ReadLimited(file);
  std::fclose(file);
  ParseHelpLibrary(text, panels);
  return true;
}
