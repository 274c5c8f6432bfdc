#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace tessarn {

inline constexpr std::size_t LOG_CAPACITY = 100;

// The last LOG_CAPACITY lines of the child's standard error and of failed
// launches. Thread-safe: output reader threads push while worker threads take
// snapshots. Lock order: a caller holding the ProcessSlot lock may push; the
// ring never takes another lock.
class LogRing {
public:
    LogRing();

    // Appends `line` followed by "\n", evicting the oldest entry when full.
    void push(std::string line);

    // The entries, oldest first, joined with one "\n" between two entries.
    std::string snapshot() const;

private:
    mutable std::mutex mutex_;
    // A fixed ring: storage for LOG_CAPACITY entries is reserved once and
    // eviction only advances `head_`.
    std::vector<std::string> entries_;
    std::size_t head_ = 0;  // index of the oldest entry
    std::size_t count_ = 0;
};

}  // namespace tessarn
