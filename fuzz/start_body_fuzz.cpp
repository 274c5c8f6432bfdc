// libFuzzer target for the start body decoder and the content-type gate.
// Besides looking for crashes, leaks and undefined behaviour under the
// sanitizers, it checks properties that hold for every input:
//   - a decoded body yields UTF-8 texts, and writing them back out as either
//     JSON form decodes to the same texts;
//   - a refusal is BodyNotDecodable with a cause ending in
//     " at line L column C" that lies inside the input;
//   - a string that is accepted where it is kept (as the path element) is
//     accepted where it is only skipped (as an ignored member's value).
// The input is also decoded as the value of an ignored member, to drive the
// skipping of arbitrary bytes.
// Build and run with fuzz/run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "service/hub/api/json_text.hpp"
#include "service/hub/api/media_type.hpp"
#include "service/hub/api/start_body.hpp"

namespace {

void fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "property violated: %s: %.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::variant<tessarn::StartParams, tessarn::RouteRefusal> decode(std::string body) {
    return tessarn::decode_start_body(std::nullopt, tessarn::RequestBody{std::move(body), std::nullopt});
}

void check_round_trip(const tessarn::StartParams& params) {
    if (!tessarn::is_valid_utf8(params.path) || !tessarn::is_valid_utf8(params.arg)) {
        fail("decoded text is not UTF-8", params.path + "|" + params.arg);
    }
    const std::string object = "{\"arg\":" + json_string(params.arg) + ",\"path\":" + json_string(params.path) + "}";
    const std::string array = "[" + json_string(params.path) + "," + json_string(params.arg) + "]";
    for (const std::string& body : {object, array}) {
        const auto again = decode(body);
        const auto* decoded = std::get_if<tessarn::StartParams>(&again);
        if (decoded == nullptr || !(*decoded == params)) fail("round trip", body);
    }
}

void check_refusal(const tessarn::RouteRefusal& refusal, std::string_view input) {
    if (refusal.kind != tessarn::RefusalKind::BodyNotDecodable) fail("refusal kind", refusal.cause);
    const std::string_view cause = refusal.cause;
    const std::size_t at = cause.rfind(" at line ");
    const std::size_t column_at = cause.rfind(" column ");
    if (at == std::string_view::npos || column_at == std::string_view::npos || at == 0 || column_at < at) {
        fail("cause without position", cause);
    }
    const unsigned long long line = std::strtoull(std::string(cause.substr(at + 9)).c_str(), nullptr, 10);
    const unsigned long long column = std::strtoull(std::string(cause.substr(column_at + 8)).c_str(), nullptr, 10);
    if (line == 0 || column > input.size()) fail("position outside the input", cause);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The same bytes as a content-type value.
    const bool json = tessarn::is_json_media_type(input);
    if (json && !tessarn::is_visible_ascii(input)) fail("gate passed bytes outside visible ASCII", input);

    const auto outcome = decode(std::string(input));
    if (const auto* params = std::get_if<tessarn::StartParams>(&outcome)) {
        check_round_trip(*params);
    } else {
        check_refusal(std::get<tessarn::RouteRefusal>(outcome), input);
    }

    const std::string skipped = "{\"x\":" + std::string(input) + ",\"path\":\"a\",\"arg\":\"b\"}";
    const auto skip_outcome = decode(skipped);
    if (const auto* refusal = std::get_if<tessarn::RouteRefusal>(&skip_outcome)) {
        check_refusal(*refusal, skipped);
        const std::string kept = "[" + std::string(input) + ",\"b\"]";
        if (std::holds_alternative<tessarn::StartParams>(decode(kept))) {
            fail("kept but not skipped", input);
        }
    }
    return 0;
}
