#pragma once

#include "service/hub/api/control_work.hpp"
#include "service/hub/api/request.hpp"

namespace tessarn {

// Routes one request through "ping" (GET), "start" (POST), "stop" (POST) and
// "logs" (GET), in that order, and returns the reply: the first route that
// accepts the request answers it; when all refuse, the combined refusal does.
// Runs the route's work synchronously on the calling (worker) thread.
Reply route_request(const Request& request, ControlWork& work);

}  // namespace tessarn
