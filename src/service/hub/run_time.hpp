#pragma once

#include <functional>
#include <memory>

#include "service/hub/api/control_work.hpp"

namespace tessarn {

// The asynchronous run time: one I/O context run by a pool of worker threads
// that serve every connection and HTTP/2 stream. Callers never see Asio.
class RunTime {
public:
    // Starts `threads` worker threads (at least one).
    explicit RunTime(unsigned threads);
    // Stops the context: remaining tasks are dropped and the workers joined.
    ~RunTime();
    RunTime(const RunTime&) = delete;
    RunTime& operator=(const RunTime&) = delete;

    // Binds 127.0.0.1:47890 and serves the Control API on the workers, routing
    // every request to `work`. Blocks the calling thread until serving ends,
    // which happens only when the local address of an accepted connection
    // cannot be read. A listener that cannot be set up is a fatal error: the
    // process ends without returning here. `on_listening`, when given, runs
    // once on the calling thread as soon as the listener accepts connections
    // (the Linux daemon tells systemd it is ready there).
    void serve_api(ControlWork& work, const std::function<void()>& on_listening = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessarn
