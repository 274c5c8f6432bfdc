#include "service/hub/api/start_body.hpp"

#include <string>
#include <utility>

#include "service/hub/api/json_error.hpp"
#include "service/hub/api/json_reader.hpp"
#include "service/hub/api/media_type.hpp"

namespace tessarn {

namespace {

// What the invalid-type and invalid-length texts say was expected.
constexpr std::string_view EXPECTED_STRING = "a string";
constexpr std::string_view EXPECTED_START_PARAMS = "struct StartParams";
constexpr std::string_view EXPECTED_TWO_ELEMENTS = "struct StartParams with 2 elements";

constexpr std::string_view PATH_FIELD = "path";
constexpr std::string_view ARG_FIELD = "arg";

using Decoded = std::variant<StartParams, JsonError>;

// Errors about fields and lengths are found between tokens. Their position
// is taken after the reader has closed the object or array as far as it can:
// whitespace and the closing bracket, if it comes next, are counted.
JsonError structure_error(JsonReader& reader, std::string message, char closing) {
    if (reader.peek_token() == closing) reader.consume();
    return JsonError{std::move(message), reader.offset()};
}

// A member value or array element that must be a string.
std::optional<JsonError> read_string_value(JsonReader& reader, std::string& out) {
    const auto next = reader.peek_token();
    if (!next) return reader.error_at_peek(json_message::EOF_WHILE_PARSING_VALUE);
    if (*next != '"') return reader.invalid_type(EXPECTED_STRING);
    reader.consume();
    std::string scratch;
    std::string_view text;
    if (auto error = reader.read_string(scratch, text)) return error;
    if (text.data() == scratch.data()) {
        out = std::move(scratch);
    } else {
        out.assign(text);
    }
    return std::nullopt;
}

// {"path": "...", "arg": "...", ...}: members in any order, other members
// skipped whatever their value, each field at most once.
Decoded read_object(JsonReader& reader) {
    reader.consume();  // '{'
    std::optional<std::string> path;
    std::optional<std::string> arg;
    std::string name_scratch;
    for (bool first = true;; first = false) {
        const auto next = reader.peek_token();
        if (!next) return reader.error_at_peek(json_message::EOF_WHILE_PARSING_OBJECT);
        if (*next == '}') break;
        if (first) {
            if (*next != '"') return reader.error_at_peek(json_message::KEY_MUST_BE_A_STRING);
        } else if (*next == ',') {
            reader.consume();
            const auto name_start = reader.peek_token();
            if (!name_start) return reader.error_at_peek(json_message::EOF_WHILE_PARSING_VALUE);
            if (*name_start == '}') return reader.error_at_peek(json_message::TRAILING_COMMA);
            if (*name_start != '"') return reader.error_at_peek(json_message::KEY_MUST_BE_A_STRING);
        } else {
            return reader.error_at_peek(json_message::EXPECTED_OBJECT_COMMA_OR_END);
        }

        reader.consume();  // the name's opening quote
        std::string_view name;
        if (auto error = reader.read_string(name_scratch, name)) return std::move(*error);
        std::optional<std::string>* field = nullptr;
        std::string_view field_name;
        if (name == PATH_FIELD) {
            field = &path;
            field_name = PATH_FIELD;
        } else if (name == ARG_FIELD) {
            field = &arg;
            field_name = ARG_FIELD;
        }
        // A repeated field is refused before its value is looked at.
        if (field != nullptr && field->has_value()) {
            return structure_error(reader, "duplicate field `" + std::string(field_name) + "`", '}');
        }
        if (auto error = reader.read_colon()) return std::move(*error);
        if (field == nullptr) {
            if (auto error = reader.skip_value()) return std::move(*error);
            continue;
        }
        std::string value;
        if (auto error = read_string_value(reader, value)) return std::move(*error);
        *field = std::move(value);
    }
    // Checked in declared order: a missing path is reported even if arg is
    // missing too.
    if (!path) return structure_error(reader, "missing field `path`", '}');
    if (!arg) return structure_error(reader, "missing field `arg`", '}');
    reader.consume();  // '}'
    return StartParams{std::move(*path), std::move(*arg)};
}

JsonError length_error(JsonReader& reader, int elements_read) {
    return structure_error(reader,
                           "invalid length " + std::to_string(elements_read) + ", expected " +
                               std::string(EXPECTED_TWO_ELEMENTS),
                           ']');
}

// ["<path>", "<arg>"]: exactly two strings.
Decoded read_array(JsonReader& reader) {
    reader.consume();  // '['
    StartParams params;

    auto next = reader.peek_token();
    if (!next) return reader.error_at_peek(json_message::EOF_WHILE_PARSING_LIST);
    if (*next == ']') return length_error(reader, 0);
    if (auto error = read_string_value(reader, params.path)) return std::move(*error);

    next = reader.peek_token();
    if (!next) return reader.error_at_peek(json_message::EOF_WHILE_PARSING_LIST);
    if (*next == ']') return length_error(reader, 1);
    if (*next != ',') return reader.error_at_peek(json_message::EXPECTED_LIST_COMMA_OR_END);
    reader.consume();
    next = reader.peek_token();
    if (!next) return reader.error_at_peek(json_message::EOF_WHILE_PARSING_VALUE);
    if (*next == ']') return reader.error_at_peek(json_message::TRAILING_COMMA);
    if (auto error = read_string_value(reader, params.arg)) return std::move(*error);

    next = reader.peek_token();
    if (!next) return reader.error_at_peek(json_message::EOF_WHILE_PARSING_LIST);
    if (*next == ']') {
        reader.consume();
        return params;
    }
    if (*next == ',') {
        reader.consume();
        // ", ]" is a trailing comma; anything else there is a third element.
        const bool closes = reader.peek_token() == ']';
        return reader.error_at_peek(closes ? json_message::TRAILING_COMMA
                                           : json_message::TRAILING_CHARACTERS);
    }
    return reader.error_at_peek(json_message::TRAILING_CHARACTERS);
}

Decoded decode_start_params(std::string_view text) {
    JsonReader reader(text);
    const auto first = reader.peek_token();
    if (!first) return reader.error_at_peek(json_message::EOF_WHILE_PARSING_VALUE);

    Decoded decoded;
    if (*first == '{') {
        decoded = read_object(reader);
    } else if (*first == '[') {
        decoded = read_array(reader);
    } else {
        return reader.invalid_type(EXPECTED_START_PARAMS);
    }
    if (std::holds_alternative<JsonError>(decoded)) return decoded;
    if (reader.peek_token()) return reader.error_at_peek(json_message::TRAILING_CHARACTERS);
    return decoded;
}

}  // namespace

std::variant<StartParams, RouteRefusal> decode_start_body(std::optional<std::string_view> content_type,
                                                          const RequestBody& body) {
    // Without a content-type header the body is taken to be JSON.
    if (content_type && !is_json_media_type(*content_type)) {
        return RouteRefusal{RefusalKind::UnsupportedContentType, {}};
    }
    if (body.read_error) return RouteRefusal{RefusalKind::BodyUnreadable, *body.read_error};

    auto decoded = decode_start_params(body.bytes);
    if (auto* error = std::get_if<JsonError>(&decoded)) {
        return RouteRefusal{RefusalKind::BodyNotDecodable, json_error_text(body.bytes, *error)};
    }
    return std::move(std::get<StartParams>(decoded));
}

}  // namespace tessarn
