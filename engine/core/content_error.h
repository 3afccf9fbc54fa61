#pragma once
// Content faults in one form, for every reader of designer-made files: scenes, templates and data
// assets, vector art, sound descriptions and input scripts. A fault names the file, the line when
// the reader knows it, the field path and what was wrong:
//
//   content/scenes/Demo.json objects[3].components[1].Force: expected a number
//   flights/moon1.json:12 events[4].hold: unknown control "Up" (expected Left, Right or Back)
//
// A reader is handed a FieldContext for its file, narrows it with Member/Index as it walks the
// document and calls Error; the caller decides whether the faults refuse a scene (exit status 2)
// or are logged.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tf {

class RefSink;

struct LoadError {
    std::string file;
    std::string path;
    std::string message;
    int line = 0;  // 1-based; 0 when the reader keeps no positions

    std::string ToString() const {
        std::string s = file;
        if (line > 0) s += ':' + std::to_string(line);
        if (!path.empty()) s += ' ' + path;
        return s + ": " + message;
    }
};

// Every fault of a list, one line each.
std::string JoinErrors(const std::vector<LoadError>& errors);
// Logs each fault as an error line.
void LogErrors(const std::vector<LoadError>& errors);

class FieldContext {
public:
    FieldContext(std::string file_, std::vector<LoadError>* errors_, RefSink* refs_ = nullptr)
        : file(std::move(file_)), errors(errors_), refs(refs_) {}

    std::string file;  // as shown in messages: content/scenes/Demo.json
    std::string path;  // objects[3].components[1].Force
    int line = 0;      // where the reader is in the file, when it knows
    std::vector<LoadError>* errors;
    RefSink* refs;

    void Error(const std::string& message) const { errors->push_back({file, path, message, line}); }

    class Scoped {
    public:
        Scoped(std::string& p, size_t len) : _p(p), _len(len) {}
        ~Scoped() { _p.resize(_len); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        std::string& _p;
        size_t _len;
    };
    [[nodiscard]] Scoped Member(std::string_view name) {
        const size_t len = path.size();
        if (!path.empty()) path += '.';
        path += name;
        return Scoped(path, len);
    }
    [[nodiscard]] Scoped Index(size_t i) {
        const size_t len = path.size();
        path += '[' + std::to_string(i) + ']';
        return Scoped(path, len);
    }
};

}  // namespace tf
