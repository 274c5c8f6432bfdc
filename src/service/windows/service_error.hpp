#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tessarn {

// The error value of the service host's start-up steps. It never leaves the
// process except as the one console line written by the process entry.
class ServiceError {
public:
    enum class Kind { ArgumentHasNulByte, Winapi };

    // A text that could not become a NUL-terminated UTF-16 string; `argument`
    // names it (for example "service name").
    static ServiceError argument_has_nul_byte(std::string_view argument);
    // A failed service control manager call, with GetLastError read right
    // after it.
    static ServiceError winapi(DWORD code);

    Kind kind() const { return kind_; }
    const std::string& argument() const { return argument_; }
    DWORD code() const { return code_; }

    // The diagnostic form: `ArgumentHasNulByte("service name")` or
    // `Winapi(Os { code: N, kind: K, message: "text" })`, where the message is
    // the system's text for N as it reads on the running system.
    std::string render() const;

    // The `Winapi` form for a given message text; render() supplies the
    // system's text. Quotes, backslashes and control characters inside the
    // text are escaped so the rendering always stays on one line.
    static std::string render_winapi(DWORD code, std::string_view message);

private:
    ServiceError(Kind kind, std::string argument, DWORD code)
        : kind_(kind), argument_(std::move(argument)), code_(code) {}

    Kind kind_;
    std::string argument_;
    DWORD code_;
};

}  // namespace tessarn
