/*
 * Opens a program file as a read-only, close-on-exec descriptor and reads it in single calls, so
 * the same descriptor can be hashed and later executed.
 */
#include "platform/program_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tessarn::platform {

OsResult<ProgramFile> ProgramFile::open(std::string_view path) {
    // open() would silently cut the name at the NUL.
    if (path.find('\0') != std::string_view::npos) return OsError{EINVAL};
    const std::string name(path);
    UniqueHandle fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return OsError{errno};
    return ProgramFile(std::move(fd));
}

OsResult<std::size_t> ProgramFile::read(std::span<std::byte> buffer) {
    for (;;) {
        const ssize_t got = ::read(handle_.get(), buffer.data(), buffer.size());
        if (got >= 0) return static_cast<std::size_t>(got);
        // An interrupted read is retried, and any other errno is returned as the error.
        if (errno != EINTR) return OsError{errno};
    }
}

}  // namespace tessarn::platform
