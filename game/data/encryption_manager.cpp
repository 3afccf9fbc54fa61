/*
 * Encodes strings as Base64 and decodes them again without a key; to the caller, a failed decode
 * looks like an empty text.
 */
#include "game/data/encryption_manager.h"

#include "engine/core/log.h"
#include "engine/platform/base64.h"

namespace tf {

std::string EncryptionManager::Encrypt(std::string_view value) { return Base64Encode(value); }

std::string EncryptionManager::Decrypt(std::string_view value) {
    auto bytes = Base64Decode(value);
    if (!bytes) {
        Log::Warning("Decrypt: the text is not Base64");
        return {};
    }
    return *bytes;
}

}  // namespace tf
