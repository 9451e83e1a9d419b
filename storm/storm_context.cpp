/*
 * Keeps the first non-empty failure text and ignores later ones.
 */
#include "storm/storm_context.h"

bool StormContext::fail(const std::string& text) {
  if (failure.empty()) failure = text;
  return false;
}
