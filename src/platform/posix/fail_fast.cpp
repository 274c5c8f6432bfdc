#include "platform/fail_fast.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tessarn::platform {

void fail_fast(std::string_view report) noexcept {
    std::string line(report);
    line.push_back('\n');
    // A failed or short write is ignored: the process ends either way.
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), line.size());
    std::abort();
}

}  // namespace tessarn::platform
