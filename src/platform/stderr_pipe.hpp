#pragma once

#include <cstddef>
#include <span>

#include "platform/os_result.hpp"
#include "platform/unique_handle.hpp"

namespace tessarn::platform {

// The end of a child's standard-error pipe that the service reads. Not
// inheritable. Owned by one output reader thread.
class PipeReadEnd {
public:
    PipeReadEnd() = default;
    explicit PipeReadEnd(UniqueHandle handle) noexcept : handle_(std::move(handle)) {}

    // One read of at most buffer.size() bytes; blocks until the writers have
    // written something or every write end is closed. The byte count, 0 at
    // the end of the stream (every writer gone: a broken pipe counts as the
    // end). Windows: an overlapped ReadFileEx completed in an alertable
    // SleepEx on the calling thread; POSIX: a blocking read.
    OsResult<std::size_t> read(std::span<std::byte> buffer);

    bool valid() const noexcept { return handle_.valid(); }

private:
    UniqueHandle handle_;
};

// The end that becomes the child's standard error. Inheritable on Windows
// (it is passed to exactly one child through the inherited-handle list);
// close-on-exec on POSIX (the spawn moves it to descriptor 2 in the child).
// The service closes its copy right after process creation, so the reader
// sees the end of the stream once the child and whatever inherited the
// handle from it have ended.
class PipeWriteEnd {
public:
    PipeWriteEnd() = default;
    explicit PipeWriteEnd(UniqueHandle handle) noexcept : handle_(std::move(handle)) {}

    NativeHandle native() const noexcept { return handle_.get(); }

private:
    UniqueHandle handle_;
};

struct StderrPipe {
    PipeReadEnd read_end;
    PipeWriteEnd write_end;
};

// Bytes each direction of the pipe may buffer (the Windows quota; POSIX
// keeps the system's default pipe size).
inline constexpr std::size_t PIPE_BUFFER_QUOTA = 65536;

// A new byte-stream pipe for one child's standard error.
// Windows: a single-instance named pipe with an unguessable name, created
// with FILE_FLAG_FIRST_PIPE_INSTANCE and PIPE_REJECT_REMOTE_CLIENTS (so no
// other process can squat or join it), inbound, overlapped read end; the
// write end is opened on it at once. POSIX: pipe2 with O_CLOEXEC.
OsResult<StderrPipe> create_stderr_pipe();

}  // namespace tessarn::platform
