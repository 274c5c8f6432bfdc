/*
 * Maps refusal kinds to statuses and reply bodies, and folds the refusals of several routes into
 * one through combine.
 */
#include "service/hub/api/refusal_reply.hpp"

#include <utility>

namespace tessarn {

unsigned refusal_status(RefusalKind kind) {
    switch (kind) {
        case RefusalKind::PathMismatch: return 404;
        case RefusalKind::WrongMethod: return 405;
        case RefusalKind::UnsupportedContentType: return 415;
        case RefusalKind::BodyUnreadable:
        case RefusalKind::BodyNotDecodable: return 400;
    }
    return 500;  // unreachable: every kind is listed above
}

// a is the later status and b the earlier. With an earlier 415 and a later 400, a < b keeps the
// 415. Two 400s keep the later one, along with its cause.
RouteRefusal combine(RouteRefusal earlier, RouteRefusal later) {
    const unsigned a = refusal_status(later.kind);
    const unsigned b = refusal_status(earlier.kind);
    // Tested before a == 404, so when both are 404 the later one is returned.
    if (b == 404) return later;
    if (a == 404) return earlier;
    if (b == 405) return later;
    if (a == 405) return earlier;
    if (a < b) return earlier;
    return later;
}

Reply refusal_reply(const RouteRefusal& refusal) {
    Reply reply;
    reply.status = refusal_status(refusal.kind);
    switch (refusal.kind) {
        case RefusalKind::PathMismatch:
            return reply;  // bare 404: no content type, empty body
        case RefusalKind::WrongMethod:
            reply.body = "HTTP method not allowed";
            break;
        case RefusalKind::UnsupportedContentType:
            reply.body = "The request's content-type is not supported";
            break;
        case RefusalKind::BodyUnreadable:
            reply.body = "Request body read error: " + refusal.cause;
            break;
        case RefusalKind::BodyNotDecodable:
            reply.body = "Request body deserialize error: " + refusal.cause;
            break;
    }
    // Reached by every kind except PathMismatch, which returned above.
    reply.content_type = TEXT_PLAIN_UTF8;
    return reply;
}

}  // namespace tessarn
