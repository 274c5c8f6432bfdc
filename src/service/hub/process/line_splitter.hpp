#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace tessarn {

// Cuts one byte stream into lines, whatever the sizes of the pieces it
// arrives in. A line ends at a line feed; its terminator is removed: the
// line feed, and then one carriage return directly before it. A carriage
// return alone never ends a line, and a last line without a line feed keeps
// every byte. Bytes that are not UTF-8 are replaced by U+FFFD and the stream
// goes on. No limit on the length of a line.
// Pure: no I/O, no lock; one instance per stream, used by one thread.
class LineSplitter {
public:
    // Consumes `bytes`; calls emit(std::string) for each line a line feed in
    // them completes. Only the unconsumed bytes are searched.
    template <class Emit>
    void feed(std::string_view bytes, Emit&& emit) {
        while (!bytes.empty()) {
            const void* found = std::memchr(bytes.data(), '\n', bytes.size());
            if (found == nullptr) {
                line_.append(bytes);
                return;
            }
            const auto end = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) + 1;
            line_.append(bytes.substr(0, end));
            bytes.remove_prefix(end);
            emit(take_line());
        }
    }

    // The end of the stream: emits the last, unterminated line, if any.
    template <class Emit>
    void finish(Emit&& emit) {
        if (!line_.empty()) emit(take_line());
    }

private:
    // The gathered line, terminator removed and made valid UTF-8; leaves an
    // empty line behind.
    std::string take_line();

    std::string line_;
};

}  // namespace tessarn
