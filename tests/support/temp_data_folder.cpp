/*
 * Reads and writes whole files in binary mode, so bytes such as line endings pass through
 * unchanged.
 */
#include "tests/support/temp_data_folder.h"

#include <fstream>
#include <sstream>

namespace tf::test {

// A file that cannot be opened reads as an empty string.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace tf::test
