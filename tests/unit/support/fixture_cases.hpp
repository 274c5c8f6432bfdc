#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessarn::test {

// One line of a reference case file: an object of string members, with the
// input given in base64.
struct FixtureCase {
    std::size_t line = 0;  // 1-based line in the file, for failure messages
    std::string input;     // decoded "input_b64"
    std::string expect;    // "expect"
    std::string source;    // "source", if the line has one
};

// Loads `file_name` from the reference cases directory (TESSARN_CASES_DIR).
// A missing file or a malformed line fails the calling test (ADD_FAILURE)
// and yields what could be read.
std::vector<FixtureCase> load_fixture_cases(std::string_view file_name);

// Decodes standard base64 (with padding); test data only.
std::string decode_base64(std::string_view text);

// Decodes a JSON string literal including its quotes ("a\\tb" -> a<TAB>b);
// test data only, so malformed input just fails the calling test.
std::string decode_json_string_literal(std::string_view literal);

}  // namespace tessarn::test
