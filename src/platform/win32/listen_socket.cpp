/*
 * Opens a non-blocking, non-inheritable IPv4 TCP listening socket with Winsock and returns either
 * the socket or an error code. Winsock is started first. The socket is then created, bound to the
 * given address and port, set listening and switched to non-blocking mode, and any failure after
 * creation closes the socket.
 */
#include "platform/listen_socket.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace tessarn::platform {

namespace {

// WSA_FLAG_NO_HANDLE_INHERIT is missing on systems before Windows 7 SP1,
// which reject it with WSAEINVAL or WSAEPROTOTYPE.
constexpr DWORD NO_HANDLE_INHERIT = 0x80;

// Tries the no-inherit flag first. When the system rejects it, this creates an ordinary overlapped
// socket and clears its inherit flag afterwards, reporting any error through `error`.
SOCKET create_socket(int& error) {
    SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, 0, nullptr, 0,
                            WSA_FLAG_OVERLAPPED | NO_HANDLE_INHERIT);
    if (s != INVALID_SOCKET) return s;
    error = ::WSAGetLastError();
    if (error != WSAEINVAL && error != WSAEPROTOTYPE) return INVALID_SOCKET;
    s = ::WSASocketW(AF_INET, SOCK_STREAM, 0, nullptr, 0, WSA_FLAG_OVERLAPPED);
    if (s == INVALID_SOCKET) {
        error = ::WSAGetLastError();
        return INVALID_SOCKET;
    }
    if (!::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0)) {
        error = static_cast<int>(::GetLastError());
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

}  // namespace

std::variant<NativeSocket, int> open_listener(const char* ipv4_address, std::uint16_t port,
                                               int backlog) {
    // Winsock is reference counted; the run time initialises it too.
    WSADATA data;
    if (const int error = ::WSAStartup(MAKEWORD(2, 2), &data); error != 0) return error;

    int error = 0;
    const SOCKET s = create_socket(error);
    if (s == INVALID_SOCKET) return error;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(port);
    u_long non_blocking = 1;
    // An address that is not dotted-decimal IPv4 is reported as WSAEINVAL.
    if (::inet_pton(AF_INET, ipv4_address, &address.sin_addr) != 1) {
        error = WSAEINVAL;
    } else if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
               ::listen(s, backlog) != 0 || ::ioctlsocket(s, FIONBIO, &non_blocking) != 0) {
        error = ::WSAGetLastError();
    }
    if (error != 0) {
        ::closesocket(s);
        return error;
    }
    return static_cast<NativeSocket>(s);
}

}  // namespace tessarn::platform
