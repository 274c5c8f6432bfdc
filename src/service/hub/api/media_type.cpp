/*
 * Checks Content-Type values in one forward scan. parse_media_type splits the type, subtype and
 * optional suffix into views of the input. It hands anything after the first ';' of the subtype to
 * parameters_are_valid, which only checks syntax. is_json_media_type runs the visible-ASCII test,
 * then the parse, then an ASCII case-insensitive comparison. The returned views are valid only
 * while the parsed value is.
 */
#include "service/hub/api/media_type.hpp"

#include <cstddef>

namespace tessarn {

namespace {

constexpr std::string_view ANY_MEDIA_TYPE = "*/*";

// The HTTP token characters. '/', ';', '=', '"' and space are not among them, and that is what
// ends names in the scanners below.
bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!': case '#': case '$': case '%': case '&': case '\'': case '*':
        case '+': case '-': case '.': case '^': case '_': case '`': case '|': case '~':
            return true;
        default:
            return false;
    }
}

// Characters allowed between the quotes of a parameter value: visible ASCII
// and space. A backslash is an ordinary character here (no quoted pairs).
bool is_quoted_char(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte != 0x7F && byte < 0x80;
}

// Case folding covers ASCII letters only; every other byte must match exactly.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Checks the parameters that follow the ';' at `semicolon`.
bool parameters_are_valid(std::string_view value, std::size_t semicolon) {
    // Succeeds at the end of the value wherever a parameter is complete or none was begun. "a/b;",
    // "a/b; " and "a/b;x=" pass, while "a/b;x" fails for lack of '='.
    const std::size_t size = value.size();
    std::size_t start = semicolon + 1;  // first byte of the current name or value
    std::size_t i = start;
    while (start < size) {
        // The name; spaces are allowed only before it.
        bool have_name = false;
        while (!have_name) {
            if (i == size) return false;
            const char c = value[i];
            // Spaces are skipped by moving start along with i. A space after a name byte therefore
            // reaches the token test and fails.
            if (c == ' ' && i == start) {
                start = ++i;
                if (start == size) return true;
            } else if (c == '=' && i > start) {
                start = ++i;
                have_name = true;
            } else if (is_token_char(c)) {
                ++i;
            } else {
                return false;
            }
        }

        // The value: a token, possibly empty at the very end, or a quoted
        // string followed by optional spaces.
        if (i < size && value[i] == '"') {
            start = ++i;
            for (;; ++i) {
                if (i == size) return false;
                const char c = value[i];
                // The i > start test makes a quote right after the opening one part of the
                // content. So x="" runs off the end and fails, while x=""" has the value ".
                if (c == '"' && i > start) break;
                if (!is_quoted_char(c)) return false;
            }
            ++i;
            // After the closing quote only spaces may come before the next ';' or the end.
            for (;;) {
                if (i == size) return true;
                const char c = value[i++];
                if (c == ';') break;
                if (c != ' ') return false;
            }
            start = i;
            continue;
        }
        for (;; ++i) {
            if (i == size) return true;
            const char c = value[i];
            // A ';' right after '=' is not a token character, so an empty token value is accepted
            // only at the very end.
            if (c == ';' && i > start) break;
            if (!is_token_char(c)) return false;
        }
        // A trailing ';' leaves start equal to size, which ends the outer loop with success.
        start = ++i;
    }
    return true;
}

}  // namespace

bool is_visible_ascii(std::string_view header_value) noexcept {
    for (const char c : header_value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
    }
    return true;
}

std::optional<MediaType> parse_media_type(std::string_view value) noexcept {
    if (value == ANY_MEDIA_TYPE) return MediaType{"*", "*", std::nullopt};

    const std::size_t size = value.size();
    std::size_t i = 0;
    while (i < size && value[i] != '/' && is_token_char(value[i])) ++i;
    if (i == 0 || i == size || value[i] != '/') return std::nullopt;
    const std::size_t slash = i++;

    const std::size_t subtype_start = i;
    std::size_t plus = std::string_view::npos;
    for (; i < size; ++i) {
        const char c = value[i];
        // ';' and '+' separate only after the first subtype byte. A leading ';' fails as a
        // non-token, but a leading '+' is kept, so "a/+json" has subtype "+json" and no suffix.
        if (c == ';' && i > subtype_start) break;
        if (c == '+' && i > subtype_start) {
            if (plus != std::string_view::npos) return std::nullopt;  // a "+" in the suffix
            plus = i;
        } else if (!is_token_char(c)) {
            return std::nullopt;
        }
    }
    const std::size_t subtype_end = i;
    // Only "type/" with nothing after the slash gets here, since a leading ';' has already failed.
    if (subtype_end == subtype_start) return std::nullopt;
    // i < size means the loop stopped at a ';', and i is that semicolon.
    if (i < size && !parameters_are_valid(value, i)) return std::nullopt;

    MediaType media_type;
    media_type.type = value.substr(0, slash);
    if (plus == std::string_view::npos) {
        media_type.subtype = value.substr(subtype_start, subtype_end - subtype_start);
    } else {
        media_type.subtype = value.substr(subtype_start, plus - subtype_start);
        // The suffix may be empty: "a/b+" gives subtype "b" and suffix "".
        media_type.suffix = value.substr(plus + 1, subtype_end - plus - 1);
    }
    return media_type;
}

bool is_json_media_type(std::string_view header_value) noexcept {
    if (!is_visible_ascii(header_value)) return false;
    // Neither the suffix nor the parameters are examined. "application/json+x" passes, but
    // "application/vnd+json" fails because its subtype is "vnd".
    const auto media_type = parse_media_type(header_value);
    return media_type && equals_ignoring_case(media_type->type, "application") &&
           equals_ignoring_case(media_type->subtype, "json");
}

}  // namespace tessarn
