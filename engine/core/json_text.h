#pragma once
// Parsing JSON text from files outside the code's control (content, input scripts, sound
// descriptions). Nothing here throws: a fault comes back as the field it was met in and a message.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tf {

struct JsonTextFault {
    std::string path;     // the field a number out of range was met in, as "objects[3].components[1].Force"
    std::string message;  // "malformed JSON: ..." or "number out of range: ..."
};

// Parses `text` into `out`. A number beyond the range of a double is a fault like a syntax error.
bool ParseJsonText(std::string_view text, nlohmann::json* out, JsonTextFault* fault);

}  // namespace tf
