#pragma once
// Whole-file reads and crash-safe whole-file writes for everything kept in the data folder.
// Only regular files are read: a pipe, device or folder planted under a data file's name would
// otherwise hang or mislead the reader, so it is refused with an error instead.
#include <filesystem>
#include <string>
#include <string_view>

namespace tf {

// Reads the whole file. On failure returns false and, when given, fills `error`.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

// True when `path` names a regular file, without following a final symbolic link.
bool IsPlainFile(const std::filesystem::path& path);

// Writes `data` to "<path>.tmp", flushes it to the disk, renames it over `path` and flushes the
// folder, so that a crash at any moment leaves either the old or the new file under `path`.
// The temporary file is created exclusively and never through a symbolic link: a stale one left
// by a crash is removed first (removing a link removes the link only), and anything that appears
// under its name in between makes the write fail rather than land elsewhere.
// True only once the data has reached the file; a failed write, flush or close removes the
// temporary file and leaves `path` untouched.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);

// Copies `from` over `to` the same crash-safe way.
bool CopyFileAtomic(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::string* error = nullptr);

// Opens `path` for appending (creating it), never through a symbolic link and only when it is a
// regular file; -1 with `error` filled otherwise. The caller closes the descriptor.
int OpenForAppend(const std::filesystem::path& path, std::string* error = nullptr);

// Appends `data` to `path` as OpenForAppend opens it.
bool AppendToFile(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);

}  // namespace tf
