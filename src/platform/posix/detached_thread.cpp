/*
 * Starts a detached POSIX thread that takes ownership of a heap-allocated ThreadBody, runs it once
 * and deletes it afterwards.
 */
#include "platform/detached_thread.hpp"

#include <pthread.h>

namespace tessarn::platform {

namespace {

void* run(void* argument) {
    const std::unique_ptr<ThreadBody> body(static_cast<ThreadBody*>(argument));
    body->run();
    return nullptr;
}

}  // namespace

int start_thread_body(std::unique_ptr<ThreadBody> body) {
    pthread_attr_t attributes;
    if (const int error = ::pthread_attr_init(&attributes); error != 0) return error;
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int error = ::pthread_create(&thread, &attributes, run, body.get());
    ::pthread_attr_destroy(&attributes);
    // On failure `body` still owns the object, so it is deleted when this returns.
    if (error != 0) return error;
    body.release();  // now owned by the new thread
    return 0;
}

}  // namespace tessarn::platform
