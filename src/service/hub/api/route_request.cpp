/*
 * Dispatches a request over a fixed table of four routes, after a browser check that answers on
 * its own. Each entry either handles the request through ControlWork and returns, or yields a
 * refusal. combine folds each refusal into those so far, and the result becomes the reply when no
 * entry accepts.
 */
#include "service/hub/api/route_request.hpp"

#include <optional>
#include <string_view>
#include <variant>

#include "service/hub/api/browser_guard.hpp"
#include "service/hub/api/refusal_reply.hpp"
#include "service/hub/api/start_body.hpp"

namespace tessarn {

namespace {

enum class Route { Ping, Start, Stop, Logs };

struct RouteEntry {
    Route route;
    std::string_view method;
    std::string_view segment;  // one path segment: never holds '/'
};

// The order decides only ties in combine, where the later refusal wins. Only Start can refuse with
// 415 or 400.
constexpr RouteEntry ROUTES[] = {
    {Route::Ping, "GET", "ping"},
    {Route::Start, "POST", "start"},
    {Route::Stop, "POST", "stop"},
    {Route::Logs, "GET", "logs"},
};

// Checked at compile time because first_segment never returns a '/', so an entry holding one could
// never match.
static_assert([] {
    for (const RouteEntry& entry : ROUTES) {
        if (entry.segment.find('/') != std::string_view::npos) return false;
    }
    return true;
}());

// The first segment of the path: from the start position (past a leading
// "/") up to the next "/". Only the first segment is ever checked, so the
// position never needs to advance past it.
std::string_view first_segment(std::string_view path) {
    // "/start/x" gives "start", while "/" and "" give "". "//ping" also gives "", since only one
    // leading slash is removed.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return path.substr(0, path.find('/'));
}

Reply text_reply(std::string body) { return Reply{200, TEXT_PLAIN_UTF8, std::move(body)}; }

}  // namespace

Reply route_request(const Request& request, ControlWork& work) {
    if (is_browser_request(request)) return browser_refusal_reply();

    const std::string_view segment = first_segment(request.path);
    std::optional<RouteRefusal> refused;
    for (const RouteEntry& entry : ROUTES) {
        std::optional<RouteRefusal> refusal;
        // The method is checked before the path. For a POST /start with an unsupported content
        // type, the table yields 405, 415, 404 and 405, which combine to 415.
        if (request.method != entry.method) {
            refusal = RouteRefusal{RefusalKind::WrongMethod, {}};
        } else if (segment != entry.segment) {
            refusal = RouteRefusal{RefusalKind::PathMismatch, {}};
        } else {
            switch (entry.route) {
                case Route::Ping:
                    return text_reply(std::string(work.expected_digest()));
                case Route::Start: {
                    auto decoded = decode_start_body(request.content_type, *request.body);
                    if (auto* params = std::get_if<StartParams>(&decoded)) {
                        return text_reply(work.start_program(*params));
                    }
                    refusal = std::get<RouteRefusal>(std::move(decoded));
                    break;
                }
                case Route::Stop:
                    return text_reply(work.stop_child());
                case Route::Logs: {
                    // Made like the others, then its content type replaced.
                    Reply reply = text_reply(work.logs_snapshot());
                    reply.content_type = TEXT_PLAIN;
                    return reply;
                }
            }
        }
        // Each path through the loop body that does not return sets refusal, and the table is not
        // empty, so refused is engaged at the final dereference.
        refused = refused ? combine(std::move(*refused), std::move(*refusal)) : std::move(*refusal);
    }
    return refusal_reply(*refused);
}

}  // namespace tessarn
