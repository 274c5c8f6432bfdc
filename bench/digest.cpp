// Driver of bench/digest: hashes one file with the service's file_digest
// (4096-byte reads, SHA-256 of the system's crypto library) and reports the
// digest, the time, the throughput and the peak resident memory.
//   digest FILE
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/program_file.hpp"
#include "service/hub/process/file_digest.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: digest FILE\n");
        return 2;
    }
    const auto begin = std::chrono::steady_clock::now();
    auto file = tessarn::platform::ProgramFile::open(argv[1]);
    if (!file) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const auto digest = tessarn::file_digest(*file);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (!digest) return 1;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double mib = static_cast<double>(std::filesystem::file_size(argv[1])) / (1024.0 * 1024.0);
    std::printf("%s seconds=%.3f MiB/s=%.0f max_rss_kib=%ld\n", digest->c_str(), seconds, mib / seconds,
                usage.ru_maxrss);
    return 0;
}
