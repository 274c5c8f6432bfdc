#pragma once

#include <windows.h>

#include "platform/unique_handle.hpp"

namespace tessarn::platform {

// Takes ownership of the result of a call that reports failure with
// INVALID_HANDLE_VALUE (CreateFileW, CreateNamedPipeW): a failed call gives an
// empty owner, and GetLastError() is still the call's error afterwards.
inline UniqueHandle owned_file_handle(HANDLE handle) noexcept {
    return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

}  // namespace tessarn::platform
