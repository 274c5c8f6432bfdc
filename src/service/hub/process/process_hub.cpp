#include "service/hub/process/process_hub.hpp"

namespace tessarn {

ProcessHub::ProcessHub(std::string_view expected_digest) : expected_digest_(expected_digest) {}

// Placeholder until the verification, launch and slot land: nothing runs.
std::string ProcessHub::start_program(const StartParams&) { return std::string(); }

std::string ProcessHub::stop_child() { return std::string(); }

}  // namespace tessarn
