#include "service/hub/api/json_error.hpp"

#include <cstring>

namespace tessarn {

std::string json_error_text(std::string_view input, const JsonError& error) {
    // Counted only when an error is reported, with memchr so that an error at
    // the end of a large body costs one quick scan.
    const char* const begin = input.data();
    const char* const end = begin + error.stop;
    std::size_t line = 1;
    const char* line_start = begin;
    for (const char* p = begin; p < end;) {
        const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (found == nullptr) break;
        ++line;
        p = static_cast<const char*>(found) + 1;
        line_start = p;
    }
    const auto column = static_cast<std::size_t>(end - line_start);

    std::string text = error.message;
    text += " at line ";
    text += std::to_string(line);
    text += " column ";
    text += std::to_string(column);
    return text;
}

}  // namespace tessarn
