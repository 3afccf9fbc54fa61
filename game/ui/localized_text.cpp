/*
 * A changed key is passed on to LocalizationManager, an equal one is ignored; a new text is stored
 * before listeners hear of it.
 */
#include "game/ui/localized_text.h"

#include "engine/core/registry.h"

namespace tf {

void LocalizedText::SetTextId(const std::string& textId) {
    if (textId == _textId) return;
    _textId = textId;
    LocalizationManager::UpdateLocalizableObject(this);
}

void LocalizedText::SetStandartText(const std::string& text) {
    _text = text;
    TextChanged.Raise(_text);
}

TF_REGISTER_COMPONENT(LocalizedText);

}  // namespace tf
