#pragma once
// A reversible text encoding (Base64 of the UTF-8 bytes); it hides nothing.
#include <string>
#include <string_view>

namespace tf {

class EncryptionManager {
public:
    static std::string Encrypt(std::string_view value);
    // Text that is not Base64 decodes to an empty text, with a warning.
    static std::string Decrypt(std::string_view value);
};

}  // namespace tf
