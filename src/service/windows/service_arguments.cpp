/*
 * Copies the SCM's arguments into owned wide strings, rejecting null pointers.
 */
#include "service/windows/service_arguments.hpp"

namespace tessarn {

std::optional<std::vector<std::wstring>> copy_service_arguments(DWORD argc, const LPWSTR* argv) {
    std::vector<std::wstring> arguments;
    // An argc of 0 gives an empty list, even with a null argv.
    if (argc == 0) return arguments;
    if (argv == nullptr) return std::nullopt;
    arguments.reserve(argc);
    for (DWORD i = 0; i < argc; ++i) {
        if (argv[i] == nullptr) return std::nullopt;
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

}  // namespace tessarn
