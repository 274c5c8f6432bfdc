#pragma once

#include <string_view>

namespace tessarn::test {

// Runs every case of a start body case file (start-body.jsonl format: the
// input is a body sent without a content type; "OK<TAB>path<TAB>arg" with
// both as JSON string literals, or "ERR<TAB>cause" for a BodyNotDecodable
// refusal) through decode_start_body. Each mismatch is one test failure
// naming the case's line, source and input.
void check_start_body_cases(std::string_view file_name);

}  // namespace tessarn::test
