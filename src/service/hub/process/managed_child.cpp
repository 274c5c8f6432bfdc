/*
 * Adapts platform::ChildProcess to ChildControl, so that ManagedChild can hold either a real
 * process or a fake.
 */
#include "service/hub/process/managed_child.hpp"

namespace tessarn {

namespace {

class SystemChild final : public ChildControl {
public:
    explicit SystemChild(platform::ChildProcess process) : process_(std::move(process)) {}
    int terminate(std::uint32_t exit_code) override { return process_.terminate(exit_code); }
    // The wait's result is discarded, as ChildControl::wait reports no failure.
    void wait() override { (void)process_.wait(); }

private:
    platform::ChildProcess process_;
};

}  // namespace

ManagedChild::ManagedChild(platform::ChildProcess process)
    : process_(std::make_unique<SystemChild>(std::move(process))) {}

}  // namespace tessarn
