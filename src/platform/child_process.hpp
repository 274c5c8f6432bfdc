#pragma once

#include <cstdint>
#include <string_view>

#include "platform/os_result.hpp"
#include "platform/program_file.hpp"
#include "platform/stderr_pipe.hpp"
#include "platform/unique_handle.hpp"

namespace tessarn::platform {

// The error process creation reports for a file that is not an executable
// image, and what wait() reports for a process ended by terminate(code).
#ifdef _WIN32
inline constexpr int NOT_AN_EXECUTABLE_ERROR = 193;  // ERROR_BAD_EXE_FORMAT
constexpr std::uint32_t terminated_status(std::uint32_t exit_code) { return exit_code; }
#else
inline constexpr int NOT_AN_EXECUTABLE_ERROR = 8;  // ENOEXEC
constexpr std::uint32_t terminated_status(std::uint32_t) { return 9; }  // killed by SIGKILL
#endif

// A created child process, owned: on Windows its process and primary-thread
// handles, on Linux a pidfd. Releasing it closes them and never terminates
// the process. Move-only. Used by one thread at a time (the caller holds the
// lock of whatever records the child).
class ChildProcess {
public:
    ChildProcess(UniqueHandle process, UniqueHandle thread) noexcept
        : process_(std::move(process)), thread_(std::move(thread)) {}

    // Ends the process. Windows: TerminateProcess with `exit_code`, which the
    // process then reports. Linux: SIGKILL, because no exit code can be
    // imposed on a process from outside; `exit_code` is not used there.
    // 0, or the OS error (a process that has already ended gives
    // ERROR_ACCESS_DENIED on Windows; nothing on Linux).
    int terminate(std::uint32_t exit_code) noexcept;

    // Waits without a time limit until the process has ended, and collects
    // it. Its exit code, or on Linux the number of the signal that ended it;
    // or the OS error of the wait.
    OsResult<std::uint32_t> wait() noexcept;

private:
    UniqueHandle process_;
    UniqueHandle thread_;  // Windows only; empty elsewhere
};

// What to start: the verified program file, the path it was opened by, and
// the command line for the child. Windows hands `command_line` (UTF-8, built
// by the caller's quoting rules) to CreateProcessW; POSIX passes the argument
// vector {path, argument} unchanged, since no parsing happens there.
struct SpawnRequest {
    std::string_view path;
    std::string_view command_line;
    std::string_view argument;
};

// Creates the child process from `program` with the service's environment,
// current directory and account. The child gets exactly three standard
// handles: the service's own standard input and output (or none where the
// service has none) and `stderr_write` as its standard error. Nothing else
// of the service reaches it: Windows passes an explicit inherited-handle list
// (STARTUPINFOEXW, PROC_THREAD_ATTRIBUTE_HANDLE_LIST); Linux marks every
// descriptor above 2 close-on-exec in the new process before executing the
// program descriptor (execveat with AT_EMPTY_PATH), whose failure is carried
// back to this call. The service's copies of the handles given to the child
// (`stderr_write` and the standard-handle duplicates) are closed before this
// returns, whether or not the creation succeeded.
// Blocks the calling thread until the new process exists (or failed to).
OsResult<ChildProcess> spawn_child(const ProgramFile& program, const SpawnRequest& request,
                                   PipeWriteEnd stderr_write);

}  // namespace tessarn::platform
