#pragma once

#include <cstdint>
#include <memory>

#include "platform/child_process.hpp"

namespace tessarn {

// What a stop does with a recorded child process. The service wraps a
// platform::ChildProcess; tests substitute a fake. Destroying the object
// releases the process (closes its handles) and never terminates it.
class ChildControl {
public:
    virtual ~ChildControl() = default;
    // Ends the process with `exit_code` where the system allows imposing one
    // (Windows); 0 or the OS error.
    virtual int terminate(std::uint32_t exit_code) = 0;
    // Returns once the process has ended (no time limit); failures and the
    // exit code are not reported.
    virtual void wait() = 0;
};

// The record of one launched child: its owned process (and, on Windows,
// primary-thread) handles. No pipe end: the reader owns the read end of the
// child's standard error. Move-only.
class ManagedChild {
public:
    explicit ManagedChild(std::unique_ptr<ChildControl> process) : process_(std::move(process)) {}
    explicit ManagedChild(platform::ChildProcess process);

    ChildControl& process() { return *process_; }

private:
    std::unique_ptr<ChildControl> process_;
};

}  // namespace tessarn
