#pragma once

#include <windows.h>

namespace tessarn {

// The service control manager calls the service host makes, behind an
// interface so the lifecycle can be driven by a fake in tests. Every call
// reports failure as the GetLastError code read right after the system call
// (0 means success).
class ServiceControlManager {
public:
    virtual ~ServiceControlManager() = default;

    // StartServiceCtrlDispatcherW: on success the calling thread stays inside
    // until every service of the process has reported SERVICE_STOPPED; the
    // control handlers run on it meanwhile.
    virtual DWORD start_dispatcher(const SERVICE_TABLE_ENTRYW* table) = 0;

    // RegisterServiceCtrlHandlerExW. `name` is only read during the call.
    // On success `handle` receives the (non-null) status handle.
    virtual DWORD register_handler(const wchar_t* name, LPHANDLER_FUNCTION_EX handler, void* context,
                                   SERVICE_STATUS_HANDLE& handle) = 0;

    // SetServiceStatus.
    virtual DWORD set_status(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS& status) = 0;

    // ExitProcess: the real one does not return. A fake records the code and
    // returns, and the caller then carries on as if nothing had happened.
    virtual void exit_process(UINT code) = 0;
};

}  // namespace tessarn
