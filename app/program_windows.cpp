/*
 * Defines the one set of window handles the program shares.
 */
#include "app/program_windows.h"

ProgramWindows TheProgram;
