#include "service/hub/process/process_slot.hpp"

namespace tessarn {

namespace {

void end_child(ManagedChild child) {
    // The result is of no use: a child that has already ended refuses the
    // termination, and the wait below returns at once for it.
    (void)child.process().terminate(STOP_EXIT_CODE);
    child.process().wait();
}  // the child's handles are closed here

}  // namespace

std::optional<ManagedChild> ProcessSlot::Access::take() {
    std::optional<ManagedChild> child = std::move(slot_->child_);
    slot_->child_.reset();
    return child;
}

void ProcessSlot::Access::store(ManagedChild child) {
    stop_child();
    slot_->child_.emplace(std::move(child));
}

void ProcessSlot::Access::stop_child() {
    if (auto child = take()) end_child(std::move(*child));
}

std::string ProcessSlot::stop() {
    lock().stop_child();
    return std::string();
}

}  // namespace tessarn
