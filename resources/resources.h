// The program's resources: menus, accelerators, dialog templates, strings, the help table and
// the icon, as data tables of the window services' template records.
#pragma once

#include "platform/win/resource_templates.h"

// Resource ids.
constexpr ULONG ID_MAIN = 256;            // frame: menu, accelerator table and icon
constexpr ULONG ID_TOOL_MENU = 3000;      // the tool popup menu
constexpr ULONG ID_LIGHTING_DIALOG = 201;
constexpr ULONG ID_PRODUCT_DIALOG = 260;
constexpr ULONG ID_STATUS_DIALOG = 600;
constexpr ULONG ID_HELP_TABLE = 10257;
constexpr ULONG ID_CAPTION_STRING = 10;

// Every table of the program.
const ResourceTable& ProgramResources();

// Registers the program's resources as the program's own module (0). Call once before the
// first window is made; true when done.
[[nodiscard]] BOOL RegisterResources();
