// Scoreboard: the names players give their runs.
#pragma once

#include <string>

namespace scores {

// Whether `raw` (UTF-8) makes a name once the spaces around it are trimmed: 1 to 16 characters,
// letters, digits, punctuation, symbols and spaces, none of them a control or format character.
// Gives the trimmed name into `name`, or false with the reason in `why`.
// The character classes are the locale's: this takes a UTF-8 one, whatever the environment says.
// Called once, before any thread starts; false where the system has none.
bool UseNameClasses();

bool TakeName(const std::string& raw, std::string* name, std::string* why);

}  // namespace scores
