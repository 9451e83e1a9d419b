// The configuration file: the ConfigRecord written whole at shut-down and read back whole at
// start-up. A file of the wrong length or with the wrong version prefix is ignored.
#pragma once

#include <cstdint>
#include <string>

// Flags of AccessConfigFile.
constexpr uint8_t ConfigWrite = 0x01;         // any of 0x0F: write instead of read
constexpr uint8_t ConfigAcceptLength = 0x10;  // read: load a file of another length
constexpr uint8_t ConfigAcceptPrefix = 0x20;  // read: load a file with another prefix

// Result bits of AccessConfigFile; 0 is success.
constexpr uint32_t ConfigNotOpened = 0x01;      // the file could not be opened (alone)
constexpr uint32_t ConfigShortWrite = 0x02;     // write: fewer bytes reached the file
constexpr uint32_t ConfigShortRead = 0x04;      // read: fewer bytes read than requested
constexpr uint32_t ConfigNoMemory = 0x08;       // read: no memory for the read buffer
constexpr uint32_t ConfigLengthDiffers = 0x10;  // read: file length is not the record size
constexpr uint32_t ConfigPrefixDiffers = 0x20;  // read: the prefix differs
constexpr uint32_t ConfigBadArguments = 0x40;   // alone: nothing was opened or changed

// The name used when the program path is empty, missing or names no file.
inline constexpr const char* FallbackConfigName = "QUORB.CFG";

// Reads the file into the record, or writes the record to it (flags & 0x0F). path null means
// ConfigFileName of the kept program path. A read replaces the record only when it returns
// 0 or only accepted differences; anything that is not a regular file cannot be opened (a
// read follows a symbolic link). A write replaces the file whole through a new file beside it:
// a write that fails, or a process ended during it, leaves the old file as it was; a symbolic
// link is replaced, never written through; a folder, pipe or device in the file's place, or a
// file that may not be written, counts as not opened. No open waits for a named pipe.
// Bad arguments (no record, recordSize <= 0, prefixLength < 0 or > recordSize, no prefix
// for a positive prefixLength) give ConfigBadArguments.
[[nodiscard]] uint32_t AccessConfigFile(const char* path, void* record, int32_t recordSize,
                                        const void* expectedPrefix, int32_t prefixLength,
                                        uint8_t flags);

// Drive, base name and ".CFG", without the directory: "C:\APPS\QUORB.EXE" gives
// "C:QUORB.CFG", "/usr/bin/quorb" gives "quorb.CFG". Both separators are recognised; a
// drive is a letter and a colon at the start. An empty or null path, or one whose base name
// is empty, gives the drive and FallbackConfigName.
std::string ConfigFileName(const char* programPath);

// Keeps a copy of the program path (the first command-line argument) for AccessConfigFile.
void SetProgramPath(const char* programPath);
