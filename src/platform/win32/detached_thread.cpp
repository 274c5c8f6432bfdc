#include "platform/detached_thread.hpp"

#include <windows.h>

#include "platform/unique_handle.hpp"

namespace tessarn::platform {

namespace {

DWORD WINAPI run(void* argument) {
    const std::unique_ptr<ThreadBody> body(static_cast<ThreadBody*>(argument));
    body->run();
    return 0;
}

}  // namespace

int start_thread_body(std::unique_ptr<ThreadBody> body) {
    // Detached: the thread's handle is closed at once.
    const UniqueHandle thread(::CreateThread(nullptr, 0, run, body.get(), 0, nullptr));
    if (!thread) return static_cast<int>(::GetLastError());
    body.release();  // now owned by the new thread
    return 0;
}

}  // namespace tessarn::platform
