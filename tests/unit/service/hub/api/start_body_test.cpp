/*
 * Tests decode_start_body, which turns an optional content type and a RequestBody into either
 * StartParams or a RouteRefusal. The checks run in order. A content type that is present must pass
 * the JSON gate, then a recorded read error refuses the body, and only then are the bytes decoded.
 * The body may be an object with path and arg or a two-element array. outcome_text renders each
 * outcome as text so every expectation compares strings. A decode error carries the reader's
 * message with the line and column where it stopped.
 */
#include "service/hub/api/start_body.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "unit/support/start_body_cases.hpp"

namespace tessarn {
namespace {

// Outcomes are compared as text so that a failure shows both sides.
std::string outcome_text(const std::variant<StartParams, RouteRefusal>& outcome) {
    if (const auto* params = std::get_if<StartParams>(&outcome)) {
        return "params [" + params->path + "] [" + params->arg + "]";
    }
    const auto& refusal = std::get<RouteRefusal>(outcome);
    // The refusal kind appears as its integer value, so two outcomes match only when both kind and
    // cause match.
    return "refusal " + std::to_string(static_cast<int>(refusal.kind)) + " [" + refusal.cause + "]";
}

// Bodies built here never carry a read error, so only the gate and the decoder can refuse them.
std::string decode(std::optional<std::string_view> content_type, std::string body) {
    return outcome_text(decode_start_body(content_type, RequestBody{std::move(body), std::nullopt}));
}

// An absent content type is not gated, so the body goes straight to decoding.
std::string decode(std::string body) { return decode(std::nullopt, std::move(body)); }

std::string decoded(StartParams params) { return outcome_text(params); }

std::string refused(RefusalKind kind, std::string cause = {}) {
    return outcome_text(RouteRefusal{kind, std::move(cause)});
}

std::string not_decodable(std::string cause) {
    return refused(RefusalKind::BodyNotDecodable, std::move(cause));
}

// The JSON text escapes the backslash, so it decodes to WINDOWS_PARAMS, whose path holds one
// backslash.
const std::string WINDOWS_BODY = R"({"path":"C:\\p.exe","arg":"-d"})";
const StartParams WINDOWS_PARAMS{"C:\\p.exe", "-d"};

TEST(StartBody, ReferenceCases) { test::check_start_body_cases("start-body.jsonl"); }

TEST(StartBody, JsonContentTypesDecodeTheBody) {
    EXPECT_EQ(decode(WINDOWS_BODY), decoded(WINDOWS_PARAMS));
    for (const char* type : {"application/json", "Application/JSON", "application/json; charset=utf-8"}) {
        EXPECT_EQ(decode(type, WINDOWS_BODY), decoded(WINDOWS_PARAMS)) << type;
    }
}

TEST(StartBody, OtherContentTypesAreRefusedWithoutCause) {
    for (const char* type : {"text/plain", "application/x+json", "*/*", "", "application/json "}) {
        EXPECT_EQ(decode(type, WINDOWS_BODY), refused(RefusalKind::UnsupportedContentType)) << type;
    }
}

// The gate runs before the body is looked at: a refused type wins over an
// unreadable body, and an unreadable body wins over its (partial) bytes.
TEST(StartBody, ChecksRunInOrderGateReadDecode) {
    // On their own the partial bytes would give a decode error; the gate and then the read error
    // are checked first.
    const RequestBody broken{"{\"path\":", std::string("connection reset")};
    EXPECT_EQ(outcome_text(decode_start_body("text/plain", broken)),
              refused(RefusalKind::UnsupportedContentType));
    EXPECT_EQ(outcome_text(decode_start_body("application/json", broken)),
              refused(RefusalKind::BodyUnreadable, "connection reset"));
    EXPECT_EQ(outcome_text(decode_start_body(std::nullopt, broken)),
              refused(RefusalKind::BodyUnreadable, "connection reset"));
}

TEST(StartBody, EmptyBodyIsEndOfInputAtColumnZero) {
    const std::string expected = not_decodable("EOF while parsing a value at line 1 column 0");
    EXPECT_EQ(decode(""), expected);
    EXPECT_EQ(decode("application/json", ""), expected);
}

TEST(StartBody, FieldsInAnyOrderBesideSkippedMembers) {
    // Members other than path and arg are skipped whatever they hold, and the array form takes
    // path and then arg by position.
    EXPECT_EQ(decode(R"({"arg":"-d","extra":{"list":[1,2.5e3,-0]},"path":"C:\\p.exe"})"),
              decoded(WINDOWS_PARAMS));
    EXPECT_EQ(decode(R"(["C:\\p.exe","-d"])"), decoded(WINDOWS_PARAMS));
    EXPECT_EQ(decode(R"({"path":"","arg":""})"), decoded(StartParams{"", ""}));
    // Taken exactly as decoded: no trimming, no normalisation.
    EXPECT_EQ(decode(R"({"path":" C:\\a b.exe  ","arg":"\t"})"),
              decoded(StartParams{" C:\\a b.exe  ", "\t"}));
}

// The position of a field or length error is where the reader stopped after
// closing what it could: following whitespace and a closing bracket count.
TEST(StartBody, FieldAndLengthErrorsCountTheClosingBracket) {
    EXPECT_EQ(decode(R"({"path":"a"})"), not_decodable("missing field `arg` at line 1 column 12"));
    EXPECT_EQ(decode(R"({"arg":"a"} )"), not_decodable("missing field `path` at line 1 column 11"));
    EXPECT_EQ(decode("{ \n }"), not_decodable("missing field `path` at line 2 column 2"));
    // A duplicate key is reported after the key and any whitespace that follows it: column 18,
    // just past the second "path", and column 20 when two spaces follow it before the colon.
    EXPECT_EQ(decode(R"({"path":"a","path":"b"})"),
              not_decodable("duplicate field `path` at line 1 column 18"));
    EXPECT_EQ(decode(R"({"path":"a","path" })"),
              not_decodable("duplicate field `path` at line 1 column 20"));
    EXPECT_EQ(decode(R"({"path":"a","path"  :"b"})"),
              not_decodable("duplicate field `path` at line 1 column 20"));
    EXPECT_EQ(decode("[ ]"),
              not_decodable("invalid length 0, expected struct StartParams with 2 elements at line 1 column 3"));
    EXPECT_EQ(decode("[\"a\"\n]"),
              not_decodable("invalid length 1, expected struct StartParams with 2 elements at line 2 column 1"));
}

TEST(StartBody, WrongTypesAreDescribed) {
    // A scalar of the wrong type is described after it is read, so the column is its last byte:
    // null ends at column 12.
    EXPECT_EQ(decode(R"({"path":null,"arg":"b"})"),
              not_decodable("invalid type: null, expected a string at line 1 column 12"));
    EXPECT_EQ(decode(R"("C:\\p.exe")"),
              not_decodable(R"(invalid type: string "C:\\p.exe", expected struct StartParams at line 1 column 11)"));
    // Control characters are escaped in the description; other text is kept.
    EXPECT_EQ(decode(R"("\u0000\u0007\b\n\u007f\u0085\u00a0é\"'")"),
              not_decodable(R"(invalid type: string "\0\u{7}\u{8}\n\u{7f}\u{85})"
                            "\u00a0\u00e9"
                            R"(\"'", expected struct StartParams at line 1 column 41)"));
    // A number found where a string belongs is described as it would be kept, so 1e2 shows as
    // floating point 100, with the column at its last byte.
    EXPECT_EQ(decode("[1e2,\"b\"]"),
              not_decodable("invalid type: floating point `100`, expected a string at line 1 column 4"));
    // An array or object is described from its first byte, unread.
    EXPECT_EQ(decode("{\"path\": [1,"),
              not_decodable("invalid type: sequence, expected a string at line 1 column 9"));
}

TEST(StartBody, OnlyWhitespaceMayFollow) {
    // Spaces, tabs, carriage returns and newlines after the value are all accepted.
    EXPECT_EQ(decode(WINDOWS_BODY + " \r\n\t\n\n  "), decoded(WINDOWS_PARAMS));
    EXPECT_EQ(decode(WINDOWS_BODY + "\n x"), not_decodable("trailing characters at line 2 column 2"));
    EXPECT_EQ(decode("[\"a\",\"b\"],"), not_decodable("trailing characters at line 1 column 10"));
    // A comma followed only by whitespace and the closing bracket is a trailing comma at the
    // bracket. A comma with nothing after it is reported as trailing characters at the comma,
    // column 9.
    EXPECT_EQ(decode("[\"a\",\"b\",\n]"), not_decodable("trailing comma at line 2 column 1"));
    EXPECT_EQ(decode("[\"a\",\"b\","), not_decodable("trailing characters at line 1 column 9"));
}

// No size limit: a body of many megabytes, most of it an ignored member,
// decodes in full; the kept texts may be large too.
TEST(StartBody, LargeBodiesDecode) {
    const std::string big_text(8 * 1024 * 1024, 'x');
    const std::string path = "C:\\" + std::string(1024 * 1024, 'p');
    // This normal literal yields two backslash bytes, the JSON escape for the single backslash in
    // path.
    const std::string body = R"({"skip":")" + big_text + R"(","path":")" + "C:\\\\" +
                             std::string(1024 * 1024, 'p') + R"(","arg":"-d"})";
    const auto outcome = decode_start_body(std::nullopt, RequestBody{body, std::nullopt});
    const auto* params = std::get_if<StartParams>(&outcome);
    ASSERT_NE(params, nullptr) << std::get<RouteRefusal>(outcome).cause;
    // The size goes into the failure message instead of a megabyte-long string.
    EXPECT_TRUE(params->path == path) << "path of " << params->path.size() << " bytes";
    EXPECT_EQ(params->arg, "-d");
}

// An ignored member nested a million levels deep is skipped without
// recursion; an error deep inside it still reports its position.
TEST(StartBody, DeeplyNestedIgnoredMembersDecode) {
    constexpr std::size_t DEPTH = 1'000'000;
    const std::string arrays = std::string(DEPTH, '[') + std::string(DEPTH, ']');
    // One million nested empty arrays between two kept members must still give both strings.
    EXPECT_EQ(decode(R"({"path":"a","x":)" + arrays + R"(,"arg":"b"})"), decoded(StartParams{"a", "b"}));

    std::string objects;
    for (std::size_t i = 0; i < DEPTH; ++i) objects += "{\"k\":";
    objects += "0";
    objects.append(DEPTH, '}');
    EXPECT_EQ(decode(R"({"x":)" + objects + R"(,"path":"a","arg":"b"})"), decoded(StartParams{"a", "b"}));

    const std::string unclosed = R"({"x":)" + std::string(DEPTH, '[') + "1}";
    // "{"x":" takes 5 bytes and the brackets DEPTH more, so "1" sits at column 5+DEPTH+1. The
    // stray "}", found where a comma or bracket was expected, is at 5+DEPTH+2.
    EXPECT_EQ(decode(unclosed), not_decodable("expected `,` or `]` at line 1 column " +
                                              std::to_string(5 + DEPTH + 2)));
}

}  // namespace
}  // namespace tessarn
