// The list of the model files opened last, newest first, kept in a settings file of its own
// beside the configuration file: one path a line, in UTF-8 as the system gives it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr size_t RecentFileCount = 8;

// The settings file of the program path: the configuration file's name with ".RECENT" in
// place of ".CFG" ("/usr/bin/quorb" gives "quorb.RECENT").
std::string RecentFilesName(const char* programPath);

// The list in the file: at most RecentFileCount paths, empty lines, lines of 4096 bytes or more
// and repeats left out. A missing or unreadable file gives an empty list.
std::vector<std::string> LoadRecentFiles(const std::string& name);
// Writes the list through a temporary file beside it, so that a failed write leaves the old
// list whole. False when it could not be written.
[[nodiscard]] bool SaveRecentFiles(const std::string& name, const std::vector<std::string>& files);
// Puts path at the front, drops its older place and keeps the first RecentFileCount.
void AddRecentFile(std::vector<std::string>& files, const std::string& path);
