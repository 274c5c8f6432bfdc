#include "platform/program_file.hpp"

#include <windows.h>

#include "platform/win32/owned_handle.hpp"
#include "platform/win32/wide.hpp"

namespace tessarn::platform {

OsResult<ProgramFile> ProgramFile::open(std::string_view path) {
    const auto wide = to_wide(path);
    if (!wide) return OsError{ERROR_INVALID_NAME};
    // Share read only: writers, renames and deletions by other processes are
    // refused while the file is between its digest and its process creation.
    // The loader's own open for execution is a read and is still allowed.
    UniqueHandle file = owned_file_handle(
        ::CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return OsError{static_cast<int>(::GetLastError())};
    return ProgramFile(std::move(file));
}

OsResult<std::size_t> ProgramFile::read(std::span<std::byte> buffer) {
    DWORD got = 0;
    if (!::ReadFile(handle_.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
        const DWORD error = ::GetLastError();
        // The end of a file, or of a pipe named as the path, is a read of 0.
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return std::size_t{0};
        return OsError{static_cast<int>(error)};
    }
    return static_cast<std::size_t>(got);
}

}  // namespace tessarn::platform
