#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessarn {

// The launch error text for an argument that cannot be passed to a process.
inline constexpr std::string_view NUL_ARGUMENT_TEXT = "nul byte found in provided data";

// `arg` written so that the Microsoft C run time's argument parser (and
// CommandLineToArgvW) gives back exactly `arg` as one argument:
//  - enclosed in double quotes when empty or holding a space or a tab;
//  - a double quote is escaped with a backslash, and a run of n backslashes
//    before it is doubled (2n + 1 backslashes precede the quote);
//  - inside quotes, a run of n backslashes at the very end is doubled;
//  - every other character, other backslashes included, is copied.
// Nothing when `arg` holds a NUL character, which no command line can carry.
// Works on UTF-8: every character that matters is ASCII.
std::optional<std::string> quote_argument(std::string_view arg);

// The child's command line: a double quote, `path` as given (not escaped), a
// double quote, one space and the quoted `arg`. Exactly one argument always
// follows the program name, even an empty one. Nothing when `arg` holds a NUL.
std::optional<std::string> build_command_line(std::string_view path, std::string_view arg);

}  // namespace tessarn
