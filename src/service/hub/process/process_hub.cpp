/*
 * Forwards start requests to the free start_program together with the hub's expected digest, slot
 * and shared ring.
 */
#include "service/hub/process/process_hub.hpp"

#include "service/hub/process/start_program.hpp"

namespace tessarn {

ProcessHub::ProcessHub(std::string_view expected_digest)
    : expected_digest_(expected_digest), log_ring_(std::make_shared<LogRing>()) {}

std::string ProcessHub::start_program(const StartParams& params) {
    // The name is qualified because, inside the class, the unqualified name would find this member
    // function instead of the free function.
    return tessarn::start_program(params, expected_digest_, slot_, log_ring_);
}

}  // namespace tessarn
