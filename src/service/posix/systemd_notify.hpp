#pragma once

#include <string_view>

namespace tessarn {

// Tells systemd that the service is ready ("READY=1") through the datagram
// socket named by NOTIFY_SOCKET, when systemd started the process with one.
// A path starting with '@' names an abstract socket. Returns 0 when the
// message was sent or there is no NOTIFY_SOCKET, otherwise the errno value.
int notify_systemd_ready() noexcept;

// The same, for a given socket address (as NOTIFY_SOCKET would hold it).
int notify_systemd(std::string_view socket_address, std::string_view message) noexcept;

}  // namespace tessarn
