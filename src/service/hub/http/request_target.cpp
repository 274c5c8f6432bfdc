/*
 * Cuts off the query and, for an absolute-form target, the scheme and authority. The result is a
 * view into the caller's string.
 */
#include "service/hub/http/request_target.hpp"

namespace tessarn::http {

std::string_view request_path(std::string_view target) {
    target = target.substr(0, target.find('?'));
    if (const auto scheme_end = target.find("://");
        scheme_end != std::string_view::npos && target.find('/') == scheme_end + 1) {
        const auto path_start = target.find('/', scheme_end + 3);
        return path_start == std::string_view::npos ? std::string_view("/") : target.substr(path_start);
    }
    return target;
}

}  // namespace tessarn::http
