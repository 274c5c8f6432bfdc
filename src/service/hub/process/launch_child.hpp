#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/program_file.hpp"
#include "service/hub/process/log_ring.hpp"
#include "service/hub/process/process_slot.hpp"

namespace tessarn {

// Makes the verified `program` (opened from `path`) the one managed child,
// with `arg` as its single argument and its standard error captured into
// `ring`. Runs on the worker thread of the request and blocks it.
//  1. Takes the slot and keeps it to the end, so overlapping launches run
//     one after the other and none can displace another's child.
//  2. Stops the recorded child, if any (terminated, waited for, released).
//  3. Creates the process (stderr on a new pipe, only the standard handles
//     inherited) from the still open `program`.
//  4. Records the child in the slot and starts its detached output reader,
//     which keeps the ring alive for as long as it runs.
// Result: "" when the child runs; otherwise the launch error text (the
// system's error text, or the NUL-argument text), also pushed to `ring`
// while the slot is still held (slot first, ring second). A failed launch
// leaves the slot empty and no handle open. A reader thread that cannot be
// created ends the process (the child runs on, recorded).
std::string launch_child(platform::ProgramFile program, std::string_view path, std::string_view arg,
                         ProcessSlot& slot, const std::shared_ptr<LogRing>& ring);

}  // namespace tessarn
