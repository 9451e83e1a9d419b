// Where the help library "MARLOX.HLP" is found.
#pragma once

#include <string>

inline constexpr const char* HelpLibraryName = "MARLOX.HLP";

// The library in the current directory, else beside the program, else in the data folder
// of an installed copy (<program's folder>/../share/quorb); the bare name when none is there,
// so that the help instance simply cannot be made. programPath: the first argument, used when
// the running program's own file cannot be asked for.
std::string FindHelpLibrary(const char* programPath);
