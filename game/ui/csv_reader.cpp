#include "game/ui/csv_reader.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "engine/core/log.h"

namespace tf {
namespace {

// The compiled pattern, shared for the whole run. The table is matched byte by byte: commas and
// quotes are ASCII and never part of a multi-byte UTF-8 character, and bytes that are not valid
// UTF-8 then cannot make the match fail.
class CompiledPattern {
public:
    CompiledPattern() {
        int error = 0;
        PCRE2_SIZE offset = 0;
        _code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(CsvReader::Pattern), PCRE2_ZERO_TERMINATED, 0, &error,
                              &offset, nullptr);
        if (!_code) {
            PCRE2_UCHAR message[256];
            pcre2_get_error_message(error, message, sizeof message);
            Log::Error(std::string("CSV pattern does not compile: ") + reinterpret_cast<const char*>(message));
            return;
        }
        pcre2_jit_compile(_code, PCRE2_JIT_COMPLETE);
    }
    ~CompiledPattern() {
        if (_code) pcre2_code_free(_code);
    }
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;

    pcre2_code* Code() const { return _code; }

private:
    pcre2_code* _code = nullptr;
};

const CompiledPattern& Compiled() {
    static CompiledPattern pattern;
    return pattern;
}

struct MatchData {
    explicit MatchData(pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() {
        if (data) pcre2_match_data_free(data);
    }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* data;
};

}  // namespace

std::vector<std::string> CsvReader::MatchCells(std::string_view line) {
    std::vector<std::string> cells;
    pcre2_code* code = Compiled().Code();
    if (!code) return cells;
    MatchData match(code);
    if (!match.data) return cells;
    auto subject = reinterpret_cast<PCRE2_SPTR>(line.data());
    PCRE2_SIZE start = 0;
    while (start <= line.size()) {
        int rc = pcre2_match(code, subject, line.size(), start, 0, match.data, nullptr);
        // The compiled matcher has a small stack; very long quoted cells go to the interpreter.
        if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
            rc = pcre2_match(code, subject, line.size(), start, PCRE2_NO_JIT, match.data, nullptr);
        if (rc < 0) {
            if (rc != PCRE2_ERROR_NOMATCH) Log::Warning("CSV line too complex, rest of the row skipped");
            break;
        }
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(match.data);
        cells.emplace_back(line.substr(ov[0], ov[1] - ov[0]));
        // Like every "find all matches": after an empty match go on one character further.
        start = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
    }
    return cells;
}

std::string CsvReader::CleanCell(std::string_view cell) {
    std::string out;
    out.reserve(cell.size());
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else if (cell[i] != '"') {
            out += cell[i];
        }
    }
    return out;
}

std::vector<std::string> CsvReader::ParseLine(std::string_view line) {
    std::vector<std::string> cells = MatchCells(line);
    for (auto& cell : cells) cell = CleanCell(cell);
    return cells;
}

CsvRows::CsvRows(std::string content) : _content(std::move(content)) {}

bool CsvRows::Next(std::vector<std::string>& row) {
    // Lines end at "\n", "\r" or "\r\n"; a final line break does not start another line.
    if (_position >= _content.size()) return false;
    size_t end = _content.find_first_of("\r\n", _position);
    if (end == std::string::npos) end = _content.size();
    row = CsvReader::ParseLine(std::string_view(_content).substr(_position, end - _position));
    _position = end;
    if (_position < _content.size()) {
        if (_content[_position] == '\r' && _position + 1 < _content.size() && _content[_position + 1] == '\n')
            _position += 2;
        else
            _position += 1;
    }
    return true;
}

}  // namespace tf
