#include "service/posix/systemd_notify.hpp"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/unique_handle.hpp"

namespace tessarn {

int notify_systemd(std::string_view socket_address, std::string_view message) noexcept {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Only unix sockets (a path, or '@' for the abstract namespace) are spoken
    // here; systemd offers nothing else to a service on this system.
    if (socket_address.empty() || (socket_address[0] != '/' && socket_address[0] != '@')) {
        return EAFNOSUPPORT;
    }
    if (socket_address.size() >= sizeof address.sun_path) return ENAMETOOLONG;
    std::memcpy(address.sun_path, socket_address.data(), socket_address.size());
    if (address.sun_path[0] == '@') address.sun_path[0] = '\0';
    // An abstract name is exactly as long as given; a path is NUL-terminated.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socket_address.size() +
                                               (socket_address[0] == '/' ? 1 : 0));

    const platform::UniqueHandle socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket) return errno;
    const ssize_t sent = ::sendto(socket.get(), message.data(), message.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), length);
    if (sent < 0) return errno;
    return static_cast<std::size_t>(sent) == message.size() ? 0 : EMSGSIZE;
}

int notify_systemd_ready() noexcept {
    const char* socket_address = std::getenv("NOTIFY_SOCKET");
    if (socket_address == nullptr || *socket_address == '\0') return 0;
    return notify_systemd(socket_address, "READY=1");
}

}  // namespace tessarn
