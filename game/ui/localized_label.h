#pragma once
// Puts a LocalizedText's text into the Text widget on the same object, and keeps it there when
// the language changes.
#include <string>

#include "engine/core/component.h"

namespace tf {

class LocalizedText;
class Text;

class LocalizedLabel : public Component {
public:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnTextChanged(const std::string& text);
    LocalizedText* _source = nullptr;
    Text* _target = nullptr;
};

// The active language's text of key; a key missing from the table is logged and shown as itself.
std::string LocalizedOrKey(const std::string& key);

}  // namespace tf
