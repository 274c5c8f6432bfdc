#pragma once

#include <string_view>

namespace tessarn::platform {

// Ends the process at once after writing `report` and a line feed to standard
// error: no destructor, handler or lock release runs. On Windows this is the
// fail-fast request with FAST_FAIL_FATAL_APP_EXIT; elsewhere abort().
[[noreturn]] void fail_fast(std::string_view report) noexcept;

}  // namespace tessarn::platform
