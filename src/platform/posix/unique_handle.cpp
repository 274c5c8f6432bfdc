#include "platform/unique_handle.hpp"

#include <unistd.h>

namespace tessarn::platform {

void close_native_handle(NativeHandle handle) noexcept {
    // Linux releases the descriptor even when close reports EINTR, so it is
    // never retried.
    ::close(handle);
}

}  // namespace tessarn::platform
