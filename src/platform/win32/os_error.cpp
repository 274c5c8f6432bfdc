/*
 * Turns a Windows error code into UTF-8 text from the system message table. os_error_message gives
 * the bare text or an empty string, while os_error_text appends the numeric code, or names
 * FormatMessageW's own error when no text exists.
 */
#include "platform/os_error.hpp"

#include <windows.h>

#include "platform/win32/wide.hpp"

namespace tessarn::platform {

namespace {

// FormatMessageW from the system table, default language, inserts ignored.
// Returns false (and the FormatMessageW error) when there is no text.
bool system_message(DWORD code, std::string& text, DWORD& format_error) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0) {
        format_error = ::GetLastError();
        return false;
    }
    // `length` counts characters without the terminating NUL, and the system-allocated buffer is
    // freed once it has been copied.
    std::wstring wide(buffer, length);
    ::LocalFree(buffer);
    // Trailing spaces, tabs and line breaks are trimmed so the numeric code can follow the text on
    // the same line.
    while (!wide.empty() && (wide.back() == L' ' || wide.back() == L'\t' || wide.back() == L'\r' ||
                             wide.back() == L'\n')) {
        wide.pop_back();
    }
    text = to_utf8(wide);
    return true;
}

}  // namespace

std::string os_error_message(int code) {
    std::string text;
    DWORD format_error = 0;
    return system_message(static_cast<DWORD>(code), text, format_error) ? text : std::string();
}

std::string os_error_text(int code) {
    std::string text;
    DWORD format_error = 0;
    if (system_message(static_cast<DWORD>(code), text, format_error)) {
        return text + " (os error " + std::to_string(code) + ")";
    }
    return "OS Error " + std::to_string(code) + " (FormatMessageW() returned error " +
           std::to_string(format_error) + ")";
}

}  // namespace tessarn::platform
