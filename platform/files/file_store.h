// Opening files by name, with memory-resident files: a mode that contains "type= memory"
// (as in "wb, type= memory") creates or truncates a file of that name in an in-memory store
// of the process; opening that name later for reading ("rb") reads it back; a name with no
// memory file opens the disk file, without waiting (see OpenDiskFile), and for reading only a
// regular one. The result is an ordinary FILE*, so fread, fwrite, fseek, ftell and fclose work
// on both kinds. The store is safe to use from several threads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The most bytes a memory file holds, far above the few megabytes of the images the program
// writes. A write that would take a file beyond fails with EFBIG, one that finds no memory
// with ENOMEM; either leaves the file as it was. A seek goes to any position from 0 to the
// largest off64_t: a target below fails with EINVAL, one beyond with EOVERFLOW.
constexpr int64_t MemoryFileMaxBytes = int64_t{1} << 30;

// Returns null when the file cannot be opened (errno says why).
[[nodiscard]] FILE* OpenFile(const char* name, const char* mode);

// True when the store holds a memory file of that name.
bool MemoryFileExists(const std::string& name);
// Removes a memory file; true when there was one.
bool RemoveMemoryFile(const std::string& name);
