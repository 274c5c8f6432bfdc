#include "platform/listen_socket.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessarn::platform {

std::variant<NativeSocket, int> open_listener(const char* ipv4_address, std::uint16_t port,
                                               int backlog) {
    // Close-on-exec from creation: a child never inherits the listener.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return errno;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // On Linux SO_REUSEADDR never lets a second listener share the port; it
    // only lets a restarted daemon bind while connections the previous one
    // closed linger in TIME_WAIT, instead of failing for a minute.
    const int reuse = 1;
    int error = 0;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0) {
        error = errno;
    } else if (::inet_pton(AF_INET, ipv4_address, &address.sin_addr) != 1) {
        error = EINVAL;
    } else if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
               ::listen(fd, backlog) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::close(fd);
        return error;
    }
    return static_cast<NativeSocket>(fd);
}

}  // namespace tessarn::platform
