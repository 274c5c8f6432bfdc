#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace tessarn::platform {

// Work for a detached thread; owned by the thread, destroyed when it ends.
class ThreadBody {
public:
    virtual ~ThreadBody() = default;
    virtual void run() = 0;
};

// Runs `body` on a new, unnamed, detached thread: nobody waits for it or
// learns how it ended. 0, or the OS error when the thread cannot be created
// (then `body` is destroyed here without running).
int start_thread_body(std::unique_ptr<ThreadBody> body);

// The same for any callable, which may own move-only resources.
template <class Function>
int start_detached_thread(Function&& function) {
    struct Body final : ThreadBody {
        explicit Body(Function&& f) : function(std::forward<Function>(f)) {}
        void run() override { function(); }
        std::decay_t<Function> function;
    };
    return start_thread_body(std::make_unique<Body>(std::forward<Function>(function)));
}

}  // namespace tessarn::platform
