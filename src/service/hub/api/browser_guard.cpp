/*
 * Classifies a request as browser-sent from its Origin, Sec-Fetch-Site and Host values, checked in
 * that order, and supplies the plain-text 403 reply for such requests.
 */
#include "service/hub/api/browser_guard.hpp"

#include <array>
#include <string_view>

namespace tessarn {

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII A-Z are folded, since adding 32 maps 'A' to 'a'; every other byte must match
        // exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool is_own_authority(std::string_view host) {
    // The port 47890 is LISTEN_PORT. With case ignored, "LOCALHOST:47890" also matches.
    constexpr std::array<std::string_view, 4> accepted = {
        "127.0.0.1", "127.0.0.1:47890", "localhost", "localhost:47890"};
    for (std::string_view name : accepted) {
        if (equals_ignoring_case(host, name)) return true;
    }
    return false;
}

}  // namespace

bool is_browser_request(const Request& request) {
    if (request.origin) return true;
    // A missing header passes, and so does "none" in any case.
    if (request.sec_fetch_site && !equals_ignoring_case(*request.sec_fetch_site, "none")) return true;
    // A request with no Host at all passes; only a present Host outside the list is refused.
    if (request.host && !is_own_authority(*request.host)) return true;
    return false;
}

Reply browser_refusal_reply() { return Reply{403, TEXT_PLAIN_UTF8, "Forbidden"}; }

}  // namespace tessarn
