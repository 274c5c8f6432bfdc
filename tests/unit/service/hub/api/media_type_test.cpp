#include "service/hub/api/media_type.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "unit/support/fixture_cases.hpp"

namespace tessarn {
namespace {

TEST(MediaTypeGate, ReferenceCases) {
    const auto cases = test::load_fixture_cases("content-type.jsonl");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        ASSERT_TRUE(c.expect == "ACCEPT" || c.expect == "REJECT") << "line " << c.line;
        EXPECT_EQ(is_json_media_type(c.input), c.expect == "ACCEPT")
            << "content-type.jsonl:" << c.line << " [" << c.input << "]";
    }
}

// Inputs beside the reference cases, each judged by the same rules.
TEST(MediaTypeGate, FurtherValues) {
    const std::vector<std::pair<std::string, bool>> cases = {
        // Letter case of type and subtype does not matter, nor of the suffix.
        {"APPLICATION/JSON", true},
        {"application/Json+XML", true},
        // */* is the type "*", not a wildcard that matches JSON.
        {"*/*", false},
        {"*/*; q=0.5", false},
        // The subtype ends at the first "+"; a suffix may not hold another.
        {"application/json+", true},
        {"application/+json", false},
        {"application/json++", false},
        // Parameters: spaces only before a name, one or more; a trailing ";".
        {"application/json;charset=utf-8", true},
        {"application/json;   charset=utf-8", true},
        {"application/json;", true},
        {"application/json; a=b;", true},
        {"application/json ;charset=utf-8", false},
        {"application/json; charset =utf-8", false},
        {"application/json; charset= utf-8", false},
        {"application/json;;", false},
        {"application/json; a=b;;", false},
        {"application/json; a=;b=c", false},
        // An empty unquoted value is only possible at the very end.
        {"application/json; a=", true},
        // Quoted values: any visible ASCII, spaces after the closing quote.
        {"application/json; a=\"x y;z\"", true},
        {"application/json; a=\"x\"  ", true},
        {"application/json; a=\"x\"  ; b=c", true},
        {"application/json; a=\"x\"y", false},
        {"application/json; a=\"x\ty\"", false},
        {"application/json; a=\"x\\\"", true},  // no escapes: the backslash is content
        // A tab passes the visible-ASCII check but is not part of the grammar.
        {"application/json\t; a=b", false},
        // Bytes outside visible ASCII anywhere refuse the value.
        {std::string("application/json; a=\"\x7f\""), false},
        {std::string("application/json; a=\"\x80\""), false},
        {std::string("application/json\0", 17), false},
    };
    for (const auto& [value, accepted] : cases) {
        EXPECT_EQ(is_json_media_type(value), accepted) << "[" << value << "]";
    }
}

TEST(MediaTypeParse, SplitsTypeSubtypeAndSuffix) {
    const auto parsed = parse_media_type("Application/JSON+Zip; charset=\"utf-8\"");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->type, "Application");
    EXPECT_EQ(parsed->subtype, "JSON");
    EXPECT_EQ(parsed->suffix, "Zip");

    const auto any = parse_media_type("*/*");
    ASSERT_TRUE(any);
    EXPECT_EQ(any->type, "*");
    EXPECT_EQ(any->subtype, "*");
    EXPECT_FALSE(any->suffix);

    const auto plain = parse_media_type("text/plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->subtype, "plain");
    EXPECT_FALSE(plain->suffix);
}

TEST(MediaTypeParse, VisibleAsciiAllowsTabAndSpaceOnly) {
    EXPECT_TRUE(is_visible_ascii(" \t~!azAZ09"));
    EXPECT_TRUE(is_visible_ascii(""));
    for (const int byte : {0x00, 0x0A, 0x0B, 0x0D, 0x1F, 0x7F, 0x80, 0xC3, 0xFF}) {
        EXPECT_FALSE(is_visible_ascii(std::string(1, static_cast<char>(byte)))) << byte;
    }
}

}  // namespace
}  // namespace tessarn
