#include "platform/child_process.hpp"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/wide.hpp"

namespace tessarn::platform {

namespace {

int last_error() { return static_cast<int>(::GetLastError()); }

// A new inheritable duplicate of the service's standard handle `which`, or an
// empty owner when the service has none.
OsResult<UniqueHandle> inheritable_standard_handle(DWORD which) {
    const HANDLE own = ::GetStdHandle(which);
    if (own == nullptr || own == INVALID_HANDLE_VALUE) return UniqueHandle();
    HANDLE duplicate = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &duplicate, 0, TRUE,
                           DUPLICATE_SAME_ACCESS)) {
        return OsError{last_error()};
    }
    return UniqueHandle(duplicate);
}

// An initialised attribute list with room for one attribute, deleted when
// the owner goes.
class AttributeList {
public:
    int initialise() {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_ = std::make_unique<std::byte[]>(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
        if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) return last_error();
        list_ = list;
        return 0;
    }
    ~AttributeList() {
        if (list_ != nullptr) ::DeleteProcThreadAttributeList(list_);
    }
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    std::unique_ptr<std::byte[]> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

OsResult<ChildProcess> spawn_child(const ProgramFile& program, const SpawnRequest& request,
                                   PipeWriteEnd stderr_write) {
    // `program` is only kept open across the creation: its share mode keeps
    // the verified file from being replaced until CreateProcessW has mapped it.
    (void)program;
    const auto application = to_wide(request.path);
    const auto command_line = to_wide(request.command_line);
    if (!application || !command_line) return OsError{ERROR_INVALID_PARAMETER};

    auto input = inheritable_standard_handle(STD_INPUT_HANDLE);
    if (!input) return OsError{input.error()};
    auto output = inheritable_standard_handle(STD_OUTPUT_HANDLE);
    if (!output) return OsError{output.error()};

    // Exactly the child's standard handles are inherited, whatever else in
    // the service happens to be inheritable.
    std::vector<HANDLE> inherited;
    if (input->valid()) inherited.push_back(input->get());
    if (output->valid()) inherited.push_back(output->get());
    inherited.push_back(stderr_write.native());

    AttributeList attributes;
    if (const int error = attributes.initialise(); error != 0) return OsError{error};
    if (!::UpdateProcThreadAttribute(attributes.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                     inherited.data(), inherited.size() * sizeof(HANDLE), nullptr,
                                     nullptr)) {
        return OsError{last_error()};
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input->get();
    startup.StartupInfo.hStdOutput = output->get();
    startup.StartupInfo.hStdError = stderr_write.native();
    startup.lpAttributeList = attributes.get();

    // CreateProcessW may write into the command line: a private, NUL-ended copy.
    std::wstring writable_command_line = *command_line;
    PROCESS_INFORMATION created{};
    const BOOL ok = ::CreateProcessW(application->c_str(), writable_command_line.data(), nullptr,
                                     nullptr, TRUE,
                                     EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                                     nullptr, nullptr, &startup.StartupInfo, &created);
    const int error = ok ? 0 : last_error();
    UniqueHandle process(ok ? created.hProcess : nullptr);
    UniqueHandle thread(ok ? created.hThread : nullptr);
    // The service's copies go now; stderr_write goes when this returns.
    input->reset();
    output->reset();
    if (!ok) return OsError{error};
    return ChildProcess(std::move(process), std::move(thread));
}

int ChildProcess::terminate(std::uint32_t exit_code) noexcept {
    if (!::TerminateProcess(process_.get(), exit_code)) return last_error();
    return 0;
}

OsResult<std::uint32_t> ChildProcess::wait() noexcept {
    if (::WaitForSingleObject(process_.get(), INFINITE) == WAIT_FAILED) return OsError{last_error()};
    DWORD exit_code = 0;
    if (!::GetExitCodeProcess(process_.get(), &exit_code)) return OsError{last_error()};
    return static_cast<std::uint32_t>(exit_code);
}

}  // namespace tessarn::platform
