#pragma once

// Helpers for the tests that run the demo child program through the process
// hub: its path and digest, scripts, scratch files, and waiting for lines.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/program_file.hpp"
#include "support/hex_text.hpp"
#include "service/hub/process/file_digest.hpp"
#include "service/hub/process/process_hub.hpp"

namespace tessarn::test {

inline std::string demo_program() { return TESSARN_DEMO_PATH; }

inline std::string digest_of(const std::filesystem::path& path) {
    auto file = platform::ProgramFile::open(path.string());
    if (!file) return std::string();
    return file_digest(*file).value_or(std::string());
}

// A demo script passed as one word.
inline std::string hex_script(std::string_view script) { return "@" + hex(script); }

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh, empty directory for one test.
inline std::filesystem::path scratch_directory(const std::string& name) {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto path = std::filesystem::temp_directory_path() /
                      ("tessarn-" + name + "-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// The lines of a log snapshot: each entry is a line and a line feed, entries
// separated by one more line feed (captured lines never hold a line feed).
inline std::vector<std::string> log_lines(std::string_view snapshot) {
    std::vector<std::string> lines;
    while (!snapshot.empty()) {
        const std::size_t end = snapshot.find('\n');
        lines.emplace_back(snapshot.substr(0, end));
        snapshot.remove_prefix(end == std::string_view::npos ? snapshot.size() : end + 1);
        if (!snapshot.empty() && snapshot.front() == '\n') snapshot.remove_prefix(1);
    }
    return lines;
}

inline bool has_line(std::string_view snapshot, std::string_view line) {
    for (const auto& each : log_lines(snapshot)) {
        if (each == line) return true;
    }
    return false;
}

// The lines pushed after the last `marker` line.
inline std::vector<std::string> lines_after(std::string_view snapshot, std::string_view marker) {
    auto lines = log_lines(snapshot);
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i] == marker) return std::vector<std::string>(lines.begin() + static_cast<long>(i) + 1, lines.end());
    }
    return {};
}

// Polls the hub's log until `predicate(snapshot)` holds. The limit is only
// there to end a failing test; it waits for a child, not for speed.
template <class Predicate>
std::string wait_for_logs(ProcessHub& hub, Predicate predicate,
                          std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string text = hub.logs_snapshot();
    while (!predicate(text) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = hub.logs_snapshot();
    }
    return text;
}

inline std::string wait_for_line(ProcessHub& hub, std::string_view line) {
    return wait_for_logs(hub, [&](const std::string& text) { return has_line(text, line); });
}

// Whether the log stops changing: true once it has stayed the same for
// `quiet` (readers of ended children drain within that); false when it still
// changes after `limit`, i.e. some child keeps writing.
inline bool log_goes_quiet(ProcessHub& hub, std::chrono::milliseconds quiet = std::chrono::milliseconds(1500),
                           std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string last = hub.logs_snapshot();
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string now = hub.logs_snapshot();
        if (now != last) {
            last = std::move(now);
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= quiet) {
            return true;
        }
    }
    return false;
}

// Stops the hub's child when a test ends, passed or not.
class StopAtEnd {
public:
    explicit StopAtEnd(ProcessHub& hub) : hub_(hub) {}
    ~StopAtEnd() { hub_.stop_child(); }
    StopAtEnd(const StopAtEnd&) = delete;
    StopAtEnd& operator=(const StopAtEnd&) = delete;

private:
    ProcessHub& hub_;
};

}  // namespace tessarn::test
