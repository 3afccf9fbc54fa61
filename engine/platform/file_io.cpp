/*
 * Reads, replaces and appends to files through POSIX calls, reporting failures as text in an
 * optional string. Reading and appending share OpenRegular, which refuses whatever is not a
 * regular file, while replacing goes through a temporary file that is renamed at the end. WriteAll
 * leaves errno for its callers, who must pick it up before another call changes it.
 */
#include "engine/platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstring>

namespace tf {
namespace {

void SetError(std::string* error, const std::string& what, const std::filesystem::path& path, int err) {
    if (error) *error = what + " " + path.string() + ": " + std::strerror(err);
}

void SetKindError(std::string* error, const std::filesystem::path& path) {
    if (error) *error = "not a regular file " + path.string();
}

// Opened without blocking, so that a pipe with no writer cannot stall the open; regular files
// ignore the flag once open.
int OpenRegular(const std::filesystem::path& path, int flags, std::string* error, const char* what) {
    // The 0644 mode counts only when the flags include O_CREAT. O_CLOEXEC keeps the descriptor out
    // of programs started by exec.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, what, path, errno);
        return -1;
    }
    struct stat st {};
    // The check is made on the open descriptor, not on the path, so it describes the very file
    // that will be used even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetKindError(error, path);
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    // write may take less than it was offered: if 4096 of 10000 bytes are taken, the loop goes on
    // with the remaining 5904.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // Interrupted by a signal before anything was written, so the same bytes are offered
            // again.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Flushing the folder makes the rename itself durable; a folder that cannot be opened (some
// file systems) is not worth failing a save that already reached its file.
void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which means the current directory.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool IsPlainFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error) {
    int fd = OpenRegular(path, O_RDONLY, error, "cannot open");
    if (fd < 0) return false;
    // Collected in a local string, so `out` keeps its old content when a read fails halfway.
    std::string text;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, "cannot read", path, errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    out = std::move(text);
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data, std::string* error) {
    std::filesystem::path temp = path;
    // The temporary file sits beside the target because rename cannot move a file across file
    // systems.
    temp += ".tmp";
    // With O_EXCL an existing name fails with EEXIST, even when it is a dangling symbolic link.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temp.c_str(), kFlags, 0644);
    if (fd < 0 && errno == EEXIST) {
        // Left by a crash during an earlier save, or planted: either way it goes.
        ::unlink(temp.c_str());
        fd = ::open(temp.c_str(), kFlags, 0644);
    }
    if (fd < 0) {
        SetError(error, "cannot create", temp, errno);
        return false;
    }
    // The error number comes in as an argument, read before close and unlink can change errno.
    auto fail = [&](const char* what, int err) {
        SetError(error, what, temp, err);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    if (!WriteAll(fd, data)) return fail("cannot write", errno);
    // Must come before the rename: otherwise a power loss could leave the new name pointing at
    // content that never reached the disk.
    if (::fsync(fd) != 0) return fail("cannot flush", errno);
    // Does not use fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        int err = errno;
        SetError(error, "cannot close", temp, err);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        SetError(error, "cannot rename to", path, err);
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(path.parent_path());
#if defined(__EMSCRIPTEN__)
    // The page's files live in memory; every finished save is copied on to the browser's storage.
    EM_ASM({ if (Module.tfPersist) Module.tfPersist(); });
#endif
    return true;
}

bool CopyFileAtomic(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error) {
    std::string bytes;
    // The source is read completely before the target is touched, so a failed read leaves `to` as
    // it was.
    if (!ReadWholeFile(from, bytes, error)) return false;
    return WriteFileAtomic(to, bytes, error);
}

int OpenForAppend(const std::filesystem::path& path, std::string* error) {
    return OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, error, "cannot open");
}

bool AppendToFile(const std::filesystem::path& path, std::string_view data, std::string* error) {
    int fd = OpenForAppend(path, error);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, data);
    if (!ok) SetError(error, "cannot write", path, errno);
    // The descriptor is closed in either case, but a close error is reported only if the write
    // succeeded, so the first error is the one kept.
    if (::close(fd) != 0 && ok) {
        SetError(error, "cannot close", path, errno);
        ok = false;
    }
    return ok;
}

}  // namespace tf
