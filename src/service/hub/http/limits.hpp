#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tessarn::http {

// How long a client may take to send a complete request head on a fresh
// connection (a slow-header client must not hold a connection forever).
inline constexpr std::chrono::seconds HEADER_DEADLINE{30};
// How long an open connection may sit without a request (HTTP/1.1 between
// requests, HTTP/2 with no stream in progress) before it is closed.
inline constexpr std::chrono::seconds IDLE_KEEP_ALIVE{60};
// How long a request body may stall between two reads. Bodies have no size
// limit, so the whole body gets no deadline, only each read of it.
inline constexpr std::chrono::seconds BODY_READ_IDLE{60};
// Largest request head accepted on HTTP/1 (request line and headers).
inline constexpr std::uint32_t HEADER_LIMIT = 64 * 1024;
// Listen backlog of the Control API socket.
inline constexpr int LISTEN_BACKLOG = 128;
// Pause after an accept failure other than a refused, reset or aborted peer.
inline constexpr std::chrono::seconds ACCEPT_ERROR_PAUSE{1};
// HTTP/2: streams a client may open at once, and the size of one read.
inline constexpr std::uint32_t H2_MAX_CONCURRENT_STREAMS = 100;
inline constexpr std::size_t READ_CHUNK = 16 * 1024;

}  // namespace tessarn::http
