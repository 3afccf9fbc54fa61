#pragma once
// Demo only: a text in two languages for the UI demo scene, picked by --lang when the object is
// created. The game's own texts come from its localization table instead.
#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace tf {

class UiDemoText : public Component {
public:
    std::string English;
    std::string Russian;
    static void Fields(FieldList<UiDemoText>& f) {
        f.Add("English", &UiDemoText::English);
        f.Add("Russian", &UiDemoText::Russian);
    }
    void Awake() override;

    // "en" or "ru".
    static void SetLanguage(const std::string& lang) { _lang = lang; }
    static const std::string& Language() { return _lang; }

private:
    static inline std::string _lang = "en";
};

struct AppOptions;
class Runtime;
// The demo texts follow --lang.
bool SetUpUiDemoTextForRun(const AppOptions& options, Runtime& rt, std::string* error);

}  // namespace tf
