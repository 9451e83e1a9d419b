// A German locale for the tests that check the program's numbers under a decimal comma: the
// system's own de_DE.UTF-8 when it has one, else one made with localedef into a folder of the
// test's own (LOCPATH then points there). Debian's locales package holds the sources.
#pragma once

#include <string>

// Makes de_DE.UTF-8 usable by setlocale and sets LC_ALL to it in the environment (not in the
// process's locale). Returns false, with the reason in *error, when no such locale can be had.
bool UseGermanLocaleEnvironment(const std::string& folder, std::string* error);
