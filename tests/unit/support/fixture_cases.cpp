/*
 * Reads reference case files for tests: each nonempty line is one flat JSON object whose members
 * are all string literals, turned into a FixtureCase. LineReader moves a cursor along the line,
 * cutting out raw literals; keys and values go through decode_json_string_literal, and input_b64
 * also through decode_base64. Failures are reported with ADD_FAILURE and loading goes on, so a
 * test still sees every case it could read.
 */
#include "unit/support/fixture_cases.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>

namespace tessarn::test {

namespace {

// Any character outside the standard alphabet, '=' included, gives -1, so the caller must stop at
// padding first.
int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Writes one code point as one to four UTF-8 bytes; for example 0xE9 is below 0x800 and becomes
// 0xC3 0xA9.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A tiny reader for the flat objects of the case files.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // CR is skipped because getline leaves it at the end of a CRLF line.
    void skip_space() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r')) ++pos_;
    }
    bool take(char c) {
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // A string literal at the cursor, returned with its quotes.
    std::optional<std::string_view> literal() {
        skip_space();
        if (pos_ >= text_.size() || text_[pos_] != '"') return std::nullopt;
        const std::size_t start = pos_++;
        while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
        if (pos_ >= text_.size()) return std::nullopt;
        ++pos_;
        return text_.substr(start, pos_ - start);
    }
    bool at_end() {
        skip_space();
        return pos_ == text_.size();
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string decode_base64(std::string_view text) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        // Padding ends the data, and any leftover bits fewer than eight are dropped.
        if (c == '=') break;
        const int value = base64_value(c);
        if (value < 0) {
            ADD_FAILURE() << "bad base64 character in " << text;
            return out;
        }
        // Each character adds six bits and each full eight come out as a byte: "QQ==" gives 16,
        // then 16<<6|16 = 1040 with 12 bits, and 1040>>4 = 65, the byte 'A'. Old bits fall off the
        // top of the 32-bit value, but only the low 13 are ever read.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

std::string decode_json_string_literal(std::string_view literal) {
    std::string out;
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') {
        ADD_FAILURE() << "not a string literal: " << literal;
        return out;
    }
    const std::string_view body = literal.substr(1, literal.size() - 2);
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\') {
            out += body[i];
            continue;
        }
        // A backslash as the last character is dropped and ends decoding.
        if (++i >= body.size()) break;
        switch (body[i]) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto hex4 = [&](std::size_t at) {
                    return static_cast<std::uint32_t>(std::stoul(std::string(body.substr(at, 4)), nullptr, 16));
                };
                std::uint32_t cp = hex4(i + 1);
                i += 4;
                if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 < body.size() && body.substr(i + 1, 2) == "\\u") {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4(i + 3) - 0xDC00);
                    i += 6;
                }
                append_utf8(out, cp);
                break;
            }
            // Any other escaped character is kept as it is.
            default: out += body[i]; break;  // \" \\ \/
        }
    }
    return out;
}

std::vector<FixtureCase> load_fixture_cases(std::string_view file_name) {
    std::vector<FixtureCase> cases;
    const std::string path = std::string(TESSARN_CASES_DIR) + "/" + std::string(file_name);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot open " << path;
        return cases;
    }
    std::string line;
    for (std::size_t number = 1; std::getline(file, line); ++number) {
        // A line holding only spaces is not empty here, so it is reported as unreadable instead of
        // skipped.
        if (line.empty()) continue;
        LineReader reader(line);
        FixtureCase fixture_case;
        fixture_case.line = number;
        bool ok = reader.take('{');
        // Members after the first need a comma, so {} and {"a":"b","c":"d"} parse, while a
        // trailing comma fails at the missing key.
        for (bool first = true; ok && !reader.take('}'); first = false) {
            if (!first && !reader.take(',')) {
                ok = false;
                break;
            }
            const auto key = reader.literal();
            const bool colon = reader.take(':');
            const auto value = reader.literal();
            if (!key || !colon || !value) {
                ok = false;
                break;
            }
            const std::string name = decode_json_string_literal(*key);
            const std::string text = decode_json_string_literal(*value);
            if (name == "input_b64") fixture_case.input = decode_base64(text);
            if (name == "expect") fixture_case.expect = text;
            if (name == "source") fixture_case.source = text;
        }
        // Text after the closing brace also fails the line; that case is left out and reading
        // continues.
        if (!ok || !reader.at_end()) {
            ADD_FAILURE() << path << ":" << number << ": cannot read the case line";
            continue;
        }
        cases.push_back(std::move(fixture_case));
    }
    return cases;
}

}  // namespace tessarn::test
