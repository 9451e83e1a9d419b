// The window services: include this header alone.
#pragma once

#include "platform/types.h"
#include "platform/win/dialogs.h"
#include "platform/win/frames.h"
#include "platform/win/help.h"
#include "platform/win/menus.h"
#include "platform/win/message_box.h"
#include "platform/win/message_loop.h"
#include "platform/win/paint.h"
#include "platform/win/pointer.h"
#include "platform/win/resource_templates.h"
#include "platform/win/session.h"
#include "platform/win/switch_list.h"
#include "platform/win/timers.h"
#include "platform/win/win_types.h"
#include "platform/win/window_tree.h"
