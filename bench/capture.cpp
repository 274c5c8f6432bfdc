// Driver of bench/capture: the demo child writes LINES lines of 100 bytes to
// standard error, captured by the service's output reader into the log ring;
// reports the time from the start until the last line is in the ring, and
// checks that the ring holds exactly the last 100 lines written.
//   capture DEMO LINES TEXT
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/program_file.hpp"
#include "service/hub/process/file_digest.hpp"
#include "service/hub/process/process_hub.hpp"

namespace {

std::string numbered(const std::string& text, long long k, std::size_t width) {
    std::string index = std::to_string(k);
    index.insert(0, width - index.size(), '0');
    return text + " " + index;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: capture DEMO LINES TEXT\n");
        return 2;
    }
    const std::string demo = argv[1];
    const long long count = std::atoll(argv[2]);
    const std::string text = argv[3];
    const std::size_t width = std::to_string(count).size();

    auto program = tessarn::platform::ProgramFile::open(demo);
    if (!program) return 1;
    tessarn::ProcessHub hub(tessarn::file_digest(*program).value_or(""));

    std::string expected;
    for (long long k = count - 99; k <= count; ++k) {
        if (!expected.empty()) expected += '\n';
        expected += numbered(text, k, width) + "\n";
    }
    const std::string last = numbered(text, count, width) + "\n";

    const auto begin = std::chrono::steady_clock::now();
    const std::string reply = hub.start_program({demo, "lines " + std::to_string(count) + " " + text});
    if (!reply.empty()) {
        std::fprintf(stderr, "start failed: %s\n", reply.c_str());
        return 1;
    }
    std::string snapshot;
    for (;;) {
        snapshot = hub.logs_snapshot();
        if (snapshot.size() >= last.size() && snapshot.compare(snapshot.size() - last.size(), last.size(), last) == 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    hub.stop_child();
    const bool correct = snapshot == expected;
    std::printf("seconds=%.3f last_100_correct=%s\n", seconds, correct ? "yes" : "no");
    return correct ? 0 : 1;
}
