#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessarn {

// The request body as the HTTP layer delivered it: every byte, decoded from
// its framing, or the reason it could not be received completely.
struct RequestBody {
    std::string bytes;
    std::optional<std::string> read_error;
};

// One request, independent of the protocol that carried it. The views point
// into storage owned by the transport session and stay valid for the whole
// (synchronous) routing of the request.
struct Request {
    std::string_view method;                     // as parsed: "GET", "HEAD", ...
    std::string_view path;                       // target without its query, as sent
    std::optional<std::string_view> content_type;
    std::optional<std::string_view> host;        // Host, or :authority on HTTP/2
    std::optional<std::string_view> origin;
    std::optional<std::string_view> sec_fetch_site;
    const RequestBody* body = nullptr;           // never null while routing
};

// One reply. `content_type` is absent only for the bare 404 of a path
// mismatch; the transport adds date and (on HTTP/1) content-length itself.
struct Reply {
    unsigned status = 200;
    std::optional<std::string_view> content_type;  // always a static literal
    std::string body;
};

inline constexpr std::string_view TEXT_PLAIN_UTF8 = "text/plain; charset=utf-8";
inline constexpr std::string_view TEXT_PLAIN = "text/plain";

}  // namespace tessarn
