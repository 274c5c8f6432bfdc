#pragma once

#include <utility>
#include <variant>

namespace tessarn::platform {

// An operating-system error code, captured in the statement of the failing
// call: GetLastError() on Windows, errno on POSIX. 0 means no error.
struct OsError {
    int code = 0;
};

// Either a value or the operating-system error that prevented it. The
// platform layer reports every failure this way and never throws.
template <class T>
class OsResult {
public:
    OsResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    OsResult(OsError error) : state_(std::in_place_index<1>, error) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& operator*() { return *std::get_if<0>(&state_); }
    const T& operator*() const { return *std::get_if<0>(&state_); }
    T* operator->() { return std::get_if<0>(&state_); }
    const T* operator->() const { return std::get_if<0>(&state_); }

    // Only when !ok().
    int error() const { return std::get_if<1>(&state_)->code; }

private:
    std::variant<T, OsError> state_;
};

}  // namespace tessarn::platform
