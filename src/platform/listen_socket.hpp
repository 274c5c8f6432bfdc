#pragma once

#include <cstdint>
#include <variant>

namespace tessarn::platform {

// A native socket handle (SOCKET on Windows, a descriptor elsewhere).
using NativeSocket = std::uintptr_t;

// Creates the Control API's listening socket: IPv4 stream socket that no
// child process can inherit, bound to `ipv4_address`:`port` without any
// address-reuse option on Windows (where it would let another process take
// the port), listening with `backlog`, switched to non-blocking.
// On failure the socket is closed and the OS error code is returned. The
// caller owns the handle it gets (the run time adopts it).
std::variant<NativeSocket, int> open_listener(const char* ipv4_address, std::uint16_t port,
                                               int backlog);

}  // namespace tessarn::platform
