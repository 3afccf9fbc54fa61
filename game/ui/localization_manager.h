#pragma once
// Every player-visible text by key, from comma-separated tables with one column per language.
// The table and the registered texts are shared by the whole run; each localization component
// that is created reloads them.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "game/data/game_settings.h"

namespace tf {

// Anything whose text follows the language.
class ILocalizable {
public:
    virtual ~ILocalizable() = default;
    virtual const std::string& TextId() const = 0;
    virtual const std::string& StandartText() const = 0;
    virtual void SetStandartText(const std::string& text) = 0;
};

class LocalizationManager : public Component {
public:
    // Content paths of the tables ("localization/texts.csv"), read in order.
    std::vector<std::string> LocalizationFiles;

    // A table that cannot be read whole is a content fault of the file naming it, like any other.
    static void Fields(FieldList<LocalizationManager>& f) {
        f.AddCustom("LocalizationFiles", [](LocalizationManager& m, const Json& v, FieldContext& c) {
            if (!FieldCodec<std::vector<std::string>>::Decode(m.LocalizationFiles, v, c)) return false;
            bool ok = true;
            for (size_t i = 0; i < m.LocalizationFiles.size(); ++i) {
                const std::string why = CheckTable(m.LocalizationFiles[i]);
                if (why.empty()) continue;
                auto s = c.Index(i);
                c.Error(why);
                ok = false;
            }
            return ok;
        });
    }
    // Reads a table as loading does; empty when it reads whole, otherwise the fault with the
    // file's name and the line.
    static std::string CheckTable(const std::string& contentPath);

    void Awake() override;

    // The active language's text, or the key itself when the table has no such key.
    static std::string GetLocalizableText(std::string_view textId);
    static void RegisterLocalizableObject(ILocalizable* localizable);
    static void UpdateLocalizableObject(ILocalizable* localizable);
    static GameLanguage ActiveLanguage() { return _activeLanguage; }

    // Reads the given tables in place of the loaded ones; registered objects that still live stay
    // registered.
    static void LoadTables(const std::vector<std::string>& contentPaths);
    // Adds the rows of one table's text (`name` appears in messages).
    static void AddTable(const std::string& name, const std::string& csvText);
    static void Clear();
    static void ChangeLanguage(GameLanguage language);
    static bool HasKey(std::string_view textId);

private:
    void OnLanguageChanged(GameLanguage language) { ChangeLanguage(language); }

    struct Registered {
        ILocalizable* object;
        Ref<const Object> life;  // set when the object is a runtime object
        bool bound;
    };
    static ILocalizable* Live(const Registered& r);

    static inline std::unordered_map<std::string, std::vector<std::string>> _dictionary;
    static inline std::vector<Registered> _localizableObjects;
    static inline size_t _languageIndex = 0;
    static inline GameLanguage _activeLanguage = GameLanguage::English;
};

}  // namespace tf
