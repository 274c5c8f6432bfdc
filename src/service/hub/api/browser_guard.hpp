#pragma once

#include "service/hub/api/request.hpp"

namespace tessarn {

// True for a request a web browser sent on behalf of a page: it carries an
// Origin, a Sec-Fetch-Site other than "none", or a Host / :authority that is
// not this loopback endpoint (DNS rebinding). Such requests are answered 403
// before routing, because a page can POST to 127.0.0.1 without a preflight
// and a rebound name can read the replies. Native clients send none of these.
bool is_browser_request(const Request& request);

// The 403 reply for such a request.
Reply browser_refusal_reply();

}  // namespace tessarn
