#include "platform/stderr_pipe.hpp"

#include <windows.h>
#include <bcrypt.h>

#include <cstdio>
#include <string>

#include "platform/win32/owned_handle.hpp"

namespace tessarn::platform {

namespace {

// 128 random bits from the system's generator, so that no other process can
// predict the name and create or open the pipe first.
OsResult<std::wstring> unguessable_pipe_name() {
    unsigned char random[16];
    const NTSTATUS status =
        ::BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) return OsError{static_cast<int>(ERROR_GEN_FAILURE)};
    std::wstring name = L"\\\\.\\pipe\\tessarn-stderr-";
    for (unsigned char byte : random) {
        wchar_t hex[3];
        std::swprintf(hex, 3, L"%02x", byte);
        name += hex;
    }
    return name;
}

// What the completion routine reports back to the reading thread.
struct ReadCompletion {
    DWORD error = 0;
    DWORD bytes = 0;
    bool done = false;
};

void CALLBACK on_read_complete(DWORD error, DWORD bytes, LPOVERLAPPED overlapped) {
    // ReadFileEx leaves hEvent to the caller: it carries the completion record.
    auto* completion = static_cast<ReadCompletion*>(overlapped->hEvent);
    completion->error = error;
    completion->bytes = bytes;
    completion->done = true;
}

bool is_end_of_stream(DWORD error) { return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA; }

}  // namespace

OsResult<StderrPipe> create_stderr_pipe() {
    auto name = unguessable_pipe_name();
    if (!name) return OsError{name.error()};
    UniqueHandle read_end = owned_file_handle(::CreateNamedPipeW(
        name->c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        static_cast<DWORD>(PIPE_BUFFER_QUOTA), static_cast<DWORD>(PIPE_BUFFER_QUOTA), 0, nullptr));
    if (!read_end) return OsError{static_cast<int>(::GetLastError())};

    // Inheritable, synchronous: the child writes its standard error here.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    UniqueHandle write_end = owned_file_handle(
        ::CreateFileW(name->c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!write_end) return OsError{static_cast<int>(::GetLastError())};
    return StderrPipe{PipeReadEnd(std::move(read_end)), PipeWriteEnd(std::move(write_end))};
}

OsResult<std::size_t> PipeReadEnd::read(std::span<std::byte> buffer) {
    ReadCompletion completion;
    OVERLAPPED overlapped{};
    overlapped.hEvent = &completion;
    if (!::ReadFileEx(handle_.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &overlapped,
                      on_read_complete)) {
        const DWORD error = ::GetLastError();
        if (is_end_of_stream(error)) return std::size_t{0};
        return OsError{static_cast<int>(error)};
    }
    // The completion routine runs on this thread, inside an alertable wait.
    while (!completion.done) ::SleepEx(INFINITE, TRUE);
    if (completion.error != 0) {
        if (is_end_of_stream(completion.error)) return std::size_t{0};
        return OsError{static_cast<int>(completion.error)};
    }
    return static_cast<std::size_t>(completion.bytes);
}

}  // namespace tessarn::platform
