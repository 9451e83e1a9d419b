// What the storm types into the lighting dialog's fields: numbers a person means, and the
// texts that make readers fail (empty, huge, negative, not numbers, hexadecimal, longer than
// the 80 characters the dialog reads).
#pragma once

#include <string>

#include "storm/storm_random.h"

std::string StormFieldText(StormRandom& random);
