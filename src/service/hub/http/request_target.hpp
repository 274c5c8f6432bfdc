#pragma once

#include <string_view>

namespace tessarn::http {

// The path of a request target without its query, as sent (no decoding).
// An absolute-form target ("http://host/p?q") gives its path ("/p").
std::string_view request_path(std::string_view target);

}  // namespace tessarn::http
