// Dialog templates 201 (lighting), 260 (product information) and 600 (the status line).
// Positions and sizes are in dialog units.
#include <iterator>

#include "platform/win/win_types.h"
#include "resources/resource_data.h"

namespace {

// ES_MARGIN draws the frame around the entry field, WS_TABSTOP lets the Tab key reach it, and
// ES_AUTOSCROLL lets the text run on past the field's width.
constexpr ULONG Entry = WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL;
// Has no WS_TABSTOP, so the Tab key passes over labels.
constexpr ULONG Label = WS_VISIBLE | SS_TEXT | DT_LEFT;
constexpr ULONG Centred = WS_VISIBLE | SS_TEXT | DT_CENTER;
// BS_DEFAULT is left to the row that wants it, the OK button of dialog 260, which then answers
// Enter.
constexpr ULONG Button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr ULONG StatusField = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER;

// The templates are laid out by hand, a row per item.
// clang-format off
// The labels spell their Cyrillic words with a Latin "p".
const DialogItemTemplate LightingItems[] = {
    {.control = DialogControl::entryField, .id = 100, .text = "", .x = 82, .y = 41, .cx = 36,
     .cy = 8, .style = Entry},
    {.control = DialogControl::entryField, .id = 101, .text = "", .x = 82, .y = 27, .cx = 36,
     .cy = 8, .style = Entry},
    {.control = DialogControl::staticText, .id = DID_STATIC, .text = "Яpкость лампы", .x = 9,
     .y = 41, .cx = 68, .cy = 8, .style = Label},
    {.control = DialogControl::staticText, .id = DID_STATIC, .text = "Яpкость фона", .x = 8,
     .y = 27, .cx = 62, .cy = 8, .style = Label},
    {.control = DialogControl::pushButton, .id = 1, .text = "OK", .x = 8, .y = 4, .cx = 40,
     .cy = 14, .style = Button},
    {.control = DialogControl::pushButton, .id = 2, .text = "Cancel", .x = 80, .y = 4, .cx = 40,
     .cy = 14, .style = Button},
};

// Dialog coordinates start at the bottom left and y grows upwards: the row at 54 is the top one
// and the button at 2 the bottom one. The DID_STATIC rows share one id and cannot be told apart by
// it, whereas the text with id 264 can be looked up and replaced. The icon row refers by iconId to
// icon 256 of ProgramIcons.
const DialogItemTemplate ProductItems[] = {
    {.control = DialogControl::staticText, .id = DID_STATIC, .text = "Quorb", .x = 59, .y = 54,
     .cx = 50, .cy = 10, .style = Centred},
    {.control = DialogControl::staticText, .id = 264, .text = "0.00", .x = 100, .y = 54,
     .cx = 27, .cy = 10, .style = Centred},
    {.control = DialogControl::staticText, .id = DID_STATIC, .text = "Voxel 3D demo", .x = 36,
     .y = 42, .cx = 137, .cy = 10, .style = Centred},
    {.control = DialogControl::staticIcon, .id = 9999, .text = "", .x = 10, .y = 42, .cx = 32,
     .cy = 32, .style = WS_VISIBLE | SS_ICON, .iconId = 256},
    {.control = DialogControl::staticText, .id = DID_STATIC, .text = "Quorb developers", .x = 9,
     .y = 30, .cx = 181, .cy = 10, .style = Centred},
    {.control = DialogControl::staticText, .id = DID_STATIC,
     .text = "Comments and reports: the Quorb project", .x = 14, .y = 20, .cx = 171, .cy = 10,
     .style = Centred},
    {.control = DialogControl::pushButton, .id = 1, .text = "OK", .x = 86, .y = 2, .cx = 36,
     .cy = 15, .style = Button | BS_DEFAULT},
};

// The fields are 80 units wide with 6 between them, so x grows by 86 from one to the next: 4, 90,
// 176, 262. They start empty, and separate ids let the text of each be set on its own.
const DialogItemTemplate StatusItems[] = {
    {.control = DialogControl::staticText, .id = 601, .text = "", .x = 4, .y = 0, .cx = 80,
     .cy = 8, .style = StatusField},
    {.control = DialogControl::staticText, .id = 602, .text = "", .x = 90, .y = 0, .cx = 80,
     .cy = 8, .style = StatusField},
    {.control = DialogControl::staticText, .id = 603, .text = "", .x = 176, .y = 0, .cx = 80,
     .cy = 8, .style = StatusField},
    {.control = DialogControl::staticText, .id = 604, .text = "", .x = 262, .y = 0, .cx = 80,
     .cy = 8, .style = StatusField},
};

}  // namespace

// The templates point at the item arrays above and do not copy them; std::size keeps each count
// right when a row is added. Dialogs 201 and 260 lack WS_VISIBLE and so start hidden, unlike 600.
// The font string is a point size, a dot and a face name: 8.Helv is Helv at 8 points.
const DialogTemplate ProgramDialogs[] = {
    {.id = 201, .title = "Освещение", .x = 19, .y = 35, .cx = 130, .cy = 54, .style = 0,
     .frameStyle = FS_DLGBORDER | FS_TITLEBAR | FS_SYSMENU, .font = nullptr,
     .items = LightingItems, .count = std::size(LightingItems)},
    {.id = 260, .title = "Quorb - Product Information", .x = 61, .y = 32, .cx = 199, .cy = 74,
     .style = 0, .frameStyle = FS_DLGBORDER | FS_TITLEBAR | FS_SYSMENU, .font = nullptr,
     .items = ProductItems, .count = std::size(ProductItems)},
    {.id = 600, .title = "", .x = 1, .y = 1, .cx = 224, .cy = 9, .style = WS_VISIBLE,
     .frameStyle = FS_BORDER, .font = "8.Helv", .items = StatusItems,
     .count = std::size(StatusItems)},
};
// A namespace-scope const is local to its file unless declared extern beforehand, so other files
// reach this count and the array only through such declarations.
const size_t ProgramDialogCount = std::size(ProgramDialogs);
// clang-format on
