#pragma once

namespace tessarn {

// The SHA-256 of the one program the service may start, as 64 lowercase hex
// characters, fixed at build time (generated source). Only the process entry
// reads it; everything else receives it as a value.
extern const char EXPECTED_DIGEST[65];

}  // namespace tessarn
