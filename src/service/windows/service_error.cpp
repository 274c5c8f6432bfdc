#include "service/windows/service_error.hpp"

#include <cstdio>

#include "platform/os_error.hpp"

namespace tessarn {

namespace {

// A name for the category of an operating-system error. Only a handful of
// codes have an obvious one; everything else, including the common failure
// to reach the service controller (1063), is uncategorized.
std::string_view error_category(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_SERVICE_DOES_NOT_EXIST:
            return "NotFound";
        case ERROR_ACCESS_DENIED:
            return "PermissionDenied";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return "OutOfMemory";
        case ERROR_INVALID_PARAMETER:
        case ERROR_INVALID_NAME:
            return "InvalidInput";
        default:
            return "Uncategorized";
    }
}

// `text` in double quotes, with the characters that would end the quoted
// text or the line escaped.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    char escape[12];
                    std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace

ServiceError ServiceError::argument_has_nul_byte(std::string_view argument) {
    return ServiceError(Kind::ArgumentHasNulByte, std::string(argument), 0);
}

ServiceError ServiceError::winapi(DWORD code) { return ServiceError(Kind::Winapi, std::string(), code); }

std::string ServiceError::render_winapi(DWORD code, std::string_view message) {
    std::string out = "Winapi(Os { code: ";
    out += std::to_string(code);
    out += ", kind: ";
    out += error_category(code);
    out += ", message: ";
    out += quoted(message);
    out += " })";
    return out;
}

std::string ServiceError::render() const {
    if (kind_ == Kind::ArgumentHasNulByte) return "ArgumentHasNulByte(" + quoted(argument_) + ")";
    return render_winapi(code_, platform::os_error_message(static_cast<int>(code_)));
}

}  // namespace tessarn
