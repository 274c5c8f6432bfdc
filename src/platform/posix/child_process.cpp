#include "platform/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

extern char** environ;

namespace tessarn::platform {

namespace {

// Raw system calls: the C library's declarations of these are not usable
// from C++ on every distribution this builds on.
int pidfd_open(pid_t pid) noexcept { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U)); }
int pidfd_send_signal(int pidfd, int signal) noexcept {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0U));
}

#ifndef CLOSE_RANGE_CLOEXEC
constexpr unsigned CLOSE_RANGE_CLOEXEC = 1U << 2;
#endif

// Moves a descriptor out of 0..2 so that setting up the child's standard
// error cannot overwrite it. Async-signal-safe.
int above_standard(int fd) noexcept { return fd > 2 ? fd : ::fcntl(fd, F_DUPFD_CLOEXEC, 3); }

// Marks every descriptor from 3 up close-on-exec, so that whatever the
// service holds (sockets, pipes of other children, files being hashed) stays
// behind at the exec, even a descriptor some library opened without
// O_CLOEXEC. The program descriptor and the report pipe survive until the
// exec itself. Async-signal-safe.
void close_on_exec_from_3() noexcept {
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    struct rlimit limit {};
    const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? limit.rlim_cur
                            : 65536;
    for (rlim_t fd = 3; fd < last; ++fd) ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

// The new process between fork and exec: async-signal-safe calls only. On
// failure the errno value goes to the parent through `report_fd`.
[[noreturn]] void exec_in_child(int program_fd, int stderr_fd, int report_fd,
                                char* const argv[]) noexcept {
    // A new program starts with default signal dispositions and nothing
    // blocked; the parent blocked every signal around the fork, so no handler
    // of the service runs here.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &default_action, nullptr);

    int error = 0;
    program_fd = above_standard(program_fd);
    report_fd = above_standard(report_fd);
    if (program_fd < 0 || report_fd < 0) {
        error = errno;
    } else if (stderr_fd == 2) {
        // Already in place: dup2 would be a no-op that keeps close-on-exec.
        if (::fcntl(2, F_SETFD, 0) != 0) error = errno;
    } else if (::dup2(stderr_fd, 2) < 0) {
        error = errno;
    }
    if (error == 0) {
        close_on_exec_from_3();
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execveat(program_fd, "", argv, environ, AT_EMPTY_PATH);
        error = errno;
    }
    [[maybe_unused]] const ssize_t written = ::write(report_fd, &error, sizeof error);
    ::_exit(127);
}

// Reads the errno value a failed exec sends; 0 when the exec succeeded (the
// close-on-exec report pipe then closes without data).
int exec_error(int report_read) noexcept {
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report_read, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

void reap(pid_t pid) noexcept {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

OsResult<ChildProcess> spawn_child(const ProgramFile& program, const SpawnRequest& request,
                                   PipeWriteEnd stderr_write) {
    if (request.path.find('\0') != std::string_view::npos ||
        request.argument.find('\0') != std::string_view::npos) {
        return OsError{EINVAL};
    }
    std::string path(request.path);
    std::string argument(request.argument);
    char* const argv[] = {path.data(), argument.data(), nullptr};

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return OsError{errno};
    UniqueHandle report_read(report[0]);
    UniqueHandle report_write(report[1]);

    sigset_t all;
    sigset_t previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::fork();
    const int fork_error = errno;
    if (pid == 0) exec_in_child(program.native(), stderr_write.native(), report_write.get(), argv);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    // Only the child may hold the write ends now: the stream's end and the
    // report's end depend on it.
    { [[maybe_unused]] PipeWriteEnd closed = std::move(stderr_write); }
    report_write.reset();
    if (pid < 0) return OsError{fork_error};

    UniqueHandle process(pidfd_open(pid));
    const int pidfd_error = errno;
    if (const int error = exec_error(report_read.get()); error != 0) {
        reap(pid);
        return OsError{error};
    }
    if (!process) {
        // The program runs but cannot be tracked: end it rather than leave
        // an untracked child behind.
        ::kill(pid, SIGKILL);
        reap(pid);
        return OsError{pidfd_error};
    }
    return ChildProcess(std::move(process), UniqueHandle());
}

int ChildProcess::terminate(std::uint32_t) noexcept {
    // A process that has ended but not been collected still accepts the
    // signal, so an ended child is no error here.
    if (pidfd_send_signal(process_.get(), SIGKILL) != 0) return errno;
    return 0;
}

OsResult<std::uint32_t> ChildProcess::wait() noexcept {
    siginfo_t info{};
    for (;;) {
        if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(process_.get()), &info,
                     WEXITED) == 0) {
            return static_cast<std::uint32_t>(info.si_status);
        }
        if (errno != EINTR) return OsError{errno};
    }
}

}  // namespace tessarn::platform
