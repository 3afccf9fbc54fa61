#pragma once
// Writes a localized text into the UI text beside it, now and on every language change.
#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace tf {

class LocalizedText;
class Text;

class LocalizedLabel : public Component {
public:
    static void Fields(FieldList<LocalizedLabel>&) {}
    void Awake() override;
    void OnDestroy() override;

private:
    void OnTextChanged(const std::string& text);
    LocalizedText* _source = nullptr;
    Text* _target = nullptr;
};

}  // namespace tf
