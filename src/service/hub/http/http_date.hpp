#pragma once

#include <string_view>

namespace tessarn::http {

// The current time as an HTTP date ("Tue, 15 Dec 2026 11:27:05 GMT"),
// formatted at most once per second per thread. The view stays valid on the
// calling thread until its next call.
std::string_view http_date_now();

}  // namespace tessarn::http
