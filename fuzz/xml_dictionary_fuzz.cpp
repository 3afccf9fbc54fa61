// The XML key/value file is outside input: any bytes must read or be refused without a crash.
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "game/data/storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tf::Log::SetEchoToStderr(false);
    std::string text(reinterpret_cast<const char*>(data), size);
    tf::XmlSerializableDictionary dictionary;
    if (!dictionary.FromXmlText(text)) return 0;
    for (const auto& [key, value] : dictionary) {
        tf::StorageValueToInt(value, 0);
        tf::StorageValueToFloat(value, 0.0f);
        tf::StorageValueToBool(value, false);
        tf::StorageValueToTime(value);
        tf::StorageValueToString(value);
    }
    tf::XmlSerializableDictionary again;
    again.FromXmlText(dictionary.ToXmlText());
    return 0;
}
