/*
 * Performs one launch while holding the slot lock. The steps are: stop the old child, build the
 * command line, create the stderr pipe, spawn, record the child and start its output reader. Each
 * failing step pushes its error text to the ring and returns that text while the lock is still
 * held.
 */
#include "service/hub/process/launch_child.hpp"

#include "platform/child_process.hpp"
#include "platform/detached_thread.hpp"
#include "platform/fail_fast.hpp"
#include "platform/os_error.hpp"
#include "platform/stderr_pipe.hpp"
#include "service/hub/process/capture_output.hpp"
#include "service/hub/process/command_line.hpp"

namespace tessarn {

std::string launch_child(platform::ProgramFile program, std::string_view path, std::string_view arg,
                         ProcessSlot& slot, const std::shared_ptr<LogRing>& ring) {
    // access lives until the function returns, so the slot stays locked through the spawn and the
    // start of the reader.
    auto access = slot.lock();
    access.stop_child();

    // Pushes a copy of the text to the ring and returns the text to the caller, so both see the
    // same error.
    const auto failed = [&ring](std::string text) {
        ring->push(text);
        return text;
    };
    const auto command_line = build_command_line(path, arg);
    if (!command_line) return failed(std::string(NUL_ARGUMENT_TEXT));

    auto pipe = platform::create_stderr_pipe();
    if (!pipe) return failed(platform::os_error_text(pipe.error()));
    // The write end goes to the child; the read end closes here on failure.
    auto child = platform::spawn_child(program, {path, *command_line, arg}, std::move(pipe->write_end));
    if (!child) return failed(platform::os_error_text(child.error()));
    // The child is recorded before the reader thread starts, so it is tracked even when thread
    // creation ends the process below.
    access.store(ManagedChild(std::move(*child)));

    auto buffer = std::make_unique<CaptureBuffer>();
    const int error = platform::start_detached_thread(
        [read_end = std::move(pipe->read_end), buffer = std::move(buffer), ring]() mutable {
            capture_output(std::move(read_end), std::move(buffer), *ring);
        });
    if (error != 0) {
        platform::fail_fast("the output reader thread cannot be created: " +
                            platform::os_error_text(error));
    }
    // An empty string tells the caller that the child is running.
    return std::string();
}

}  // namespace tessarn
