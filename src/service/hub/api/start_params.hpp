#pragma once

#include <string>

namespace tessarn {

// The decoded body of a start request. Both texts are UTF-8 and are passed on
// unchanged: `path` to the digest check and the launch, `arg` as the child's
// single command-line argument. The declared order (path, then arg) is the
// order of the array form and of the missing-field checks.
struct StartParams {
    std::string path;
    std::string arg;

    friend bool operator==(const StartParams&, const StartParams&) = default;
};

}  // namespace tessarn
