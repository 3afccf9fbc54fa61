#pragma once
// Whole-file reads and crash-safe whole-file writes for everything kept in the data folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace tf {

// Reads the whole file. On failure returns false and, when given, fills `error`.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

// Writes `data` to "<path>.tmp", flushes it to the disk, renames it over `path` and flushes the
// folder, so that a crash at any moment leaves either the old or the new file under `path`.
// True only once the data has reached the file; a failed write, flush or close removes the
// temporary file and leaves `path` untouched.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);

// Copies `from` over `to` the same crash-safe way.
bool CopyFileAtomic(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::string* error = nullptr);

}  // namespace tf
