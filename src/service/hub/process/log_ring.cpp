/*
 * Keeps a fixed circular log of lines, with every access under one mutex.
 */
#include "service/hub/process/log_ring.hpp"

namespace tessarn {

LogRing::LogRing() : entries_(LOG_CAPACITY) {}

void LogRing::push(std::string line) {
    // The newline is appended before the lock is taken, which keeps the critical section short.
    line.push_back('\n');
    std::lock_guard lock(mutex_);
    // When full, the oldest entry at head_ is overwritten and head_ moves on. For example, with
    // 100 entries and head_ at 0, entry 0 is replaced and head_ becomes 1.
    if (count_ == LOG_CAPACITY) {
        entries_[head_] = std::move(line);
        head_ = (head_ + 1) % LOG_CAPACITY;
    } else {
        entries_[(head_ + count_) % LOG_CAPACITY] = std::move(line);
        ++count_;
    }
}

std::string LogRing::snapshot() const {
    std::lock_guard lock(mutex_);
    // Reserves the exact size: the entries' lengths plus one separator fewer than there are
    // entries. An empty ring gives "".
    std::size_t size = count_ == 0 ? 0 : count_ - 1;
    for (std::size_t i = 0; i < count_; ++i) size += entries_[(head_ + i) % LOG_CAPACITY].size();
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < count_; ++i) {
        if (i != 0) text.push_back('\n');
        text += entries_[(head_ + i) % LOG_CAPACITY];
    }
    return text;
}

}  // namespace tessarn
