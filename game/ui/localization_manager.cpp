#include "game/ui/localization_manager.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/registry.h"
#include "engine/platform/file_io.h"
#include "game/ui/csv_reader.h"

namespace tf {

void LocalizationManager::Awake() {
    LoadTables(LocalizationFiles);
    ChangeLanguage(GameSettings::Language());
    GameSettings::LanguageChanged.Add(this, &LocalizationManager::OnLanguageChanged);
}

void LocalizationManager::Clear() {
    _dictionary.clear();
    _localizableObjects.clear();
}

namespace {
// The table's text, or false with the fault (naming the file) in `error`.
bool ReadTable(const std::string& contentPath, std::string& file, std::string& text, std::string& error) {
    auto normalized = content::Normalize(contentPath);
    if (!normalized) {
        error = "Localization file outside the content folder: " + contentPath;
        return false;
    }
    file = (std::filesystem::path(content::Dir()) / *normalized).string();
    std::string why;
    if (!ReadWholeFile(file, text, &why)) {
        error = "Cannot read localization file: " + why;
        return false;
    }
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // a byte order mark is not part of the first key
    return true;
}
}  // namespace

std::string LocalizationManager::CheckTable(const std::string& contentPath) {
    std::string file, text, error;
    if (!ReadTable(contentPath, file, text, error)) return error;
    CsvRows rows = CsvReader::Read(std::move(text));
    std::vector<std::string> row;
    while (rows.Next(row)) {
    }
    if (!rows.Error().empty()) return "Localization file " + file + " " + rows.Error();
    return {};
}

void LocalizationManager::LoadTables(const std::vector<std::string>& contentPaths) {
    // Texts registered by objects that outlive a scene (the loading screen) stay registered, so
    // they follow a language switch made after the next scene has read the tables again.
    _dictionary.clear();
    std::erase_if(_localizableObjects, [](const Registered& r) { return Live(r) == nullptr; });
    for (const auto& path : contentPaths) {
        std::string file, text, error;
        if (!ReadTable(path, file, text, error)) {
            Log::Error(error);
            continue;
        }
        AddTable(file, text);
    }
}

void LocalizationManager::AddTable(const std::string& name, const std::string& csvText) {
    std::string text = csvText;
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // a byte order mark is not part of the first key
    CsvRows rows = CsvReader::Read(std::move(text));
    for (const auto& row : rows) {
        if (row.empty()) continue;
        const std::string& key = row.front();
        if (_dictionary.count(key)) {
            Log::Error("Key dublicat : " + key);
            continue;
        }
        _dictionary.emplace(key, std::vector<std::string>(row.begin() + 1, row.end()));
    }
    if (!rows.Error().empty()) Log::Error("Localization file " + name + " " + rows.Error());
}

void LocalizationManager::ChangeLanguage(GameLanguage language) {
    _activeLanguage = language;
    _languageIndex = static_cast<size_t>(static_cast<int32_t>(language));
    // Registration during an update goes to the end and is updated there.
    for (size_t i = 0; i < _localizableObjects.size(); ++i) {
        if (ILocalizable* object = Live(_localizableObjects[i])) UpdateLocalizableObject(object);
    }
}

bool LocalizationManager::HasKey(std::string_view textId) { return _dictionary.count(std::string(textId)) != 0; }

ILocalizable* LocalizationManager::Live(const Registered& r) {
    if (!r.bound) return r.object;
    return r.life ? r.object : nullptr;
}

std::string LocalizationManager::GetLocalizableText(std::string_view textId) {
    auto it = _dictionary.find(std::string(textId));
    if (it == _dictionary.end()) return std::string(textId);
    if (_languageIndex >= it->second.size()) {
        // A row without this language's text is a content fault; show the key rather than nothing.
        Log::Warning("No text for language " + std::to_string(_languageIndex) + " of key " + std::string(textId));
        return std::string(textId);
    }
    return it->second[_languageIndex];
}

void LocalizationManager::RegisterLocalizableObject(ILocalizable* localizable) {
    if (!localizable) return;
    Registered r{localizable, {}, false};
    if (auto* object = dynamic_cast<Object*>(localizable)) {
        r.life = object;
        r.bound = true;
    }
    _localizableObjects.push_back(std::move(r));
    UpdateLocalizableObject(localizable);
}

void LocalizationManager::UpdateLocalizableObject(ILocalizable* localizable) {
    if (!localizable) return;
    auto it = _dictionary.find(localizable->TextId());
    if (it == _dictionary.end()) return;
    if (_languageIndex >= it->second.size()) {
        Log::Warning("No text for language " + std::to_string(_languageIndex) + " of key " + localizable->TextId());
        return;
    }
    localizable->SetStandartText(it->second[_languageIndex]);
}

TF_REGISTER_COMPONENT(LocalizationManager);

}  // namespace tf
