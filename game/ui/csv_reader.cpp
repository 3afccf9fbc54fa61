#include "game/ui/csv_reader.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <memory>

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
        _jit = pcre2_jit_compile(_code, PCRE2_JIT_COMPLETE) == 0;
    }
    ~CompiledPattern() {
        if (_code) pcre2_code_free(_code);
    }
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;

    pcre2_code* Code() const { return _code; }
    bool Jit() const { return _jit; }

private:
    pcre2_code* _code = nullptr;
    bool _jit = false;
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

// The matcher's working memory for one long line. A quoted cell costs the compiled matcher about
// 32 bytes of stack per character, so the stack grows with the line, up to a bound; the
// interpreter costs far more per character and is held to the same budget. A line beyond it
// cannot be split and is reported rather than read in part.
constexpr size_t kStackPerByte = 48;
constexpr size_t kStackFloor = 64 * 1024;
constexpr size_t kStackCeiling = 64 * 1024 * 1024;

class LongLineContext {
public:
    explicit LongLineContext(size_t lineSize) {
        const size_t budget = std::min(kStackCeiling, kStackFloor + lineSize * kStackPerByte);
        _context = pcre2_match_context_create(nullptr);
        if (!_context) return;
        _stack = pcre2_jit_stack_create(32 * 1024, budget, nullptr);
        if (_stack) pcre2_jit_stack_assign(_context, nullptr, _stack);
        pcre2_set_heap_limit(_context, static_cast<uint32_t>(budget / 1024));
    }
    ~LongLineContext() {
        if (_stack) pcre2_jit_stack_free(_stack);
        if (_context) pcre2_match_context_free(_context);
    }
    LongLineContext(const LongLineContext&) = delete;
    LongLineContext& operator=(const LongLineContext&) = delete;
    pcre2_match_context* Get() const { return _context; }

private:
    pcre2_match_context* _context = nullptr;
    pcre2_jit_stack* _stack = nullptr;
};

// For a line the small default budget is not enough for, and for matchers without JIT: the
// interpreter's default heap limit is gigabytes.
std::unique_ptr<LongLineContext> ContextFor(size_t lineSize) { return std::make_unique<LongLineContext>(lineSize); }

}  // namespace

bool CsvReader::SplitLine(std::string_view line, std::vector<std::string>& cells, std::string* error) {
    cells.clear();
    pcre2_code* code = Compiled().Code();
    if (!code) {
        if (error) *error = "the cell pattern does not compile";
        return false;
    }
    MatchData match(code);
    if (!match.data) {
        if (error) *error = "out of memory";
        return false;
    }
    std::unique_ptr<LongLineContext> context;
    if (!Compiled().Jit()) context = ContextFor(line.size());
    auto subject = reinterpret_cast<PCRE2_SPTR>(line.data());
    PCRE2_SIZE start = 0;
    while (start <= line.size()) {
        int rc = pcre2_match(code, subject, line.size(), start, 0, match.data, context ? context->Get() : nullptr);
        if ((rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_HEAPLIMIT) && !context) {
            context = ContextFor(line.size());
            rc = pcre2_match(code, subject, line.size(), start, 0, match.data, context->Get());
        }
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) {
            if (error) {
                PCRE2_UCHAR message[256];
                pcre2_get_error_message(rc, message, sizeof message);
                *error = "cannot split the line into cells (" + std::to_string(line.size()) +
                         " characters): " + reinterpret_cast<const char*>(message);
            }
            cells.clear();
            return false;
        }
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(match.data);
        cells.emplace_back(line.substr(ov[0], ov[1] - ov[0]));
        // Like every "find all matches": after an empty match go on one character further.
        start = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
    }
    return true;
}

std::vector<std::string> CsvReader::MatchCells(std::string_view line) {
    std::vector<std::string> cells;
    SplitLine(line, cells, nullptr);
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
    ++_line;
    std::string why;
    if (!CsvReader::SplitLine(std::string_view(_content).substr(_position, end - _position), row, &why)) {
        // The rows after it are not produced either: a table is read whole or found faulty.
        _error = "line " + std::to_string(_line) + ": " + why;
        _position = _content.size();
        row.clear();
        return false;
    }
    for (auto& cell : row) cell = CsvReader::CleanCell(cell);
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
