#include "service/hub/api/json_reader.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "service/hub/api/json_number.hpp"
#include "service/hub/api/json_text.hpp"

namespace tessarn {

namespace {

constexpr std::uint64_t ONES = 0x0101010101010101ULL;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;
constexpr std::size_t WORD = sizeof(std::uint64_t);
constexpr std::size_t HEX_ESCAPE_DIGITS = 4;

bool is_string_special(unsigned char c) { return c == '"' || c == '\\' || c < 0x20; }

// Index of the first byte at or after `pos` that ends a run of plain string
// content ('"', '\\' or a control character below 0x20), or input.size().
// Eight bytes per step: strings are where large bodies spend their bytes.
std::size_t find_string_special(std::string_view input, std::size_t pos) {
    const char* const data = input.data();
    const std::size_t size = input.size();
    while (size - pos >= WORD) {
        std::uint64_t word;
        std::memcpy(&word, data + pos, WORD);
        const std::uint64_t quote = word ^ (ONES * '"');
        const std::uint64_t backslash = word ^ (ONES * '\\');
        // A byte's high bit is set in `hits` if the byte is a quote, a
        // backslash or below 0x20. Borrows can only mark bytes above a real
        // hit, so the lowest marked byte is always a real one.
        const std::uint64_t hits = (((quote - ONES) & ~quote) | ((backslash - ONES) & ~backslash) |
                                    ((word - ONES * 0x20) & ~word)) &
                                   HIGH_BITS;
        if (hits != 0) {
            if constexpr (std::endian::native == std::endian::little) {
                return pos + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
            } else {
                break;  // the byte loop below finds it
            }
        }
        pos += WORD;
    }
    while (pos < size && !is_string_special(static_cast<unsigned char>(data[pos]))) ++pos;
    return pos;
}

constexpr std::string_view NULL_LITERAL = "null";
constexpr std::string_view TRUE_LITERAL = "true";
constexpr std::string_view FALSE_LITERAL = "false";

// A byte loop the compiler unrolls for these short literals; cheaper than a
// library comparison per token.
bool has_literal_at(std::string_view input, std::size_t pos, std::string_view literal) {
    if (input.size() - pos < literal.size()) return false;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (input[pos + i] != literal[i]) return false;
    }
    return true;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The open arrays and objects of a skipped value, one bit per level (set for
// an object). Grows on the heap, so depth costs memory, never stack.
class NestingStack {
public:
    bool empty() const { return depth_ == 0; }
    void push(bool is_object) {
        if (depth_ / 64 == bits_.size()) bits_.push_back(0);
        const std::uint64_t mask = std::uint64_t{1} << (depth_ % 64);
        if (is_object) {
            bits_[depth_ / 64] |= mask;
        } else {
            bits_[depth_ / 64] &= ~mask;
        }
        ++depth_;
    }
    void pop() { --depth_; }
    bool top_is_object() const {
        const std::size_t i = depth_ - 1;
        return ((bits_[i / 64] >> (i % 64)) & 1) != 0;
    }

private:
    std::vector<std::uint64_t> bits_;
    std::size_t depth_ = 0;
};

}  // namespace

std::optional<char> JsonReader::peek_token() noexcept {
    // A local cursor: stores to pos_ could alias the bytes being read, which
    // would force a store and reload per byte.
    std::size_t pos = pos_;
    const std::size_t size = input_.size();
    for (; pos < size; ++pos) {
        const char c = input_[pos];
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
            pos_ = pos;
            return c;
        }
    }
    pos_ = pos;
    return std::nullopt;
}

JsonError JsonReader::error_here(std::string_view message) const {
    return JsonError{std::string(message), pos_};
}

JsonError JsonReader::error_at_peek(std::string_view message) const {
    return JsonError{std::string(message), pos_ < input_.size() ? pos_ + 1 : input_.size()};
}

std::optional<JsonError> JsonReader::read_string(std::string& scratch, std::string_view& text) {
    scratch.clear();
    bool escaped = false;
    bool valid_utf8 = true;
    std::size_t run_start = pos_;
    for (;;) {
        pos_ = find_string_special(input_, pos_);
        if (pos_ == input_.size()) return error_here(json_message::EOF_WHILE_PARSING_STRING);
        // Escapes always produce whole UTF-8 sequences, so checking each raw
        // run on its own is the same as checking the decoded string. An
        // invalid string is only reported at its closing quote: a later
        // escape or control error wins.
        const std::string_view run = input_.substr(run_start, pos_ - run_start);
        if (valid_utf8 && !is_valid_utf8(run)) valid_utf8 = false;
        const char c = input_[pos_];
        if (c == '"') {
            ++pos_;
            if (!valid_utf8) return error_here(json_message::INVALID_UNICODE_CODE_POINT);
            if (escaped) {
                scratch.append(run);
                text = scratch;
            } else {
                text = run;
            }
            return std::nullopt;
        }
        if (c == '\\') {
            scratch.append(run);
            escaped = true;
            ++pos_;
            if (auto error = read_escape(scratch)) return error;
            run_start = pos_;
            continue;
        }
        ++pos_;  // the control character counts for a string that is kept
        return error_here(json_message::CONTROL_CHARACTER_IN_STRING);
    }
}

std::optional<JsonError> JsonReader::skip_string() {
    for (;;) {
        pos_ = find_string_special(input_, pos_);
        if (pos_ == input_.size()) return error_here(json_message::EOF_WHILE_PARSING_STRING);
        const char c = input_[pos_];
        if (c == '"') {
            ++pos_;
            return std::nullopt;
        }
        if (c == '\\') {
            ++pos_;
            if (auto error = skip_escape()) return error;
            continue;
        }
        // A skipped string stops before the control character.
        return error_here(json_message::CONTROL_CHARACTER_IN_STRING);
    }
}

std::optional<JsonError> JsonReader::read_escape(std::string& out) {
    if (pos_ == input_.size()) return error_here(json_message::EOF_WHILE_PARSING_STRING);
    switch (input_[pos_++]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': return read_unicode_escape(out);
        default: return error_here(json_message::INVALID_ESCAPE);
    }
    return std::nullopt;
}

std::optional<JsonError> JsonReader::read_unicode_escape(std::string& out) {
    unsigned unit = 0;
    if (auto error = read_hex4(unit)) return error;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return error_here(json_message::LONE_LEADING_SURROGATE);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // A leading surrogate must be followed at once by \u and a trailing
        // one; the byte that breaks the pair is counted.
        for (const char expected : {'\\', 'u'}) {
            if (pos_ == input_.size()) return error_here(json_message::EOF_WHILE_PARSING_STRING);
            if (input_[pos_++] != expected) {
                return error_here(json_message::UNEXPECTED_END_OF_HEX_ESCAPE);
            }
        }
        unsigned trailing = 0;
        if (auto error = read_hex4(trailing)) return error;
        if (trailing < 0xDC00 || trailing > 0xDFFF) {
            return error_here(json_message::LONE_LEADING_SURROGATE);
        }
        unit = 0x10000 + ((unit - 0xD800) << 10) + (trailing - 0xDC00);
    }
    append_utf8(out, static_cast<char32_t>(unit));
    return std::nullopt;
}

std::optional<JsonError> JsonReader::skip_escape() {
    if (pos_ == input_.size()) return error_here(json_message::EOF_WHILE_PARSING_STRING);
    switch (input_[pos_++]) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
            return std::nullopt;
        case 'u': {
            unsigned ignored = 0;
            return read_hex4(ignored);
        }
        default:
            return error_here(json_message::INVALID_ESCAPE);
    }
}

std::optional<JsonError> JsonReader::read_hex4(unsigned& value) {
    // Fewer than four bytes left in the whole input is the end of the string,
    // whatever those bytes are.
    if (input_.size() - pos_ < HEX_ESCAPE_DIGITS) {
        pos_ = input_.size();
        return error_here(json_message::EOF_WHILE_PARSING_STRING);
    }
    value = 0;
    for (std::size_t i = 0; i < HEX_ESCAPE_DIGITS; ++i) {
        const int digit = hex_value(input_[pos_++]);
        if (digit < 0) return error_here(json_message::INVALID_ESCAPE);
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return std::nullopt;
}

std::optional<JsonError> JsonReader::read_literal_rest(std::string_view rest) {
    for (const char expected : rest) {
        if (pos_ == input_.size()) return error_here(json_message::EOF_WHILE_PARSING_VALUE);
        if (input_[pos_++] != expected) return error_here(json_message::EXPECTED_IDENT);
    }
    return std::nullopt;
}

std::optional<JsonError> JsonReader::skip_value() {
    // The bulk of a large body is usually a skipped value, so this loop keeps
    // its cursor in a local and takes the common forms (plain strings, well
    // formed literals) inline. Anything unusual is handed to the exact
    // member routines, which also produce the errors; pos_ is synchronised
    // around every such call.
    const char* const data = input_.data();
    const std::size_t size = input_.size();
    std::size_t pos = pos_;
    const auto next_token = [&]() -> int {
        for (; pos < size; ++pos) {
            const char c = data[pos];
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
        }
        return -1;
    };
    const auto fail_at_peek = [&](std::string_view message) {
        pos_ = pos;
        return error_at_peek(message);
    };
    const auto delegate = [&](auto&& step) {
        pos_ = pos;
        auto error = step();
        pos = pos_;
        return error;
    };
    // A string (value or member name) whose opening quote is at `pos`: a
    // plain one is stepped over inline, anything else goes to skip_string.
    const auto skip_quoted = [&]() -> std::optional<JsonError> {
        const std::size_t end = find_string_special(input_, pos + 1);
        if (end < size && data[end] == '"') {
            pos = end + 1;
            return std::nullopt;
        }
        pos = end;
        return delegate([&] { return skip_string(); });
    };

    NestingStack open;
    for (;;) {
        // A value starts here.
        const int first = next_token();
        bool after_value = true;
        switch (first) {
            case -1:
                return fail_at_peek(json_message::EOF_WHILE_PARSING_VALUE);
            case '[':
            case '{':
                open.push(first == '{');
                ++pos;
                after_value = false;
                break;
            case '"':
                if (auto error = skip_quoted()) return error;
                break;
            case 'n':
            case 't':
            case 'f': {
                const std::string_view literal = first == 'n' ? NULL_LITERAL : first == 't' ? TRUE_LITERAL : FALSE_LITERAL;
                if (has_literal_at(input_, pos, literal)) {
                    pos += literal.size();
                } else if (auto error = delegate([&] {
                               consume();
                               return read_literal_rest(literal.substr(1));
                           })) {
                    return error;
                }
                break;
            }
            default:
                if (first == '-' || (first >= '0' && first <= '9')) {
                    if (auto error = skip_json_number(input_, pos)) {
                        pos_ = pos;
                        return error;
                    }
                } else {
                    return fail_at_peek(json_message::EXPECTED_VALUE);
                }
                break;
        }
        if (after_value && open.empty()) {
            pos_ = pos;
            return std::nullopt;
        }

        // Close finished levels until a ',' or the first element of a level
        // that was just opened. A ',' directly before a closing bracket is
        // then met as a missing value or member name.
        for (;;) {
            const bool in_object = open.top_is_object();
            const int next = next_token();
            if (next < 0) {
                return fail_at_peek(in_object ? json_message::EOF_WHILE_PARSING_OBJECT
                                              : json_message::EOF_WHILE_PARSING_LIST);
            }
            if (next == ',' && after_value) {
                ++pos;
                break;
            }
            if (next == (in_object ? '}' : ']')) {
                ++pos;
                open.pop();
                if (open.empty()) {
                    pos_ = pos;
                    return std::nullopt;
                }
                after_value = true;
                continue;
            }
            if (after_value) {
                return fail_at_peek(in_object ? json_message::EXPECTED_OBJECT_COMMA_OR_END
                                              : json_message::EXPECTED_LIST_COMMA_OR_END);
            }
            break;
        }

        if (open.top_is_object()) {
            const int quote = next_token();
            if (quote < 0) return fail_at_peek(json_message::EOF_WHILE_PARSING_OBJECT);
            if (quote != '"') return fail_at_peek(json_message::KEY_MUST_BE_A_STRING);
            if (auto error = skip_quoted()) return error;
            const int colon = next_token();
            if (colon < 0) return fail_at_peek(json_message::EOF_WHILE_PARSING_OBJECT);
            if (colon != ':') return fail_at_peek(json_message::EXPECTED_COLON);
            ++pos;
        }
    }
}

std::optional<JsonError> JsonReader::read_colon() {
    const auto next = peek_token();
    if (!next) return error_at_peek(json_message::EOF_WHILE_PARSING_OBJECT);
    if (*next != ':') return error_at_peek(json_message::EXPECTED_COLON);
    consume();
    return std::nullopt;
}

JsonError JsonReader::invalid_type(std::string_view expected) {
    const auto first = peek_token();
    if (!first) return error_at_peek(json_message::EOF_WHILE_PARSING_VALUE);
    std::string found;
    switch (*first) {
        case 'n':
            consume();
            if (auto error = read_literal_rest(NULL_LITERAL.substr(1))) return *error;
            found = "null";
            break;
        case 't':
            consume();
            if (auto error = read_literal_rest(TRUE_LITERAL.substr(1))) return *error;
            found = "boolean `true`";
            break;
        case 'f':
            consume();
            if (auto error = read_literal_rest(FALSE_LITERAL.substr(1))) return *error;
            found = "boolean `false`";
            break;
        case '-': case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9': {
            auto number = read_json_number(input_, pos_);
            if (auto* error = std::get_if<JsonError>(&number)) return std::move(*error);
            found = describe_json_number(std::get<JsonNumber>(number));
            break;
        }
        case '"': {
            consume();
            std::string scratch;
            std::string_view text;
            if (auto error = read_string(scratch, text)) return *error;
            found = "string " + quote_for_message(text);
            break;
        }
        case '[': found = "sequence"; break;
        case '{': found = "map"; break;
        default: return error_at_peek(json_message::EXPECTED_VALUE);
    }
    std::string message = "invalid type: ";
    message += found;
    message += ", expected ";
    message += expected;
    return JsonError{std::move(message), pos_};
}

}  // namespace tessarn
