#include "service/hub/process/command_line.hpp"

namespace tessarn {

std::optional<std::string> quote_argument(std::string_view arg) {
    if (arg.find('\0') != std::string_view::npos) return std::nullopt;
    const bool quoted = arg.empty() || arg.find_first_of(" \t") != std::string_view::npos;
    std::string out;
    out.reserve(arg.size() + 2);
    if (quoted) out.push_back('"');
    std::size_t backslashes = 0;  // the run of backslashes not yet written
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            out.append(2 * backslashes + 1, '\\');
            out.push_back('"');
            backslashes = 0;
        } else {
            out.append(backslashes, '\\');
            out.push_back(c);
            backslashes = 0;
        }
    }
    // Before the closing quote a run must be doubled, or the parser would
    // read the quote as escaped.
    out.append(quoted ? 2 * backslashes : backslashes, '\\');
    if (quoted) out.push_back('"');
    return out;
}

std::optional<std::string> build_command_line(std::string_view path, std::string_view arg) {
    auto quoted = quote_argument(arg);
    if (!quoted) return std::nullopt;
    std::string line;
    line.reserve(path.size() + quoted->size() + 3);
    line.push_back('"');
    line += path;
    line += "\" ";
    line += *quoted;
    return line;
}

}  // namespace tessarn
