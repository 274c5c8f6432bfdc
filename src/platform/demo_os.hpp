#pragma once

// What the demo child program `tessarn-demo` asks of its operating system.
// Header-only: the demo is a stand-alone program that links no library of
// the service, so that the service's tests drive it as an outside program.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace tessarn::platform::demo_os {

#ifdef _WIN32

namespace detail {

struct StartupInfo {
    int new_mode;
};
extern "C" int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int glob,
                                      StartupInfo* info);

inline std::string utf8(const wchar_t* wide) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return std::string();
    std::string text(static_cast<std::size_t>(length - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    return text;
}

inline bool write_all(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

inline std::wstring own_path() {
    std::wstring path(32768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path;
}

}  // namespace detail

// The arguments as the C run time parsed the command line, in UTF-8.
inline std::vector<std::string> arguments(int, char**) {
    int argc = 0;
    wchar_t** argv = nullptr;
    wchar_t** env = nullptr;
    detail::StartupInfo info{0};
    std::vector<std::string> result;
    if (detail::__wgetmainargs(&argc, &argv, &env, 0, &info) < 0) return result;
    for (int i = 0; i < argc; ++i) result.push_back(detail::utf8(argv[i]));
    return result;
}

// The arguments as CommandLineToArgvW parses the command line (Windows only).
inline std::optional<std::vector<std::string>> shell_arguments() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr) return std::nullopt;
    std::vector<std::string> result;
    for (int i = 0; i < argc; ++i) result.push_back(detail::utf8(argv[i]));
    ::LocalFree(argv);
    return result;
}

// Unchanged bytes (no text-mode translation). False when the write failed.
inline bool write_stderr(std::string_view bytes) {
    return detail::write_all(::GetStdHandle(STD_ERROR_HANDLE), bytes);
}
inline bool write_stdout(std::string_view bytes) {
    return detail::write_all(::GetStdHandle(STD_OUTPUT_HANDLE), bytes);
}

// Starts this program again with `word` (no spaces, quotes or backslashes)
// as its one argument and the standard handles of this process; does not
// wait for it.
inline bool spawn_self(std::string_view word) {
    const std::wstring path = detail::own_path();
    std::wstring command_line = L"\"" + path + L"\" " + std::wstring(word.begin(), word.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION created{};
    if (!::CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          nullptr, &startup, &created)) {
        return false;
    }
    ::CloseHandle(created.hThread);
    ::CloseHandle(created.hProcess);
    return true;
}

// Inheritable handles that this process holds beyond its three standard
// handles, as their numbers. A handle inherited from the parent keeps its
// inheritable flag, so these are what the parent let through; handles the
// system itself gives a new process (such as those of a console it
// allocates) are not inheritable.
inline std::vector<std::uint64_t> extra_handles() {
    const HANDLE standard[] = {::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE),
                               ::GetStdHandle(STD_ERROR_HANDLE)};
    std::vector<std::uint64_t> found;
    for (std::uintptr_t value = 4; value < 0x10000; value += 4) {
        const auto handle = reinterpret_cast<HANDLE>(value);
        if (handle == standard[0] || handle == standard[1] || handle == standard[2]) continue;
        DWORD flags = 0;
        if (::GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0) {
            found.push_back(value);
        }
    }
    return found;
}

#else

namespace detail {

inline bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace detail

inline std::vector<std::string> arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

inline std::optional<std::vector<std::string>> shell_arguments() { return std::nullopt; }

inline bool write_stderr(std::string_view bytes) { return detail::write_all(2, bytes); }
inline bool write_stdout(std::string_view bytes) { return detail::write_all(1, bytes); }

inline bool spawn_self(std::string_view word) {
    char self[] = "/proc/self/exe";
    std::string argument(word);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        char* const argv[] = {self, argument.data(), nullptr};
        ::execv(self, argv);
        ::_exit(127);
    }
    return true;
}

// Open descriptors beyond 0, 1 and 2.
inline std::vector<std::uint64_t> extra_handles() {
    std::vector<std::uint64_t> found;
    DIR* directory = ::opendir("/proc/self/fd");
    if (directory == nullptr) return found;
    const int own = ::dirfd(directory);
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.') continue;
        const long fd = std::strtol(entry->d_name, nullptr, 10);
        if (fd > 2 && fd != own) found.push_back(static_cast<std::uint64_t>(fd));
    }
    ::closedir(directory);
    return found;
}

#endif

}  // namespace tessarn::platform::demo_os
