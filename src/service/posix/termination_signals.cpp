#include "service/posix/termination_signals.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace tessarn {

namespace {

// Runs on whichever thread the signal lands on. _exit is async-signal-safe
// and skips destructors and atexit handlers, so no lock held by another
// thread can stall the exit.
extern "C" void end_process(int) { ::_exit(0); }

}  // namespace

int end_process_on_termination_signals() noexcept {
    struct sigaction action {};
    action.sa_handler = &end_process;
    ::sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT}) {
        if (::sigaction(signal, &action, nullptr) != 0) return errno;
    }
    return 0;
}

}  // namespace tessarn
