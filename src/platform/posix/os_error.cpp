#include "platform/os_error.hpp"

#include <cstring>

namespace tessarn::platform {

std::string os_error_message(int code) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be `buffer`.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text != nullptr ? std::string(text) : std::string();
}

std::string os_error_text(int code) {
    return os_error_message(code) + " (os error " + std::to_string(code) + ")";
}

}  // namespace tessarn::platform
