// Localization tables are content, but a ragged or broken one must still never crash the reader.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "game/ui/csv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tf::Log::SetEchoToStderr(false);
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t rows = 0;
    for (const auto& row : tf::CsvReader::Read(text)) {
        // Every line yields at least its first cell.
        if (row.empty()) std::abort();
        for (const auto& cell : row)
            if (cell.find('"') != std::string::npos) std::abort();
        ++rows;
    }
    if (rows > size) std::abort();
    return 0;
}
