#include "engine/platform/file_io.h"

#include <fcntl.h>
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

// Flushing the folder makes the rename itself durable; a folder that cannot be opened (some
// file systems) is not worth failing a save that already reached its file.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot open", path, errno);
        return false;
    }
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
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, "cannot create", temp, errno);
        return false;
    }
    auto fail = [&](const char* what, int err) {
        SetError(error, what, temp, err);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write", errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("cannot flush", errno);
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
    if (!ReadWholeFile(from, bytes, error)) return false;
    return WriteFileAtomic(to, bytes, error);
}

}  // namespace tf
