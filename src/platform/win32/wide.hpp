#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessarn::platform {

// UTF-8 <-> UTF-16 for Windows calls. `to_wide` gives nothing when the text
// holds a NUL (it could not be passed as a NUL-terminated string) or is not
// valid UTF-8.
std::optional<std::wstring> to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace tessarn::platform
