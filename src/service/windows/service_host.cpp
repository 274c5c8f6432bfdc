#include "service/windows/service_host.hpp"

#include <cstdio>

#include "platform/win32/wide.hpp"
#include "service/constants.hpp"
#include "service/windows/service_error.hpp"

namespace tessarn {

namespace {

SERVICE_STATUS own_process_status(DWORD state, DWORD controls_accepted) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = controls_accepted;
    status.dwWin32ExitCode = NO_ERROR;
    status.dwServiceSpecificExitCode = 0;
    status.dwCheckPoint = 0;
    status.dwWaitHint = 0;
    return status;
}

}  // namespace

SERVICE_STATUS ServiceHost::running_status() {
    return own_process_status(SERVICE_RUNNING, SERVICE_ACCEPT_STOP);
}

SERVICE_STATUS ServiceHost::stopped_status() { return own_process_status(SERVICE_STOPPED, 0); }

void ServiceHost::run_service(const std::function<void()>& serve) {
    // Start-up errors are values that nobody reads: a service has no console
    // to report them on, and the SCM learns of the failure by itself.
    SERVICE_STATUS_HANDLE handle = nullptr;
    {
        const auto name = platform::to_wide(SERVICE_NAME);
        if (!name) {
            [[maybe_unused]] const auto error = ServiceError::argument_has_nul_byte("service name");
            return;
        }
        if (const DWORD code = scm_.register_handler(name->c_str(), &ServiceHost::control_handler, this, handle);
            code != 0) {
            [[maybe_unused]] const auto error = ServiceError::winapi(code);
            return;
        }
    }
    status_handle_.store(handle);
    if (const DWORD code = scm_.set_status(handle, running_status()); code != 0) {
        [[maybe_unused]] const auto error = ServiceError::winapi(code);
        return;
    }
    serve();
}

DWORD WINAPI ServiceHost::control_handler(DWORD control, DWORD, LPVOID, LPVOID context) {
    return static_cast<ServiceHost*>(context)->on_control(control);
}

DWORD ServiceHost::on_control(DWORD control) {
    switch (control) {
        case SERVICE_CONTROL_STOP: {
            // Nothing is waited for: requests in progress are cut off and the
            // managed child keeps running on its own. A failed report changes
            // nothing; the process ends either way.
            if (const SERVICE_STATUS_HANDLE handle = status_handle_.load(); handle != nullptr) {
                scm_.set_status(handle, stopped_status());
            }
            std::fflush(stdout);
            scm_.exit_process(0);
            return NO_ERROR;
        }
        case SERVICE_CONTROL_INTERROGATE:
            return NO_ERROR;
        default:
            return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

}  // namespace tessarn
