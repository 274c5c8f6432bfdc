#pragma once

#include <string>

namespace tessarn {

// Why a route did not accept a request. Only these kinds exist; the reply for
// a request that every route refused is built from them by `combine` and
// `refusal_reply` (refusal_reply.hpp).
enum class RefusalKind {
    PathMismatch,            // 404, weakest: disappears in any combination
    WrongMethod,             // 405
    UnsupportedContentType,  // 415
    BodyUnreadable,          // 400, cause: the HTTP layer's read error
    BodyNotDecodable,        // 400, cause: the JSON reader's error text
};

struct RouteRefusal {
    RefusalKind kind;
    std::string cause;  // empty except for BodyUnreadable and BodyNotDecodable

    friend bool operator==(const RouteRefusal&, const RouteRefusal&) = default;
};

}  // namespace tessarn
