// Reading help libraries (the format is described in platform/win/help.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host.h"

// The most bytes read from one library, a thousand times the program's own; a longer file
// gives the panels of its first HelpLibraryMaxBytes.
constexpr int64_t HelpLibraryMaxBytes = int64_t{1} << 20;

// Appends the panels of the library text to *panels; text before the first panel is ignored.
void ParseHelpLibrary(std::string_view text, std::vector<HostHelpPanel>* panels);

// Reads the library of that name (relative to the current directory), or else the same name
// with its last part in lower case, and appends its panels. False when neither is a regular file that can be opened: a
// directory or a named pipe is no library (and the open never waits for a pipe).
[[nodiscard]] bool ReadHelpLibrary(const std::string& name, std::vector<HostHelpPanel>* panels);
