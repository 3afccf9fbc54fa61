#pragma once
// Reads the comma-separated localization tables: one row per line, one cell per match of
// `Pattern`, with "\n" turned into a line break and every double quote removed.
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tf {

// Rows produced one at a time as the caller iterates.
class CsvRows {
public:
    explicit CsvRows(std::string content);

    // The next row, or false at the end of the content or at a line that cannot be split.
    bool Next(std::vector<std::string>& row);
    // Why reading stopped early ("line 12: ..."); empty when every line was read.
    const std::string& Error() const { return _error; }

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::vector<std::string>;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        iterator() = default;
        explicit iterator(CsvRows* rows) : _rows(rows) { ++*this; }
        reference operator*() const { return _row; }
        pointer operator->() const { return &_row; }
        iterator& operator++() {
            if (_rows && !_rows->Next(_row)) _rows = nullptr;
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const iterator& a, const iterator& b) { return a._rows == b._rows; }

    private:
        CsvRows* _rows = nullptr;
        value_type _row;
    };

    iterator begin() { return iterator(this); }
    iterator end() { return iterator(); }

private:
    std::string _content;
    size_t _position = 0;
    size_t _line = 0;
    std::string _error;
};

class CsvReader {
public:
    // A cell starts at the line start or after a comma and is a double-quoted run (in which a
    // doubled quote does not end it) or a run of non-commas, possibly empty.
    static constexpr const char* Pattern = R"((?<=^|,)("(?:[^"]|"")*"|[^,]*))";

    static CsvRows Read(std::string csvContent) { return CsvRows(std::move(csvContent)); }

    // The cells of one line, as the pattern matches them, before cleaning; false (and no cells)
    // when the matcher cannot finish the line within its memory budget.
    static bool SplitLine(std::string_view line, std::vector<std::string>& cells, std::string* error);
    // The same, with no cells for a line that cannot be split.
    static std::vector<std::string> MatchCells(std::string_view line);
    // "\n" (backslash, n) becomes a line break, then every double quote is removed.
    static std::string CleanCell(std::string_view cell);
    static std::vector<std::string> ParseLine(std::string_view line);
};

}  // namespace tf
