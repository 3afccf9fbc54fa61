/*
 * Parses JSON text with nlohmann::json while a callback mirrors the parser's position on a stack
 * of open objects and arrays. When a number is out of range the parser throws, and the stack as it
 * stood at that moment is turned into the path of the field.
 */
#include "engine/core/json_text.h"

#include <vector>

namespace tf {
namespace {

// Where the parser is, kept from its events so that a fault met inside a value names the field.
struct Where {
    bool array = false;
    size_t index = 0;
    std::string key;
};

std::string PathOf(const std::vector<Where>& stack) {
    std::string path;
    for (const Where& w : stack) {
        if (w.array) {
            path += '[' + std::to_string(w.index) + ']';
        } else if (!w.key.empty()) {
            if (!path.empty()) path += '.';
            path += w.key;
        }
    }
    return path;
}

}  // namespace

bool ParseJsonText(std::string_view text, nlohmann::json* out, JsonTextFault* fault) {
    using Event = nlohmann::json::parse_event_t;
    std::vector<Where> stack;
    auto done = [&] {
        // The index moves on only once an element is complete, so it names the element being read:
        // in {"a": [1, 2, 1e999]} it stands at 2 when the parser throws, giving a[2].
        if (!stack.empty() && stack.back().array) ++stack.back().index;
    };
    auto track = [&](int, Event event, nlohmann::json& parsed) {
        switch (event) {
            case Event::object_start: stack.push_back({false, 0, {}}); break;
            case Event::array_start: stack.push_back({true, 0, {}}); break;
            case Event::key:
                if (!stack.empty() && parsed.is_string()) stack.back().key = parsed.get<std::string>();
                break;
            case Event::object_end:
            case Event::array_end:
                if (!stack.empty()) stack.pop_back();
                done();
                break;
            case Event::value: done(); break;
        }
        return true;
    };
    try {
        *out = nlohmann::json::parse(text.begin(), text.end(), track);
        return true;
    } catch (const nlohmann::json::out_of_range& e) {
        // This type derives from the general exception below, so its handler has to come first.
        if (fault) *fault = {PathOf(stack), std::string("number out of range: ") + e.what()};
    } catch (const nlohmann::json::exception& e) {
        if (fault) *fault = {{}, std::string("malformed JSON: ") + e.what()};
    }
    return false;
}

}  // namespace tf
