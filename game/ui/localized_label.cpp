#include "game/ui/localized_label.h"

#include <string>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "game/ui/localized_text.h"

namespace tf {

TF_REGISTER_COMPONENT(LocalizedLabel);

void LocalizedLabel::Awake() {
    _source = GetComponent<LocalizedText>();
    _target = GetComponent<Text>();
    // Without a key the text is written by code (a message box's labels).
    if (!_source || !_target || _source->TextId().empty()) return;
    _source->TextChanged.Add(this, &LocalizedLabel::OnTextChanged);
    // Shown at once, so a picture taken before the first frame already reads right.
    _target->text = LocalizedOrKey(_source->TextId());
}

std::string LocalizedOrKey(const std::string& key) {
    if (!key.empty() && !LocalizationManager::HasKey(key)) Log::Warning("Missing localization key: " + key);
    return LocalizationManager::GetLocalizableText(key);
}

void LocalizedLabel::OnDestroy() {
    if (_source) _source->TextChanged.Remove(this, &LocalizedLabel::OnTextChanged);
}

void LocalizedLabel::OnTextChanged(const std::string& text) {
    if (_target) _target->text = text;
}

}  // namespace tf
