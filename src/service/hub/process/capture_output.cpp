/*
 * Runs the reader loop: it reads pipe chunks into the buffer, splits them into lines and pushes
 * each line to the ring. It returns at end of stream or on a read error, which releases the pipe
 * and the buffer.
 */
#include "service/hub/process/capture_output.hpp"

#include <string_view>

#include "service/hub/process/line_splitter.hpp"

namespace tessarn {

void capture_output(platform::PipeReadEnd pipe, std::unique_ptr<CaptureBuffer> buffer, LogRing& ring) {
    LineSplitter splitter;
    const auto push = [&ring](std::string line) { ring.push(std::move(line)); };
    for (;;) {
        const auto got = pipe.read(*buffer);
        if (!got) return;  // a read error: the partial line is dropped
        // A read of zero bytes means end of stream, so the unterminated tail is still pushed.
        if (*got == 0) {
            splitter.finish(push);
            return;
        }
        splitter.feed(std::string_view(reinterpret_cast<const char*>(buffer->data()), *got), push);
    }
}

}  // namespace tessarn
