#pragma once

#include <string>

namespace tessarn::platform {

// The one text form of an operating-system error code that reaches a client,
// the log ring or standard error: "<system message> (os error N)".
// Windows: the FormatMessageW text (trailing white space removed), or
// "OS Error N (FormatMessageW() returned error M)" when there is none.
// POSIX: the strerror text of errno value N.
std::string os_error_text(int code);

// The system's message text for `code` alone, without the "(os error N)" tail
// (empty when the system has none).
std::string os_error_message(int code);

}  // namespace tessarn::platform
