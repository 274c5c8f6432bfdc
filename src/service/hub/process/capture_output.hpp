#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "platform/stderr_pipe.hpp"
#include "service/hub/process/log_ring.hpp"

namespace tessarn {

// Bytes taken from the pipe by one read.
inline constexpr std::size_t CAPTURE_BUFFER_SIZE = 8192;
using CaptureBuffer = std::array<std::byte, CAPTURE_BUFFER_SIZE>;

// The body of one child's output reader thread. Reads the child's standard
// error from `pipe` through `buffer` (both owned from now on) and pushes
// each line to `ring`, until the stream ends (every write end closed: the
// last unterminated line is still pushed) or a read fails (the partial line
// is dropped). Then closes the pipe and frees the buffer; how it ended is
// not reported anywhere.
// Takes no lock but the ring's, inside LogRing::push; never touches the
// process slot. On Windows the thread waits alertably for each read.
void capture_output(platform::PipeReadEnd pipe, std::unique_ptr<CaptureBuffer> buffer, LogRing& ring);

}  // namespace tessarn
