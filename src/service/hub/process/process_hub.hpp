#pragma once

#include <string>
#include <string_view>

#include "service/hub/api/control_work.hpp"
#include "service/hub/process/log_ring.hpp"

namespace tessarn {

// The process-wide owner of the managed child's slot and the log ring, and
// the work behind the routes. Created once by the process entry (or a test)
// and kept until the process ends.
class ProcessHub final : public ControlWork {
public:
    explicit ProcessHub(std::string_view expected_digest);

    std::string_view expected_digest() const override { return expected_digest_; }
    std::string start_program(const StartParams& params) override;
    std::string stop_child() override;
    std::string logs_snapshot() override { return log_ring_.snapshot(); }

    LogRing& log_ring() { return log_ring_; }

private:
    std::string expected_digest_;
    LogRing log_ring_;
};

}  // namespace tessarn
