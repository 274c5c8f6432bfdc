/*
 * Tests LogRing, whose push stores each line unchanged. Its snapshot puts a line feed after each
 * entry and one more between entries, keeps only the newest LOG_CAPACITY entries, and holds up
 * under concurrent pushes.
 */
#include "service/hub/process/log_ring.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tessarn {
namespace {

std::string pushed(const std::vector<std::string>& lines) {
    LogRing ring;
    for (const std::string& line : lines) ring.push(line);
    return ring.snapshot();
}

TEST(LogRing, SnapshotJoinsEntriesWithOneExtraLineFeed) {
    struct Case {
        std::vector<std::string> lines;
        std::string snapshot;
    };
    const Case cases[] = {
        {{}, ""},
        {{"a"}, "a\n"},
        {{"a", "b"}, "a\n\nb\n"},
        {{""}, "\n"},
        {{"", "x"}, "\n\nx\n"},
        {{"a\r\nb", "c\n"}, "a\r\nb\n\nc\n\n"},  // stored unchanged, one LF appended
    };
    for (const Case& c : cases) EXPECT_EQ(pushed(c.lines), c.snapshot);
}

TEST(LogRing, KeepsTheLastHundredLinesInPushOrder) {
    for (int total : {100, 101, 250}) {
        LogRing ring;
        for (int i = 1; i <= total; ++i) ring.push(std::to_string(i));
        std::string expected;
        // These are the last hundred pushed: for 250 pushes, that is 151 to 250.
        for (int i = total - 99; i <= total; ++i) {
            if (!expected.empty()) expected += '\n';
            expected += std::to_string(i) + "\n";
        }
        EXPECT_EQ(ring.snapshot(), expected) << total << " pushes";
        EXPECT_EQ(ring.snapshot(), expected) << "a snapshot leaves the ring unchanged";
    }
}

TEST(LogRing, ConcurrentPushesKeepWholeLines) {
    LogRing ring;
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&ring, w] {
            for (int i = 0; i < 1000; ++i) ring.push(std::string(50, static_cast<char>('a' + w)));
        });
    }
    for (std::thread& writer : writers) writer.join();
    const std::string text = ring.snapshot();
    std::size_t entries = 0;
    // Each entry is 50 characters and a line feed, and the next starts after one separating line
    // feed, so entries sit 52 bytes apart. Reading 51 bytes fits the last entry, which has no
    // separator.
    for (std::size_t pos = 0; pos < text.size(); pos += 52, ++entries) {
        const std::string entry = text.substr(pos, 51);
        EXPECT_EQ(entry, std::string(50, entry[0]) + "\n");
    }
    // A full count, with every entry a single repeated character, shows that no pushes
    // interleaved.
    EXPECT_EQ(entries, LOG_CAPACITY);
}

}  // namespace
}  // namespace tessarn
