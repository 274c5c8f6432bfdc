/*
 * Runs each case loaded from a named fixture file through decode_start_body and compares the
 * outcome with the case's expectation text, whose part before the first tab is the verdict. OK
 * cases give path and arg as two tab-separated JSON string literals, and ERR cases give the cause
 * of a BodyNotDecodable refusal. printable and outcome_text only build the failure message.
 */
#include "unit/support/start_body_cases.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <variant>

#include "service/hub/api/start_body.hpp"
#include "unit/support/fixture_cases.hpp"

namespace tessarn::test {

namespace {

// Inputs longer than this are cut to this many bytes in messages, with the full byte count
// appended.
constexpr std::size_t SHOWN_INPUT_BYTES = 160;

// The input with non-printable bytes as \xNN, shortened for the message.
std::string printable(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < SHOWN_INPUT_BYTES; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Only bytes 0x20 through 0x7E pass through as-is; a newline byte 0x0A, for example,
        // becomes the four characters \x0a.
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        }
    }
    if (bytes.size() > SHOWN_INPUT_BYTES) out += "... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

std::string outcome_text(const std::variant<StartParams, RouteRefusal>& outcome) {
    if (const auto* params = std::get_if<StartParams>(&outcome)) {
        return "OK path=[" + printable(params->path) + "] arg=[" + printable(params->arg) + "]";
    }
    const auto& refusal = std::get<RouteRefusal>(outcome);
    // The refusal kind is printed as its integer enum value.
    return "refusal " + std::to_string(static_cast<int>(refusal.kind)) + ": " + refusal.cause;
}

}  // namespace

void check_start_body_cases(std::string_view file_name) {
    const auto cases = load_fixture_cases(file_name);
    ASSERT_FALSE(cases.empty()) << file_name;
    for (const auto& c : cases) {
        const auto outcome = decode_start_body(std::nullopt, RequestBody{c.input, std::nullopt});
        // With no tab, find returns npos, so both verdict and rest span the whole expectation
        // text, since npos + 1 wraps to 0.
        const std::size_t tab = c.expect.find('\t');
        const std::string_view verdict = std::string_view(c.expect).substr(0, tab);
        const std::string_view rest = std::string_view(c.expect).substr(tab + 1);
        bool matches = false;
        if (verdict == "OK") {
            const std::size_t second = rest.find('\t');
            // The path is the text before the second tab, and arg is the text after it.
            const StartParams expected{decode_json_string_literal(rest.substr(0, second)),
                                       decode_json_string_literal(rest.substr(second + 1))};
            matches = outcome == std::variant<StartParams, RouteRefusal>(expected);
        } else if (verdict == "ERR") {
            matches = outcome == std::variant<StartParams, RouteRefusal>(
                                     RouteRefusal{RefusalKind::BodyNotDecodable, std::string(rest)});
        } else {
            ADD_FAILURE() << file_name << ":" << c.line << ": unknown expectation " << c.expect;
            // Skipping the match check keeps an unknown verdict to a single failure.
            continue;
        }
        EXPECT_TRUE(matches) << file_name << ":" << c.line << " " << c.source << "\n  input:    "
                             << printable(c.input) << "\n  expected: " << printable(c.expect)
                             << "\n  actual:   " << outcome_text(outcome);
    }
}

}  // namespace tessarn::test
