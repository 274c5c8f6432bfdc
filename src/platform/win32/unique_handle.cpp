/*
 * Closes a native handle with CloseHandle and ignores its result, so the call can stay noexcept.
 */
#include "platform/unique_handle.hpp"

#include <windows.h>

namespace tessarn::platform {

void close_native_handle(NativeHandle handle) noexcept { ::CloseHandle(handle); }

}  // namespace tessarn::platform
