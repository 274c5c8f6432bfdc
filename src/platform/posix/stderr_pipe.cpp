/*
 * Creates a child's standard-error pipe with both ends close-on-exec, and reads from its read end,
 * retrying any read that a signal interrupts.
 */
#include "platform/stderr_pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tessarn::platform {

OsResult<StderrPipe> create_stderr_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return OsError{errno};
    return StderrPipe{PipeReadEnd(UniqueHandle(fds[0])), PipeWriteEnd(UniqueHandle(fds[1]))};
}

OsResult<std::size_t> PipeReadEnd::read(std::span<std::byte> buffer) {
    for (;;) {
        const ssize_t got = ::read(handle_.get(), buffer.data(), buffer.size());
        // 0 means every write end has closed.
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return OsError{errno};
    }
}

}  // namespace tessarn::platform
