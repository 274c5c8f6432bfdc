/*
 * Decides a start request by comparing the program file's digest with the one allowed. The same
 * open file is handed to launch_child after hashing, and any other outcome becomes a reply text
 * built from both digests.
 */
#include "service/hub/process/start_program.hpp"

#include <optional>

#include "platform/program_file.hpp"
#include "service/hub/process/file_digest.hpp"
#include "service/hub/process/launch_child.hpp"

namespace tessarn {

std::string mismatch_message(std::string_view computed, std::string_view expected) {
    std::string text = "The SHA256 hash of the program requesting execution is: ";
    text += computed;
    text += ". The helper program only allows execution of applications with the SHA256 hash: ";
    text += expected;
    text += '.';
    return text;
}

std::string start_program(const StartParams& params, std::string_view expected, ProcessSlot& slot,
                          const std::shared_ptr<LogRing>& ring) {
    auto file = platform::ProgramFile::open(params.path);
    std::optional<std::string> digest;
    if (file) digest = file_digest(*file);
    // A missing digest, from a file that did not open or could not be hashed, never launches.
    if (digest && digest->size() == expected.size() && *digest == expected) {
        return launch_child(std::move(*file), params.path, params.arg, slot, ring);
    }
    // With no digest, value_or passes an empty computed text, which gives the shorter message.
    return mismatch_message(digest.value_or(std::string()), expected);
}

}  // namespace tessarn
