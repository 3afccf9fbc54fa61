#include "game/ui/localized_label.h"

#include <string>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "game/ui/localized_text.h"

namespace tf {

TF_REGISTER_COMPONENT(LocalizedLabel);

void LocalizedLabel::Awake() {
    _source = GetComponent<LocalizedText>();
    _target = GetComponent<Text>();
    if (!_source || !_target) return;
    _source->TextChanged.Add(this, &LocalizedLabel::OnTextChanged);
    // Shown at once, so a picture taken before the first frame already reads right.
    _target->text = LocalizationManager::GetLocalizableText(_source->TextId());
}

void LocalizedLabel::OnDestroy() {
    if (_source) _source->TextChanged.Remove(this, &LocalizedLabel::OnTextChanged);
}

void LocalizedLabel::OnTextChanged(const std::string& text) {
    if (_target) _target->text = text;
}

}  // namespace tf
