#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "service/hub/api/json_error.hpp"

namespace tessarn {

// A forward-only cursor over one JSON text (RFC 8259), with the building
// blocks of a typed decoder: tokens are peeked and consumed one at a time,
// strings that are kept are fully checked and unescaped, and values that are
// not kept are skipped with a lighter check. Every failure is a JsonError
// whose stop offset follows the reader's rules (see json_error.hpp).
//
// The reader views the caller's bytes and never copies them; the viewed
// buffer must outlive the reader. Nothing is recursive, so the nesting depth
// of skipped values is bounded only by memory (one bit per open level).
// Not thread-safe; one reader serves one decoding.
class JsonReader {
public:
    explicit JsonReader(std::string_view input) noexcept : input_(input) {}

    std::string_view input() const noexcept { return input_; }
    // Bytes consumed so far.
    std::size_t offset() const noexcept { return pos_; }

    // Skips whitespace (space, tab, line feed, carriage return) and returns
    // the next byte without consuming it, or nullopt at the end of the input.
    std::optional<char> peek_token() noexcept;
    // Consumes the byte that peek_token returned.
    void consume() noexcept { ++pos_; }

    // An error that stops where the reader is.
    JsonError error_here(std::string_view message) const;
    // An error that stops after the next byte (the one peek_token returned),
    // or at the end of the input if there is none.
    JsonError error_at_peek(std::string_view message) const;

    // Reads the rest of a string whose opening quote was just consumed, and
    // its closing quote. Escapes are decoded (a surrogate pair into one code
    // point; a lone surrogate is an error), raw control characters are
    // errors, and the result must be valid UTF-8 (checked when the closing
    // quote is reached). On success `text` views either the input (no escape
    // in the string) or `scratch`, which is overwritten.
    std::optional<JsonError> read_string(std::string& scratch, std::string_view& text);

    // Skips the rest of a string whose opening quote was just consumed,
    // checking only for raw control characters and the escape syntax
    // (including four hex digits after \u), not UTF-8 or surrogate pairing.
    std::optional<JsonError> skip_string();

    // Skips one value of any shape: the structure, literals, number syntax
    // and strings as skip_string checks them. Whitespace before the value is
    // skipped too.
    std::optional<JsonError> skip_value();

    // ":" between a member name and its value, after optional whitespace.
    std::optional<JsonError> read_colon();

    // The error for a value that is not of the expected type, `expected`
    // naming what was expected ("a string"). Reads the value at the cursor as
    // far as needed to describe it: scalars in full (so that a malformed one
    // gives its own syntax error instead), arrays and objects not at all.
    JsonError invalid_type(std::string_view expected);

private:
    std::optional<JsonError> read_escape(std::string& out);
    std::optional<JsonError> read_unicode_escape(std::string& out);
    std::optional<JsonError> skip_escape();
    std::optional<JsonError> read_hex4(unsigned& value);
    std::optional<JsonError> read_literal_rest(std::string_view rest);

    std::string_view input_;
    std::size_t pos_ = 0;
};

}  // namespace tessarn
