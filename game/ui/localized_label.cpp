#include "game/ui/localized_label.h"

#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "game/ui/localized_text.h"

namespace tf {

void LocalizedLabel::Awake() {
    _source = GetComponent<LocalizedText>();
    _target = GetComponent<Text>();
    if (_source) _source->TextChanged.Add(this, &LocalizedLabel::OnTextChanged);
}

void LocalizedLabel::OnDestroy() {
    if (_source) _source->TextChanged.Remove(this, &LocalizedLabel::OnTextChanged);
}

void LocalizedLabel::OnTextChanged(const std::string& text) {
    if (_target) _target->text = text;
}

TF_REGISTER_COMPONENT(LocalizedLabel);

}  // namespace tf
