#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "service/hub/api/control_work.hpp"
#include "service/hub/process/log_ring.hpp"
#include "service/hub/process/process_slot.hpp"

namespace tessarn {

// The process-wide owner of the managed child's slot and the log ring, and
// the work behind the routes. Created once by the process entry (or a test)
// and kept until the process ends. All operations may be called from any
// worker thread at the same time.
// The ring is shared with the output reader threads, which may outlive the
// hub in tests; a child left in the slot when the hub goes keeps running.
class ProcessHub final : public ControlWork {
public:
    explicit ProcessHub(std::string_view expected_digest);

    std::string_view expected_digest() const override { return expected_digest_; }
    std::string start_program(const StartParams& params) override;
    std::string stop_child() override { return slot_.stop(); }
    std::string logs_snapshot() override { return log_ring_->snapshot(); }

    LogRing& log_ring() { return *log_ring_; }

private:
    std::string expected_digest_;
    std::shared_ptr<LogRing> log_ring_;
    ProcessSlot slot_;
};

}  // namespace tessarn
