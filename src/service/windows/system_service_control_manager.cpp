/*
 * Maps each ServiceControlManager call onto its Win32 function, turning a failed result into the
 * GetLastError code read immediately after it and success into 0.
 */
#include "service/windows/system_service_control_manager.hpp"

namespace tessarn {

DWORD SystemServiceControlManager::start_dispatcher(const SERVICE_TABLE_ENTRYW* table) {
    return ::StartServiceCtrlDispatcherW(table) ? 0 : ::GetLastError();
}

DWORD SystemServiceControlManager::register_handler(const wchar_t* name, LPHANDLER_FUNCTION_EX handler,
                                                    void* context, SERVICE_STATUS_HANDLE& handle) {
    // On failure handle holds the null result, so callers must check the returned code rather than
    // handle.
    handle = ::RegisterServiceCtrlHandlerExW(name, handler, context);
    return handle != nullptr ? 0 : ::GetLastError();
}

DWORD SystemServiceControlManager::set_status(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS& status) {
    // SetServiceStatus takes a non-const pointer but does not write through it.
    SERVICE_STATUS copy = status;
    return ::SetServiceStatus(handle, &copy) ? 0 : ::GetLastError();
}

void SystemServiceControlManager::exit_process(UINT code) { ::ExitProcess(code); }

}  // namespace tessarn
