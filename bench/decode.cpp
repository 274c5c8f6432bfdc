// Decoding throughput of the start body decoder on 64 MiB bodies whose bulk
// is an ignored member. Prints one line per body shape: the best of several
// runs, in GB/s (10^9 bytes per second). Build and run with bench/decode.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <variant>

#include "service/hub/api/start_body.hpp"

namespace {

constexpr std::size_t BODY_BYTES = 64u * 1024 * 1024;
constexpr int RUNS = 15;

// {"path":...,"blob":"<text>","arg":...}: log-like lines of ASCII with some
// UTF-8, each ended by an escaped line feed.
std::string string_member_body() {
    const std::string line = "2024-05-01 12:00:00 worker 3: processed item 4711 in 12 ms, caf\xc3\xa9 \xe2\x82\xac ok\\n";
    std::string body = R"({"path":"C:\\Tools\\app.exe","blob":")";
    while (body.size() + line.size() < BODY_BYTES - 32) body += line;
    body += R"(","arg":"-d"})";
    return body;
}

// The same text without escapes or non-ASCII bytes: one uninterrupted run.
std::string plain_string_member_body() {
    std::string body = R"({"path":"C:\\Tools\\app.exe","blob":")";
    body.append(BODY_BYTES - body.size() - 16, 'x');
    body += R"(","arg":"-d"})";
    return body;
}

// An ignored member holding many small JSON records: the token-dense case.
std::string records_member_body() {
    const std::string record =
        R"({"id":123456,"name":"item name","tags":["alpha","beta"],"score":-1.25e3,"ok":true,"next":null},)";
    std::string body = R"({"path":"C:\\Tools\\app.exe","records":[)";
    while (body.size() + record.size() < BODY_BYTES - 32) body += record;
    body += R"(0],"arg":"-d"})";
    return body;
}

void measure(const char* name, const std::string& bytes) {
    const tessarn::RequestBody body{bytes, std::nullopt};
    double best = 1e300;
    for (int run = 0; run < RUNS; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const auto outcome = tessarn::decode_start_body("application/json", body);
        const auto stop = std::chrono::steady_clock::now();
        if (!std::holds_alternative<tessarn::StartParams>(outcome)) {
            std::fprintf(stderr, "%s: not decoded: %s\n", name,
                         std::get<tessarn::RouteRefusal>(outcome).cause.c_str());
            return;
        }
        best = std::min(best, std::chrono::duration<double>(stop - start).count());
    }
    std::printf("%-28s %6.1f MiB  %7.2f ms  %6.2f GB/s\n", name, static_cast<double>(bytes.size()) / (1 << 20),
                best * 1e3, static_cast<double>(bytes.size()) / best / 1e9);
}

}  // namespace

int main() {
    measure("string member (log text)", string_member_body());
    measure("string member (plain)", plain_string_member_body());
    measure("records member (dense)", records_member_body());
    return 0;
}
