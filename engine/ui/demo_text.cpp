/*
 * Picks the wording of the Text on its object once, on waking, so the language must be set before
 * then; an empty Russian text falls back to English.
 */
#include "engine/ui/demo_text.h"

#include "engine/app/app.h"
#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"

namespace tf {

void UiDemoText::Awake() {
    if (Text* t = GetComponent<Text>()) t->text = _lang == "ru" && !Russian.empty() ? Russian : English;
}

TF_REGISTER_COMPONENT(UiDemoText);

bool SetUpUiDemoTextForRun(const AppOptions& o, Runtime&, std::string*) {
    UiDemoText::SetLanguage(o.lang.empty() ? "en" : o.lang);
    return true;
}

}  // namespace tf
