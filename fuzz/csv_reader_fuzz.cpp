// Localization tables are content, but a ragged or broken one must still never crash the reader:
// every line yields its cells, or the reader stops at a line it cannot split and says which.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "game/ui/csv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tf::Log::SetEchoToStderr(false);
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t rows = 0;
    tf::CsvRows reader = tf::CsvReader::Read(text);
    for (const auto& row : reader) {
        // Every line yields at least its first cell.
        if (row.empty()) std::abort();
        for (const auto& cell : row)
            if (cell.find('"') != std::string::npos) std::abort();
        ++rows;
    }
    if (rows > size) std::abort();
    if (!reader.Error().empty() && reader.Error().rfind("line " + std::to_string(rows + 1) + ": ", 0) != 0)
        std::abort();
    return 0;
}
