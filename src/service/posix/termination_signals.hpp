#pragma once

namespace tessarn {

// Makes SIGTERM and SIGINT end the process at once with exit code 0, the way
// a stop ends the Windows service: nothing is waited for or cleaned up,
// requests in progress are cut off and a managed child keeps running.
// Returns 0, or the errno value of the failed installation.
int end_process_on_termination_signals() noexcept;

}  // namespace tessarn
