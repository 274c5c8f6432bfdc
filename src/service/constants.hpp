#pragma once

#include <cstdint>
#include <string_view>

namespace tessarn {

// Fixed when the executable is built; there is no run-time configuration.
inline constexpr std::string_view SERVICE_NAME = "TessarnHelperService";
inline constexpr std::string_view LISTEN_ADDRESS = "127.0.0.1";
inline constexpr std::uint16_t LISTEN_PORT = 47890;

}  // namespace tessarn
