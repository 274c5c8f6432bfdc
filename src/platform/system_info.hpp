#pragma once

namespace tessarn::platform {

// The number of logical processors the system reports, at least 1.
unsigned logical_processor_count() noexcept;

}  // namespace tessarn::platform
