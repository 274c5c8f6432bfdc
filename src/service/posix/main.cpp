// The process entry of the Linux build: the Control API and the process hub
// as a foreground daemon on 127.0.0.1:47890, for a terminal or for systemd
// (Type=notify). The command line is ignored.
#include <cstdlib>

#include "platform/fail_fast.hpp"
#include "platform/system_info.hpp"
#include "service/expected_digest.hpp"
#include "service/hub/process/process_hub.hpp"
#include "service/hub/run_time.hpp"
#include "service/posix/systemd_notify.hpp"
#include "service/posix/termination_signals.hpp"

int main() {
    using namespace tessarn;
    // Installed before any thread exists, so every thread inherits it.
    if (end_process_on_termination_signals() != 0) {
        platform::fail_fast("fatal: cannot install the handler for SIGTERM and SIGINT");
    }
    // Both live until the process ends: a signal may end it while workers
    // still use them, so no destructor may run underneath them.
    auto* const hub = new ProcessHub(EXPECTED_DIGEST);
    auto* const run_time = new RunTime(platform::logical_processor_count());
    // A failed readiness message changes nothing: systemd then reports the
    // start as timed out, which is the information its operator needs.
    run_time->serve_api(*hub, [] { notify_systemd_ready(); });
    // Serving ended (an accepted connection's local address was unreadable).
    // A daemon that no longer serves ends, with a failure status so that a
    // supervisor can restart it; like a stop, it waits for nothing.
    std::_Exit(EXIT_FAILURE);
}
