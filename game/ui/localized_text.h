#pragma once
// A text whose content follows the interface language. It keeps the displayed text itself and
// announces every change through TextChanged, so the UI text widget it sits beside can follow.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "game/ui/localization_manager.h"

namespace tf {

class LocalizedText : public Component, public ILocalizable {
public:
    Event<LocalizedText, const std::string&> TextChanged;

    static void Fields(FieldList<LocalizedText>& f) { f.Add("TextId", &LocalizedText::_textId); }

    void Start() override { LocalizationManager::RegisterLocalizableObject(this); }

    const std::string& TextId() const override { return _textId; }
    void SetTextId(const std::string& textId);
    const std::string& StandartText() const override { return _text; }
    void SetStandartText(const std::string& text) override;

private:
    std::string _textId;
    std::string _text;
};

}  // namespace tf
