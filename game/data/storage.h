#pragma once
// Typed key/value storage for small persistent values (settings, flags, achievement states).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "game/data/ordered_map.h"
#include "game/data/timestamp.h"

namespace pugi {
class xml_node;
}

namespace tf {

class IStorage {
public:
    virtual ~IStorage() = default;

    virtual void Save() = 0;
    virtual void Load(const std::string& filename) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual int32_t GetInt(std::string_view key, int32_t def) = 0;
    virtual std::string GetString(std::string_view key, std::string_view def) = 0;
    virtual float GetFloat(std::string_view key, float def) = 0;
    virtual bool GetBool(std::string_view key, bool def) = 0;
    virtual Timestamp GetTime(std::string_view key) = 0;
    // Setters report whether the stored value changed.
    virtual bool SetInt(std::string_view key, int32_t val) = 0;
    virtual bool SetString(std::string_view key, std::string_view val) = 0;
    virtual bool SetFloat(std::string_view key, float val) = 0;
    virtual bool SetBool(std::string_view key, bool val) = 0;
    virtual void SetTime(std::string_view key, Timestamp time) = 0;
};

// Over the platform preference store; instances hold no state and all see the same values.
class PlayerPrefsStorage : public IStorage {
public:
    void Save() override;
    void Load(const std::string& filename) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    bool HasKey(std::string_view key) override;
    int32_t GetInt(std::string_view key, int32_t def) override;
    std::string GetString(std::string_view key, std::string_view def) override;
    float GetFloat(std::string_view key, float def) override;
    bool GetBool(std::string_view key, bool def) override;
    Timestamp GetTime(std::string_view key) override;
    bool SetInt(std::string_view key, int32_t val) override;
    bool SetString(std::string_view key, std::string_view val) override;
    bool SetFloat(std::string_view key, float val) override;
    bool SetBool(std::string_view key, bool val) override;
    void SetTime(std::string_view key, Timestamp time) override;
};

// A value of any of the stored kinds.
using StorageValue = std::variant<int32_t, float, std::string, bool, Timestamp>;

// Conversions between the stored kinds; a value that cannot be converted gives the default.
int32_t StorageValueToInt(const StorageValue& v, int32_t def);
float StorageValueToFloat(const StorageValue& v, float def);
std::string StorageValueToString(const StorageValue& v);
bool StorageValueToBool(const StorageValue& v, bool def);
Timestamp StorageValueToTime(const StorageValue& v);
// Decimal tick text to a timestamp; the zero timestamp for anything else.
Timestamp ParseTicks(std::string_view text);

// A text-keyed dictionary of values of any kind that writes and reads itself as XML:
// one "item" per entry holding a "key" and a "value" element.
class XmlSerializableDictionary : public OrderedMap<std::string, StorageValue> {
public:
    void WriteXml(pugi::xml_node& node) const;
    // Reads every item below `node`; on failure returns false with the reason, leaving `*this` empty.
    bool ReadXml(const pugi::xml_node& node, std::string* error = nullptr);

    std::string ToXmlText() const;
    bool FromXmlText(std::string_view text, std::string* error = nullptr);
};

// The whole dictionary in one XML file under the data folder.
class FileStorage : public IStorage {
public:
    XmlSerializableDictionary DataMap;

    void Save() override;
    void Load(const std::string& filename) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    bool HasKey(std::string_view key) override;
    int32_t GetInt(std::string_view key, int32_t def) override;
    std::string GetString(std::string_view key, std::string_view def) override;
    float GetFloat(std::string_view key, float def) override;
    bool GetBool(std::string_view key, bool def) override;
    Timestamp GetTime(std::string_view key) override;
    bool SetInt(std::string_view key, int32_t val) override;
    bool SetString(std::string_view key, std::string_view val) override;
    bool SetFloat(std::string_view key, float val) override;
    bool SetBool(std::string_view key, bool val) override;
    void SetTime(std::string_view key, Timestamp time) override;

    // Empty until Load bound a file.
    std::filesystem::path FullPath() const;

private:
    bool Put(std::string_view key, StorageValue value);

    std::string _fileName;
};

// In memory only.
class TemporaryStorage : public IStorage {
public:
    void Save() override {}
    void Load(const std::string&) override {}
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    bool HasKey(std::string_view key) override;
    int32_t GetInt(std::string_view key, int32_t def) override;
    std::string GetString(std::string_view key, std::string_view def) override;
    float GetFloat(std::string_view key, float def) override;
    bool GetBool(std::string_view key, bool def) override;
    Timestamp GetTime(std::string_view key) override;
    bool SetInt(std::string_view key, int32_t val) override;
    bool SetString(std::string_view key, std::string_view val) override;
    bool SetFloat(std::string_view key, float val) override;
    bool SetBool(std::string_view key, bool val) override;
    void SetTime(std::string_view key, Timestamp time) override;

private:
    bool Put(std::string_view key, StorageValue value);

    OrderedMap<std::string, StorageValue> _dynamicStorage;
};

}  // namespace tf
