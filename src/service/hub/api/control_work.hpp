#pragma once

#include <string>
#include <string_view>

#include "service/hub/api/start_params.hpp"

namespace tessarn {

// The work behind the routes. The routes call it synchronously on the worker
// thread serving the request; every outcome is a text sent with status 200.
// The process hub implements it; tests substitute a fake.
class ControlWork {
public:
    virtual ~ControlWork() = default;

    // The digest that "ping" names and that "start" compares against.
    virtual std::string_view expected_digest() const = 0;
    // Verify the file and, on a match, launch it: "", the mismatch message or
    // the launch error text.
    virtual std::string start_program(const StartParams& params) = 0;
    // Stop the managed child, if any; always "".
    virtual std::string stop_child() = 0;
    // The log ring's snapshot text.
    virtual std::string logs_snapshot() = 0;
};

}  // namespace tessarn
