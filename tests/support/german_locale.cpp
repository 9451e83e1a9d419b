/*
 * Sets LC_ALL in the environment to a German UTF-8 locale, building that locale in the given
 * folder if the system has none. The process's own locale stays as it was; the change is for
 * whatever reads the environment later.
 */
#include "tests/support/german_locale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* Name = "de_DE.UTF-8";

// Whether setlocale takes the name, with the process's locale left as it was.
bool Usable() {
  // Kept as a copy, because the next setlocale call may overwrite the text returned.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const bool usable = std::setlocale(LC_ALL, Name) != nullptr;
  std::setlocale(LC_ALL, before.c_str());
  return usable;
}

}  // namespace

bool UseGermanLocaleEnvironment(const std::string& folder, std::string* error) {
  if (!Usable()) {
    const std::string made = folder + "/locales";
    std::filesystem::create_directories(made);
    const std::string command = "localedef -i de_DE -f UTF-8 '" + made + "/" + Name + "' 2>&1";
    // localedef can report failure for mere warnings, so a locale that was written counts as made.
    if (std::system(command.c_str()) != 0 && !std::filesystem::exists(made + "/" + Name)) {
      *error = "localedef could not make " + std::string(Name) + " (is the locales package there?)";
      return false;
    }
    // Must be set before the second check, since the C library looks for locales in this folder.
    setenv("LOCPATH", made.c_str(), 1);
    if (!Usable()) {
      *error = std::string(Name) + " made in " + made + " does not load";
      return false;
    }
  }
  setenv("LC_ALL", Name, 1);
  return true;
}
