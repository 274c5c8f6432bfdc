#pragma once

#include <optional>
#include <string_view>

namespace tessarn {

// A parsed media type: type "/" subtype, an optional "+" suffix and optional
// ";" parameters (checked for syntax, then ignored). The views point into the
// parsed header value and keep its letter case.
struct MediaType {
    std::string_view type;
    std::string_view subtype;
    std::optional<std::string_view> suffix;
};

// True if every byte of a header value is visible ASCII (0x20..0x7E) or a tab.
bool is_visible_ascii(std::string_view header_value) noexcept;

// Parses a Content-Type value; nullopt if it is not a media type.
//
// Grammar (no white space around "/", before ";" or around "="):
//   media-type = "*/*" | token "/" subtype [";" params]
//   subtype    = name ["+" suffix]      -- the subtype ends at the first "+";
//                                          the suffix has no "+" and may be empty
//   params     = param *(";" param) [";"]
//   param      = *SP token "=" (token | quoted)
//   quoted     = DQUOTE 1*qchar DQUOTE *SP   -- qchar: 0x20..0x7E; no escapes, and
//                                               a quote right after the opening one is
//                                               content, not the end
// with token characters as in HTTP (letters, digits, !#$%&'*+-.^_`|~).
std::optional<MediaType> parse_media_type(std::string_view value) noexcept;

// The start body's content-type gate: the value passes if it is visible
// ASCII and a media type whose type is "application" and whose subtype is
// "json", compared without regard to letter case (parameters and a suffix
// allowed: "application/json+x; charset=utf-8" passes).
bool is_json_media_type(std::string_view header_value) noexcept;

}  // namespace tessarn
