#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "service/hub/process/managed_child.hpp"

namespace tessarn {

// The exit code a stopped child is terminated with (where the system lets
// the service choose it).
inline constexpr std::uint32_t STOP_EXIT_CODE = 1;

// The one place where the running child is recorded: at most one
// ManagedChild behind a blocking lock. One per service, kept until the
// process ends. Lock order: the slot first, then the log ring; nothing here
// takes another lock.
class ProcessSlot {
public:
    // Exclusive access to the slot for as long as the object lives.
    class Access {
    public:
        // Removes and returns the recorded child, leaving the slot empty.
        std::optional<ManagedChild> take();
        // Records `child`. A child already recorded is stopped first, so no
        // child ever runs on untracked (the launch stops the previous child
        // under the same lock, so in practice the slot is empty here).
        void store(ManagedChild child);
        // Terminates the recorded child (if any) with STOP_EXIT_CODE, waits
        // without limit until it has ended, releases it and leaves the slot
        // empty. A failed termination (for instance of a child that has
        // already ended) or a failed wait is ignored.
        void stop_child();

    private:
        friend class ProcessSlot;
        explicit Access(ProcessSlot& slot) : slot_(&slot), lock_(slot.mutex_) {}

        ProcessSlot* slot_;
        std::unique_lock<std::mutex> lock_;
    };

    // Waits until no other thread holds the slot.
    Access lock() { return Access(*this); }

    // The "stop" work: stop_child under the lock, held across the wait.
    // Always "".
    std::string stop();

private:
    std::mutex mutex_;
    std::optional<ManagedChild> child_;
};

}  // namespace tessarn
