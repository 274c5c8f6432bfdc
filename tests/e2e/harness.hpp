#pragma once

// End-to-end harness: a real HTTP client (libcurl) talking to the running
// service on 127.0.0.1:47890 over real sockets. The target is chosen by the
// environment variable TESSARN_E2E_TARGET:
//   native (default)  the harness starts build/native/bin/TessarnHelperService
//                     itself and ends it after the suite;
//   wine              the Windows build already runs as the installed service
//                     under Wine (tests/e2e/wine/service_test setup); the
//                     harness only waits for it.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessarn::e2e {

enum class Protocol { Http10, Http11, H2c };

inline constexpr Protocol ALL_PROTOCOLS[] = {Protocol::Http10, Protocol::Http11, Protocol::H2c};

const char* protocol_name(Protocol protocol);

struct HttpReply {
    long status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // names as received
    std::string body;
    std::string error;  // libcurl's text when the transfer failed

    // The values of every header with this name (compared case-insensitively).
    std::vector<std::string> header_values(const std::string& name) const;
};

struct HttpRequest {
    std::string method = "GET";
    std::string path = "/ping";
    std::optional<std::string> body;       // sent with content-length
    std::vector<std::string> headers;      // raw "Name: value" lines
    bool chunked = false;                  // send the body with chunked coding
};

// One request on a new connection.
HttpReply send(Protocol protocol, const HttpRequest& request);

// Raw bytes over one TCP connection: writes `bytes`, then reads until the
// peer closes or `idle` passes without data.
std::string exchange_raw(const std::string& bytes,
                         std::chrono::milliseconds idle = std::chrono::milliseconds(2000));

// True on the Wine target.
bool on_wine();

// A path of this machine as the service sees it (Z:\... under Wine).
std::string service_path(const std::filesystem::path& host_path);

// The demo child program of the target's build, as a path of this machine.
std::filesystem::path demo_program();

// The digest the service was built with (the SHA-256 of demo_program()).
std::string expected_digest();

// A fresh directory for a test's files.
std::filesystem::path scratch_directory(const std::string& name);

// JSON text of a start body {"path":...,"arg":...}.
std::string start_body(const std::string& path, const std::string& arg);

// Polls GET /logs until `predicate(body)` holds or `limit` passes; returns the
// last body. Generous limits: this waits for a child, not for speed.
template <typename Predicate>
std::string wait_for_logs(Predicate predicate,
                          std::chrono::milliseconds limit = std::chrono::seconds(30));
std::string logs_text();
void pause_briefly();

template <typename Predicate>
std::string wait_for_logs(Predicate predicate, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string text = logs_text();
    while (!predicate(text) && std::chrono::steady_clock::now() < deadline) {
        pause_briefly();
        text = logs_text();
    }
    return text;
}

}  // namespace tessarn::e2e
