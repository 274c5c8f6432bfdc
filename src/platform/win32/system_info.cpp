/*
 * Returns the number of logical processors that Windows reports, or 1 if the reported count is
 * zero.
 */
#include "platform/system_info.hpp"

#include <windows.h>

namespace tessarn::platform {

unsigned logical_processor_count() noexcept {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<unsigned>(info.dwNumberOfProcessors) : 1U;
}

}  // namespace tessarn::platform
