// Sanitizer reports counted for the storm: each report's one-line summary passes through a
// hook that the sanitizer runtimes let the program define, which notes the report and the
// event being played in the storm's record.
#pragma once

// The sanitizers this build runs under ("AddressSanitizer and UndefinedBehaviorSanitizer",
// "ThreadSanitizer"), or null for none.
const char* SanitizersInBuild();
