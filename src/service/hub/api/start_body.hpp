#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "service/hub/api/request.hpp"
#include "service/hub/api/route_refusal.hpp"
#include "service/hub/api/start_params.hpp"

namespace tessarn {

// The body checks of the "start" route, in order: the content-type gate
// (UnsupportedContentType), the body read (BodyUnreadable with the HTTP
// layer's text) and the JSON decoding (BodyNotDecodable with the reader's
// error text, position included).
std::variant<StartParams, RouteRefusal> decode_start_body(
    std::optional<std::string_view> content_type, const RequestBody& body);

}  // namespace tessarn
