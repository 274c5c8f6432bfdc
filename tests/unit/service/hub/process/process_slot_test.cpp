/*
 * Tests ProcessSlot with fake children that record each call in a shared Journal. A stop takes the
 * stored ManagedChild, terminates it with code 1, waits for it and then releases it, all while the
 * slot's lock is held. Storing over an occupied slot stops the displaced child the same way.
 */
#include "service/hub/process/process_slot.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessarn {
namespace {

// What happened to the fake children, in order.
class Journal {
public:
    void add(std::string event) {
        // Fake children are called from stopper threads, so every access to the events is locked.
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// A child process that records the calls a stop makes. An ended child
// refuses termination as the system does (access denied).
class FakeChild final : public ChildControl {
public:
    FakeChild(Journal& journal, std::string name, bool ended = false,
              std::shared_future<void> wait_until = {})
        : journal_(journal), name_(std::move(name)), ended_(ended), wait_until_(std::move(wait_until)) {}
    // Logging the release shows when the slot destroys the child, which is after its wait.
    ~FakeChild() override { journal_.add(name_ + " released"); }

    int terminate(std::uint32_t exit_code) override {
        journal_.add(name_ + " terminate " + std::to_string(exit_code));
        // A nonzero result models the refusal, and stop must still report success.
        return ended_ ? 5 : 0;
    }
    void wait() override {
        // With a future given, wait blocks until the test sets it, which keeps a stop inside the
        // wait.
        if (wait_until_.valid()) wait_until_.wait();
        journal_.add(name_ + " waited");
    }

private:
    Journal& journal_;
    std::string name_;
    bool ended_;
    std::shared_future<void> wait_until_;
};

ManagedChild fake(Journal& journal, std::string name, bool ended = false,
                  std::shared_future<void> wait_until = {}) {
    return ManagedChild(std::make_unique<FakeChild>(journal, std::move(name), ended, std::move(wait_until)));
}

using Events = std::vector<std::string>;

TEST(ProcessSlot, StopOfAnEmptySlotTouchesNoProcess) {
    ProcessSlot slot;
    EXPECT_EQ(slot.stop(), "");
    EXPECT_FALSE(slot.lock().take().has_value());
}

TEST(ProcessSlot, StopTerminatesWithCodeOneWaitsThenReleasesAndASecondStopFindsNothing) {
    Journal journal;
    ProcessSlot slot;
    slot.lock().store(fake(journal, "child"));
    EXPECT_EQ(slot.stop(), "");
    EXPECT_EQ(journal.events(), (Events{"child terminate 1", "child waited", "child released"}));
    EXPECT_EQ(slot.stop(), "");
    // The second stop adds no events, because the first emptied the slot.
    EXPECT_EQ(journal.events().size(), 3U);
}

TEST(ProcessSlot, StopOfAChildThatHasEndedIgnoresTheRefusedTermination) {
    Journal journal;
    ProcessSlot slot;
    slot.lock().store(fake(journal, "ended", true));
    EXPECT_EQ(slot.stop(), "");
    EXPECT_EQ(journal.events(), (Events{"ended terminate 1", "ended waited", "ended released"}));
    EXPECT_FALSE(slot.lock().take().has_value());
}

TEST(ProcessSlot, StoreIntoAnOccupiedSlotStopsTheDisplacedChild) {
    Journal journal;
    ProcessSlot slot;
    {
        auto access = slot.lock();
        access.store(fake(journal, "first"));
        // Storing the second child stops the first before store returns, within the same lock.
        access.store(fake(journal, "second"));
    }
    EXPECT_EQ(journal.events(), (Events{"first terminate 1", "first waited", "first released"}));
    slot.stop();
    EXPECT_EQ(journal.events().back(), "second released");
}

TEST(ProcessSlot, TheLockIsHeldUntilTheStoppedChildHasEnded) {
    Journal journal;
    ProcessSlot slot;
    std::promise<void> end_child;
    slot.lock().store(fake(journal, "slow", false, end_child.get_future().share()));

    std::thread stopper([&] { slot.stop(); });
    // Wait until the stop is inside the wait, holding the slot.
    while (journal.events().empty()) std::this_thread::yield();
    std::thread other([&] {
        auto access = slot.lock();
        journal.add("other has the slot");
    });
    // The pause gives the other thread time to take the slot if the stop did not still hold it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    end_child.set_value();
    stopper.join();
    other.join();
    EXPECT_EQ(journal.events(),
              (Events{"slow terminate 1", "slow waited", "slow released", "other has the slot"}));
}

}  // namespace
}  // namespace tessarn
