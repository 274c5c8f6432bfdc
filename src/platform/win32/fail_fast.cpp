#include "platform/fail_fast.hpp"

#include <windows.h>

#include <string>

#ifndef FAST_FAIL_FATAL_APP_EXIT
#define FAST_FAIL_FATAL_APP_EXIT 7
#endif

#if defined(_MSC_VER)
#include <intrin.h>
#elif defined(__MINGW32__)
// mingw-w64 has no __fastfail intrinsic; this is the same request: interrupt
// 0x29 with the code in ECX.
[[noreturn]] static inline void __fastfail(unsigned int code) {
    __asm__ volatile("int $0x29" : : "c"(code) : "memory");
    __builtin_unreachable();
}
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
