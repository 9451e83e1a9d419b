// Menu 256 (the menu bar), its accelerator table and the tool popup menu 3000.
#include <iterator>

#include "platform/win/win_types.h"
#include "resources/resource_data.h"

namespace {

// The templates are laid out by hand, a row per item.
// clang-format off
constexpr MenuItemTemplate Separator{.id = 0, .text = "", .style = MIS_SEPARATOR};

// A tilde marks the letter after it as the item's mnemonic, and no two items here share one: Back
// takes A because Bottom already has B.
const MenuItemTemplate StandardViews[] = {
    {.id = 311, .text = "~Top"},    {.id = 312, .text = "~Bottom"}, {.id = 313, .text = "~Front"},
    {.id = 314, .text = "B~ack"},   {.id = 315, .text = "~Left"},   {.id = 316, .text = "~Right"},
    {.id = 317, .text = "~Iso"},    {.id = 318, .text = "Iso~1"},   {.id = 319, .text = "Iso~2"},
    Separator,                      {.id = 320, .text = "Turn ~over"},
};

// The position ids run row by row from right to left: 331 is TopRight and 333 TopLeft, so 336 is
// the left end of the middle row.
const MenuItemTemplate LightPositions[] = {
    {.id = 331, .text = "TopRight"},    {.id = 332, .text = "Top"},
    {.id = 333, .text = "TopLeft"},     {.id = 334, .text = "Right"},
    {.id = 335, .text = "Center"},      {.id = 336, .text = "Left"},
    {.id = 337, .text = "BottomRight"}, {.id = 338, .text = "Bottom"},
    {.id = 339, .text = "BottomLeft"},  Separator,
    {.id = 340, .text = "~Brightness"},
};

// Each submenu array must stand above the menu that refers to it, since std::size needs its
// complete type. Separators count as items, so StandardViews gives 11 for its ten commands.
const MenuItemTemplate ViewMenu[] = {
    {.id = 310, .text = "~Standart", .style = MIS_TEXT | MIS_SUBMENU, .submenu = StandardViews,
     .submenuCount = std::size(StandardViews)},
    {.id = 330, .text = "~Light", .style = MIS_TEXT | MIS_SUBMENU, .submenu = LightPositions,
     .submenuCount = std::size(LightPositions)},
    {.id = 341, .text = "Zoom&Pan"},
    {.id = 342, .text = "~Options"},
};

const MenuItemTemplate HelpMenu[] = {
    {.id = 263, .text = "~Product Information"},
};

// The recent files' items are left out of the menu until a file was opened.
const MenuItemTemplate FileMenu[] = {
    {.id = 401, .text = "~Open..."},
    Separator,
    {.id = 411, .text = "~1"},
    {.id = 412, .text = "~2"},
    {.id = 413, .text = "~3"},
    {.id = 414, .text = "~4"},
    {.id = 415, .text = "~5"},
    {.id = 416, .text = "~6"},
    {.id = 417, .text = "~7"},
    {.id = 418, .text = "~8"},
    Separator,
    {.id = 402, .text = "Back to the ~clock"},
};

// Exit is a command directly on the bar; the other three entries open submenus and carry ids of
// their own.
const MenuItemTemplate MenuBar[] = {
    {.id = 400, .text = "~File", .style = MIS_TEXT | MIS_SUBMENU, .submenu = FileMenu,
     .submenuCount = std::size(FileMenu)},
    {.id = 300, .text = "~View", .style = MIS_TEXT | MIS_SUBMENU, .submenu = ViewMenu,
     .submenuCount = std::size(ViewMenu)},
    {.id = 257, .text = "E~xit"},
    {.id = 261, .text = "~Help", .style = MIS_TEXT | MIS_SUBMENU, .submenu = HelpMenu,
     .submenuCount = std::size(HelpMenu)},
};

const MenuItemTemplate ToolMenu[] = {
    {.id = 3001, .text = "~Rotate"},
    {.id = 3002, .text = "~Pan"},
    {.id = 3003, .text = "~Zoom"},
    {.id = 3004, .text = "~Light"},
};

// Ctrl+O sends 401, the same command as the Open item, so both must change together. Commands 262
// and 258 have no menu item here.
const AcceleratorTemplate MainAccelerators[] = {
    {.flags = AF_VIRTUALKEY, .key = VK_F1, .command = 262},
    {.flags = AF_VIRTUALKEY, .key = VK_F3, .command = 258},
    {.flags = AF_VIRTUALKEY, .key = VK_CTRL_O, .command = 401},
};

}  // namespace

// The ids repeat ID_MAIN and ID_TOOL_MENU as literals and must stay equal to them. The extern
// declaration in resource_data.h gives this const array external linkage; without it the array
// would be local to this file.
const MenuTemplate ProgramMenus[] = {
    {.id = 256, .items = MenuBar, .count = std::size(MenuBar)},
    {.id = 3000, .items = ToolMenu, .count = std::size(ToolMenu)},
};
const size_t ProgramMenuCount = std::size(ProgramMenus);

// Sharing id 256 with the menu bar is no clash, as accelerator tables are listed apart from menus.
const AcceleratorTableTemplate ProgramAcceleratorTables[] = {
    {.id = 256, .entries = MainAccelerators, .count = std::size(MainAccelerators)},
};
const size_t ProgramAcceleratorTableCount = std::size(ProgramAcceleratorTables);
// clang-format on
