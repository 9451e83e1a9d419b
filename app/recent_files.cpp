/*
 * Keeps a short list of paths in a text file, one to a line. Loading and saving touch the file,
 * while AddRecentFile changes only the list in memory, so an addition lasts only once the list is
 * saved.
 */
#include "app/recent_files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "shell/config_file.h"

namespace {

constexpr size_t LongestPath = 4095;
constexpr const char* ConfigExtension = ".CFG";

}  // namespace

std::string RecentFilesName(const char* programPath) {
  std::string name = ConfigFileName(programPath);
  // A name under four characters is compared from 0, since a start past its end would throw.
  const size_t extension = name.size() >= 4 ? name.size() - 4 : 0;
  if (name.compare(extension, std::string::npos, ConfigExtension) == 0) name.resize(extension);
  return name + ".RECENT";
}

std::vector<std::string> LoadRecentFiles(const std::string& name) {
  std::vector<std::string> files;
  std::ifstream in(name, std::ios::binary);
  std::string line;
  // Skipped lines do not count towards the limit.
  while (files.size() < RecentFileCount && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.size() > LongestPath || line.find('\0') != std::string::npos) continue;
    if (std::find(files.begin(), files.end(), line) != files.end()) continue;
    files.push_back(line);
  }
  return files;
}

bool SaveRecentFiles(const std::string& name, const std::vector<std::string>& files) {
  const std::string temporary = name + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const std::string& file : files) out << file << '\n';
    // Brings buffered write errors out before the check below.
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  // The block above has closed the stream, so the complete file takes the name.
  if (std::rename(temporary.c_str(), name.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

void AddRecentFile(std::vector<std::string>& files, const std::string& path) {
  // A newline would split the path into two entries on loading.
  if (path.empty() || path.size() > LongestPath || path.find('\n') != std::string::npos) return;
  // Adding C to A, B, C gives C, A, B.
  files.erase(std::remove(files.begin(), files.end(), path), files.end());
  files.insert(files.begin(), path);
  if (files.size() > RecentFileCount) files.resize(RecentFileCount);
}
