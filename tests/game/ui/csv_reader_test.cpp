/*
 * Checks how CSV text is split into cells and rows, both against results written out by hand and
 * against PCRE2 running the same pattern. MatchCells gives raw cells, ParseLine gives cleaned
 * ones, and Read hands out rows one at a time through Next. Lines that cost too much to split must
 * end the table with an error instead of giving a wrong row.
 */
#include "game/ui/csv_reader.h"

#include <gtest/gtest.h>

// Has to be defined before the header is included: it makes the plain pcre2_ names stand for the
// 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <random>

namespace tf {
namespace {

using Cells = std::vector<std::string>;

// All matches of the pattern found with PCRE2's own documented global-matching loop, so the
// reader's cells can be checked against the regular expression engine itself.
Cells ReferenceCells(const std::string& line) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(R"((?<=^|,)("(?:[^"]|"")*"|[^,]*))"),
                                     PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr);
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
    auto subject = reinterpret_cast<PCRE2_SPTR>(line.data());
    Cells cells;
    PCRE2_SIZE start = 0;
    uint32_t options = 0;
    for (;;) {
        int rc = pcre2_match(code, subject, line.size(), start, options | PCRE2_NO_JIT, md, nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) {
            // With options set, this was only a retry for a non-empty match at the place of an
            // empty one, so the search moves on. In "a,,b" the empty cell matches at 2, the retry
            // there fails, and the search from 3 finds "b". Without options there is nothing left
            // to find.
            if (options == 0 || start >= line.size()) break;
            ++start;  // no non-empty match here: move on one byte
            options = 0;
            continue;
        }
        if (rc < 0) break;
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        cells.push_back(line.substr(ov[0], ov[1] - ov[0]));
        start = ov[1];
        // After an empty match the next try must be non-empty and start at the same place;
        // otherwise the loop would find the same empty cell forever.
        options = ov[0] == ov[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    }
    pcre2_match_data_free(md);
    pcre2_code_free(code);
    return cells;
}

// Uses the reader's own cleaning, so the comparison with PCRE2 tests the splitting only; the
// cleaning is tested by the cells written out by hand.
Cells Clean(Cells cells) {
    for (auto& c : cells) c = CsvReader::CleanCell(c);
    return cells;
}

struct LineCase {
    const char* what;
    std::string line;
    Cells cells;
};

TEST(CsvReaderTest, PatternIsTheTableExpression) {
    // ReferenceCells has its own copy of this expression, so a change to the pattern must be made
    // in both places.
    EXPECT_STREQ(CsvReader::Pattern, "(?<=^|,)(\"(?:[^\"]|\"\")*\"|[^,]*)");
}

TEST(CsvReaderTest, LinesSplitIntoCells) {
    // An unclosed quote falls back to the plain alternative and ends at the next comma. Text after
    // a closing quote is skipped because a cell can only begin at the line start or after a comma.
    const LineCase cases[] = {
        {"plain", "menu.play,Play,Играть", {"menu.play", "Play", "Играть"}},
        {"quoted comma", "k,\"Hello, pilot\",Привет", {"k", "Hello, pilot", "Привет"}},
        {"line break", "k,one\\ntwo,x", {"k", "one\ntwo", "x"}},
        {"doubled quotes vanish", "k,\"say \"\"hi\"\" now\",x", {"k", "say hi now", "x"}},
        {"empty middle cell", "a,,b", {"a", "", "b"}},
        {"trailing comma", "a,b,", {"a", "b", ""}},
        {"empty line", "", {""}},
        {"only commas", ",,", {"", "", ""}},
        {"quote inside plain cell", "k,it\"s,x", {"k", "its", "x"}},
        {"text after closing quote is dropped", "k,\"ab\"c,d", {"k", "ab", "d"}},
        {"unterminated quote", "k,\"open,x", {"k", "open", "x"}},
        {"placeholder", "message.needlightstars.description,Need {0} more,Нужно ещё {0}",
         {"message.needlightstars.description", "Need {0} more", "Нужно ещё {0}"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvReader::ParseLine(c.line), c.cells) << c.what;
        EXPECT_EQ(CsvReader::ParseLine(c.line), Clean(ReferenceCells(c.line))) << c.what;
    }
}

TEST(CsvReaderTest, AgreesWithPcre2OnRandomLines) {
    // The fixed seed gives the same lines on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    // The last two are the bytes of a single UTF-8 letter, drawn separately, so lines with broken
    // characters occur as well.
    const char alphabet[] = {'a', 'b', ',', '"', '\\', 'n', ' ', '\xd0', '\xb6'};
    for (int i = 0; i < 3000; ++i) {
        std::string line;
        int length = static_cast<int>(random() % 16);
        for (int k = 0; k < length; ++k) line += alphabet[random() % sizeof alphabet];
        ASSERT_EQ(CsvReader::MatchCells(line), ReferenceCells(line)) << line;
    }
}

TEST(CsvReaderTest, ReadsRowsAtEveryKindOfLineEnd) {
    // "\r\n" counts as one line end, a blank line gives a row with one empty cell, and the final
    // line end adds no row.
    std::vector<Cells> rows;
    for (const auto& row : CsvReader::Read("a,1\nb,2\r\nc,3\rd,4\n\ne,5\n")) rows.push_back(row);
    const std::vector<Cells> expected = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {""}, {"e", "5"}};
    EXPECT_EQ(rows, expected);
}

TEST(CsvReaderTest, RowsAreProducedOnDemand) {
    CsvRows rows = CsvReader::Read("a\nb\nc");
    Cells row;
    ASSERT_TRUE(rows.Next(row));
    EXPECT_EQ(row, Cells{"a"});
    ASSERT_TRUE(rows.Next(row));
    EXPECT_EQ(row, Cells{"b"});
    ASSERT_TRUE(rows.Next(row));
    EXPECT_FALSE(rows.Next(row));
    // Empty text has no rows at all, unlike an empty line inside a text.
    CsvRows none = CsvReader::Read("");
    EXPECT_FALSE(none.Next(row));
}

TEST(CsvReaderTest, VeryLongQuotedCellIsReadWhole) {
    std::string text(200000, 'x');
    Cells cells = CsvReader::ParseLine("k,\"" + text + "\",y");
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[1], text);
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// A quoted cell that never closes makes the matcher try every shorter run: a line of millions
// of such characters exceeds what it may spend, and the table is found faulty at that line
// instead of yielding an empty row.
TEST(CsvReaderTest, ALineTooLongToSplitStopsTheTableWithItsLineNumber) {
    struct Case {
        const char* what;
        std::string line;
        bool splits;
    } const cases[] = {
        {"long closed quote", "k,\"" + std::string(1000000, 'x') + "\"", true},
        {"long open quote", "k,\"" + std::string(1000000, 'x'), true},
        {"huge open quote", "\"" + std::string(4000000, 'x'), false},
        {"huge open quote after a key", "k,\"" + std::string(4000000, ','), false},
    };
    for (const auto& c : cases) {
        CsvRows rows = CsvReader::Read("first,a\n" + c.line + "\nlast,b\n");
        Cells row;
        std::vector<Cells> read;
        while (rows.Next(row)) read.push_back(row);
        if (c.splits) {
            EXPECT_EQ(read.size(), 3u) << c.what;
            EXPECT_TRUE(rows.Error().empty()) << c.what << ": " << rows.Error();
        } else {
            ASSERT_EQ(read.size(), 1u) << c.what;
            EXPECT_EQ(read[0], (Cells{"first", "a"})) << c.what;
            // Searching backwards from position 0 can only match at the very start, so this tests
            // the beginning of the message.
            EXPECT_EQ(rows.Error().rfind("line 2: cannot split the line", 0), 0u) << c.what << ": " << rows.Error();
        }
        for (const auto& r : read) EXPECT_FALSE(r.empty()) << c.what;
    }
}

}  // namespace
}  // namespace tf
