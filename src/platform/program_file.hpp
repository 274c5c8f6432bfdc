#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/os_result.hpp"
#include "platform/unique_handle.hpp"

namespace tessarn::platform {

// A program file opened so that what is hashed is what is started: the file
// stays open from the digest until the process has been created from it.
//   Windows: CreateFileW with GENERIC_READ and FILE_SHARE_READ only, so no
//   other process can write, rename or delete the file while it is open; the
//   process is created from the same path while this handle holds it.
//   POSIX: an O_RDONLY | O_CLOEXEC descriptor; the process is created by
//   executing this descriptor, never the path again.
// Not inheritable. Move-only; closed when the owner goes.
class ProgramFile {
public:
    // Opens an existing file; `path` is used as given (UTF-8; a relative path
    // is resolved against the current directory, no search, no extension).
    // A path holding a NUL character cannot name a file and is an error.
    static OsResult<ProgramFile> open(std::string_view path);

    // One synchronous read at the current position into `buffer`: the number
    // of bytes delivered, 0 at the end of the file.
    OsResult<std::size_t> read(std::span<std::byte> buffer);

    NativeHandle native() const noexcept { return handle_.get(); }

private:
    explicit ProgramFile(UniqueHandle handle) noexcept : handle_(std::move(handle)) {}

    UniqueHandle handle_;
};

}  // namespace tessarn::platform
