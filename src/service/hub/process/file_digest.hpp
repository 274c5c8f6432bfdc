#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/program_file.hpp"

namespace tessarn {

// Bytes read from the file per read while hashing.
inline constexpr std::size_t DIGEST_READ_SIZE = 4096;

// The SHA-256 of everything from the current position of `file` to its end,
// as 64 lowercase hexadecimal characters; nothing when a read fails. The
// file is streamed through one DIGEST_READ_SIZE buffer of this call, so the
// memory used does not grow with the file. No size or time limit.
// The file stays open: the caller starts the program from it.
std::optional<std::string> file_digest(platform::ProgramFile& file);

}  // namespace tessarn
