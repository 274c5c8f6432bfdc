#include "service/posix/termination_signals.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <initializer_list>
#include <sys/wait.h>
#include <unistd.h>

namespace tessarn {
namespace {

// A real process that installs the handlers, waits, and gets `signal` from
// outside. Between fork and exit the child makes only async-signal-safe calls.
int exit_status_after(int signal) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        if (end_process_on_termination_signals() != 0) ::_exit(3);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (started) ::kill(pid, signal);
    else ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(TerminationSignalsTest, TermAndIntEndTheProcessWithExitCodeZero) {
    for (const int signal : {SIGTERM, SIGINT}) {
        const int status = exit_status_after(signal);
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << signal << ", status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << signal;
    }
}

}  // namespace
}  // namespace tessarn
