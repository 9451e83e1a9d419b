// Help table 10257: the frame window (id 256) and its help subtable of help ids
// 10321 to 10325, which are also the panel ids of the help library.
#include <iterator>

#include "resources/resource_data.h"

namespace {

constexpr ULONG FrameSubtableId = 10300;

const ULONG FrameHelpIds[] = {10321, 10322, 10323, 10324, 10325};

const HelpTableEntry FrameHelp[] = {
    {.windowId = 256, .subtableId = FrameSubtableId, .extendedHelpPanel = 10322,
     .keysHelpPanel = 10324},
};

}  // namespace

const HelpTableTemplate ProgramHelpTables[] = {
    {.id = 10257, .entries = FrameHelp, .count = std::size(FrameHelp)},
};
const size_t ProgramHelpTableCount = std::size(ProgramHelpTables);

const HelpSubtableTemplate ProgramHelpSubtables[] = {
    {.id = FrameSubtableId, .helpIds = FrameHelpIds, .count = std::size(FrameHelpIds)},
};
const size_t ProgramHelpSubtableCount = std::size(ProgramHelpSubtables);
