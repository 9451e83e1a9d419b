// Menu and button texts in Qt's notation: the services mark a mnemonic with "~", Qt with "&".
// No Qt type appears here.
#pragma once

#include <string>

// "~x" becomes "&x" and a literal "&" becomes "&&", so that "Zoom&Pan" shows its ampersand and
// only "~" underlines a letter; "~~" is a literal "~".
std::string ToQtMnemonics(const std::string& text);
