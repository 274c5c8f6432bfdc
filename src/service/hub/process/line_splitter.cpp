#include "service/hub/process/line_splitter.hpp"

#include "service/hub/process/valid_utf8.hpp"

namespace tessarn {

std::string LineSplitter::take_line() {
    std::string line = std::move(line_);
    line_.clear();
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        // Only after a line feed: "a\r" at the end of the stream keeps its CR.
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    return valid_utf8(std::move(line));
}

}  // namespace tessarn
