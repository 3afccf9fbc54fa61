#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding).
#include <optional>
#include <string>
#include <string_view>

namespace tf {

std::string Base64Encode(std::string_view bytes);
// None for text that is not valid padded Base64.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace tf
