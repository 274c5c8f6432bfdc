/*
 * Counts online processors through sysconf, giving 1 when the call fails or reports none.
 */
#include "platform/system_info.hpp"

#include <unistd.h>

namespace tessarn::platform {

unsigned logical_processor_count() noexcept {
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<unsigned>(count) : 1U;
}

}  // namespace tessarn::platform
