#pragma once

#include <utility>

namespace tessarn::platform {

// The system's own name for an open kernel object: a HANDLE on Windows, a
// file descriptor on POSIX.
#ifdef _WIN32
using NativeHandle = void*;
inline constexpr NativeHandle NO_HANDLE = nullptr;
#else
using NativeHandle = int;
inline constexpr NativeHandle NO_HANDLE = -1;
#endif

// Closes `handle`; errors are ignored (nothing useful can be done about a
// failed close). Defined by each backend.
void close_native_handle(NativeHandle handle) noexcept;

// Sole owner of one open handle or descriptor, closed when the owner goes.
// Move-only. Every handle the platform layer opens is wrapped in one of these
// in the statement that opens it.
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(NativeHandle handle) noexcept : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    NativeHandle get() const noexcept { return handle_; }
    bool valid() const noexcept { return handle_ != NO_HANDLE; }
    explicit operator bool() const noexcept { return valid(); }

    // Gives up ownership without closing.
    NativeHandle release() noexcept { return std::exchange(handle_, NO_HANDLE); }
    // Closes the owned handle (if any) and owns `handle` instead.
    void reset(NativeHandle handle = NO_HANDLE) noexcept {
        const NativeHandle old = std::exchange(handle_, handle);
        if (old != NO_HANDLE) close_native_handle(old);
    }

private:
    NativeHandle handle_ = NO_HANDLE;
};

}  // namespace tessarn::platform
