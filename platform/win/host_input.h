// The window services' side of the host interface: a person's actions become messages.
// Internal.
#pragma once

#include "platform/host/host.h"

HostInput& CoreHostInput();
