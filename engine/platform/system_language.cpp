#include "engine/platform/system_language.h"

#include <cctype>
#include <cstdlib>

namespace tf {

std::string SystemLocaleName() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string text = value;
        // LANGUAGE is a priority list such as "ru:en"; its first entry is the language in use.
        if (auto colon = text.find(':'); colon != std::string::npos) text.resize(colon);
        if (!text.empty()) return text;
    }
    return {};
}

bool SystemLanguageIsRussian() {
    std::string name = SystemLocaleName();
    return name.size() >= 2 && std::tolower(static_cast<unsigned char>(name[0])) == 'r' &&
           std::tolower(static_cast<unsigned char>(name[1])) == 'u';
}

}  // namespace tf
