// The tables that make up the program's resources, one file each. Internal.
#pragma once

#include <cstddef>

#include "platform/win/resource_templates.h"

// These arrays have no bound here, so std::size cannot measure them from outside; each therefore
// comes with a count, which its defining file must take from the same array.
extern const MenuTemplate ProgramMenus[];
extern const size_t ProgramMenuCount;
extern const AcceleratorTableTemplate ProgramAcceleratorTables[];
extern const size_t ProgramAcceleratorTableCount;
extern const DialogTemplate ProgramDialogs[];
extern const size_t ProgramDialogCount;
extern const StringTemplate ProgramStrings[];
extern const size_t ProgramStringCount;
extern const HelpTableTemplate ProgramHelpTables[];
extern const size_t ProgramHelpTableCount;
extern const HelpSubtableTemplate ProgramHelpSubtables[];
extern const size_t ProgramHelpSubtableCount;
extern const IconTemplate ProgramIcons[];
extern const size_t ProgramIconCount;
