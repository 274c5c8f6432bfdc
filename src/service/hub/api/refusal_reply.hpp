#pragma once

#include "service/hub/api/request.hpp"
#include "service/hub/api/route_refusal.hpp"

namespace tessarn {

// The status a refusal kind is answered with: 404, 405, 415 or 400.
unsigned refusal_status(RefusalKind kind);

// Combines the refusals gathered so far (`earlier`) with that of the route
// just tried (`later`). The routing only ever needs the deciding refusal of
// the whole chain, and the deciding refusal of a pair depends only on the
// deciding refusals of its two parts, so the chain is kept as that one
// refusal: a 404 loses to everything, a 405 to everything but a 404, among
// the rest the higher status wins and the later route wins a tie.
RouteRefusal combine(RouteRefusal earlier, RouteRefusal later);

// The reply for a (combined) refusal.
Reply refusal_reply(const RouteRefusal& refusal);

}  // namespace tessarn
