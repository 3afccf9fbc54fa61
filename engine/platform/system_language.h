#pragma once
// The device's language, from the locale environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG; the
// first one set wins).
#include <string>

namespace tf {

// The locale name in effect, e.g. "ru_RU.UTF-8"; empty when none is set.
std::string SystemLocaleName();
// True when the system language is Russian (a locale name starting with "ru").
bool SystemLanguageIsRussian();

}  // namespace tf
