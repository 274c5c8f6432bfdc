#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "service/hub/api/start_params.hpp"
#include "service/hub/process/log_ring.hpp"
#include "service/hub/process/process_slot.hpp"

namespace tessarn {

// The reply to a start whose file does not carry `expected`: one line naming
// the digest found (nothing when the file could not be read) and the digest
// allowed; 266 characters, or 202 with an empty `computed`.
std::string mismatch_message(std::string_view computed, std::string_view expected);

// The "start" work: hashes the file at params.path and, only when its digest
// equals `expected` byte for byte, launches it (launch_child) from the same
// open file. Otherwise the mismatch message, and nothing else happens: the
// running child, the slot and the ring are left alone, and why a file could
// not be read is not reported. Takes no lock while hashing. Every outcome is
// a text for a 200 reply.
std::string start_program(const StartParams& params, std::string_view expected, ProcessSlot& slot,
                          const std::shared_ptr<LogRing>& ring);

}  // namespace tessarn
