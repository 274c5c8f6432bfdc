#include "platform/fail_fast.hpp"

#include <windows.h>

#include <string>

#ifndef FAST_FAIL_FATAL_APP_EXIT
#define FAST_FAIL_FATAL_APP_EXIT 7
#endif

namespace tessarn::platform {

void fail_fast(std::string_view report) noexcept {
    std::string line(report);
    line.push_back('\n');
    DWORD written = 0;
    // Standard error is normally not attached for a service; a failed write
    // is ignored.
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
                &written, nullptr);
    __fastfail(FAST_FAIL_FATAL_APP_EXIT);
}

}  // namespace tessarn::platform
