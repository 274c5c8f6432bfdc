#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace tessarn {

// Copies the arguments the SCM passes to the service main routine. Nothing
// when `argv` or one of its first `argc` entries is null (the caller treats
// that as fatal). The copies have no further use.
std::optional<std::vector<std::wstring>> copy_service_arguments(DWORD argc, const LPWSTR* argv);

}  // namespace tessarn
