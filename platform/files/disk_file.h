// Opening disk files without ever waiting. A plain fopen of a named pipe blocks until someone
// opens the other end, which would hold up whoever opened it for good.
#pragma once

#include <cstdio>

// Opens the disk file as fopen does with mode ("r", "w" or "a", then any of "b" and "+"), but
// returns at once: a pipe with nobody at the other end cannot be opened for writing (ENXIO).
// With regularOnly, anything but a regular file is refused (EISDIR for a directory, EINVAL
// for the rest), so a pipe never reaches a reader. The stream itself blocks as usual. Null
// when the file cannot be opened (errno says why).
[[nodiscard]] FILE* OpenDiskFile(const char* name, const char* mode, bool regularOnly);
